#pragma once

#include <QDate>
#include <QStringList>
#include <QWidget>

#include <optional>

#include "expenses/rules/ExpensesRecords.h"
#include "models/PaymentMethodModel.h"

class AllDropdownTrigger;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;
class TextElement;

// A new or edited entry of the book: the amount, the payment account, the category, the
// reference, the date, the note and the receipts, saved through the book. After its first
// frame it loads the categories, the payment accounts when none are known, and then looks
// up the edited entry's account once. Closes with the saved entry; any other way out keeps
// nothing.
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
    // The longest start of the text made of digits, one optional point and up to two
    // decimals, grouping commas dropped: "250.505" gives "250.50", "1,000" gives "1000";
    // none when any other character is in it ("12a"), an edit the field refuses.
    static std::optional<QString> _limitAmount(const QString &text);
    // A reference is asked for unless the account is cash (by its name, any case and
    // blanks) or has no name.
    static bool _needsUtr(const std::optional<PaymentMethodResult> &account);
    // The file's own name, whatever the system's separators.
    static QString _fileName(const QString &path);
    // "1023B", "1KB", "1024KB", "1.0MB"; empty when the file cannot be read.
    static QString _fileSize(const QString &path);
    // How an account is listed: a UPI account by its UPI id, any other by its label or bank.
    static QString _accountLabel(const PaymentMethodResult &account);
    static QString _accountSubtitle(const PaymentMethodResult &account);

    bool isExpense() const { return m_isExpense; }
    const std::optional<PaymentMethodResult> &selectedMethod() const { return m_selectedMethod; }
    const std::optional<ExpensesCategoryDatum> &selectedCategory() const {
        return m_selectedCategory;
    }
    void setSelectedCategory(const std::optional<ExpensesCategoryDatum> &category);
    QString categoryText() const { return m_categoryText; }
    QString amountText() const;
    // The amount field's message; empty while none is shown.
    QString amountError() const;
    QString dateText() const { return m_dateText; }
    const std::optional<QDate> &selectedDate() const { return m_selectedDate; }
    const QStringList &existingAttachments() const { return m_existingAttachments; }
    const QStringList &newFiles() const { return m_newFiles; }
    bool methodResolved() const { return m_methodResolved; }
    bool referenceShown() const;

    void _resolveMethod();
    // Appends the files not picked yet, in one change.
    void _addFiles(const QStringList &files);

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *_header();
    QWidget *_typeToggle();
    QWidget *_form();
    QWidget *heading(const QString &text);
    QWidget *fieldBox(const QString &name, QLabel **text, const QString &icon,
                      std::function<void()> onTap);
    void selectType(bool expense);
    void paintToggle();
    void refreshMethod();
    void showAmountError(const QString &error);
    void selectMethod(const PaymentMethodResult &account);
    void refreshCategory();
    void refreshDate();
    void refreshReference();
    void refreshFiles();
    void dropFocus();
    void _pickDate();
    void _pickCategory();
    void _pickAttachment();
    void _viewAttachments(int index);
    void _submit();
    void close(const QVariant &result = {});

    std::optional<ExpensesIncomeDatum> m_entry;
    QDate m_today;
    bool m_isExpense = true;
    QString m_dateText;
    QString m_categoryText;
    std::optional<PaymentMethodResult> m_selectedMethod;
    std::optional<ExpensesCategoryDatum> m_selectedCategory;
    bool m_methodResolved = false;
    QStringList m_existingAttachments;
    QStringList m_newFiles;
    std::optional<QDate> m_selectedDate;
    bool m_started = false;

    QPushButton *m_expenseTab = nullptr;
    QPushButton *m_incomeTab = nullptr;
    QLineEdit *m_amount = nullptr;
    QString m_shownAmount;  // what a refused edit goes back to
    QWidget *m_amountBox = nullptr;
    QLabel *m_amountError = nullptr;
    QWidget *m_methodSlot = nullptr;
    AllDropdownTrigger *m_method = nullptr;
    QWidget *m_methodLoading = nullptr;
    QLabel *m_category = nullptr;
    QWidget *m_referenceBox = nullptr;
    QLineEdit *m_reference = nullptr;
    QLabel *m_date = nullptr;
    QPlainTextEdit *m_note = nullptr;
    QWidget *m_files = nullptr;
    QVBoxLayout *m_fileRows = nullptr;
};
