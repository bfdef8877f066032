#pragma once

#include <QDate>
#include <QStringList>
#include <QWidget>

#include <optional>

#include "expenses/rules/ExpensesRecords.h"
#include "models/PaymentMethodModel.h"

class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

// A new or edited entry of the book: its values, the header, the Expense/Income toggle and
// the date. After its first frame it loads the categories, the payment accounts when none
// are known, and then looks up the edited entry's account once.
class NewEntrySheet final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NewEntrySheet)
public:
    // Today unless given (tests pin it).
    explicit NewEntrySheet(std::optional<ExpensesIncomeDatum> entry, QWidget *parent = nullptr,
                           std::optional<QDate> today = std::nullopt);

    bool _isEdit() const { return m_entry.has_value(); }
    // 7 April 2024 gives "07-04-2024".
    static QString _fmt(QDate date);

    bool isExpense() const { return m_isExpense; }
    const std::optional<PaymentMethodResult> &selectedMethod() const { return m_selectedMethod; }
    const std::optional<ExpensesCategoryDatum> &selectedCategory() const {
        return m_selectedCategory;
    }
    void setSelectedCategory(const std::optional<ExpensesCategoryDatum> &category);
    QString categoryText() const { return m_categoryText; }
    QString amountText() const { return m_amountText; }
    QString dateText() const { return m_dateText; }
    const std::optional<QDate> &selectedDate() const { return m_selectedDate; }
    const QStringList &existingAttachments() const { return m_existingAttachments; }
    bool methodResolved() const { return m_methodResolved; }

    void _resolveMethod();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *_header();
    QWidget *_typeToggle();
    void selectType(bool expense);
    void paintToggle();
    void close();

    std::optional<ExpensesIncomeDatum> m_entry;
    bool m_isExpense = true;
    QString m_amountText;
    QString m_refText;
    QString m_dateText;
    QString m_noteText;
    QString m_categoryText;
    std::optional<PaymentMethodResult> m_selectedMethod;
    std::optional<ExpensesCategoryDatum> m_selectedCategory;
    bool m_methodResolved = false;
    QStringList m_existingAttachments;
    std::optional<QDate> m_selectedDate;
    bool m_started = false;

    QPushButton *m_expenseTab = nullptr;
    QPushButton *m_incomeTab = nullptr;
    QLabel *m_date = nullptr;
};
