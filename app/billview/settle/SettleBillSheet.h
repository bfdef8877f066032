#pragma once

#include <QHash>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <optional>

#include "models/PaymentMethodModel.h"
#include "models/rules/Decimal.h"
#include "models/rules/JsonInstances.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

// What the sheet is opened with.
struct SettleBillSheetArgs {
    QString orderId;  // path of the table-bill settle request; empty when none
    qint64 businessId = 0;
    Decimal dueAmount;
    std::optional<qint64> defaultAccountId;  // this account's field gets the whole due
    bool isWalkIn = false;
    std::optional<qint64> billId;  // needed for a walk-in bill
};

// "Settle Amount": one bill settled in full over the business's payment accounts. An
// amount per account used, a reference for the non-cash ones; Settle acts only once the
// amounts add up to the due, after a confirmation. Closes itself after a settlement and on
// Cancel.
class SettleBillSheet final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SettleBillSheet)
public:
    explicit SettleBillSheet(SettleBillSheetArgs args, QWidget *parent = nullptr);
    ~SettleBillSheet() override;

    // Opens the sheet in an adaptive sheet without a close button, 90 % of the window tall.
    static void show(QWidget *context, SettleBillSheetArgs args);

    // --- The rules by which settlement and collection treat a payment account.
    // The trimmed text as a number; 0 when it is none.
    static Decimal _parse(const QString &text);
    static bool _isCash(const PaymentMethodResult &account);
    // The first candidate that is present, not blank and not "null" in any case; else "".
    static QString _firstNonEmpty(const QList<std::optional<QString>> &candidates);
    // upi_id, else the first name@handle inside the name, else "".
    static QString _upiOf(const PaymentMethodResult &account);
    static QString _bankAccountOf(const PaymentMethodResult &account);
    // Two decimals, a trailing ".00" dropped.
    static QString money(const Decimal &amount);
    // The label of an account row: the name, with the UPI id and the account number of a
    // non-cash account in brackets unless the name already holds them.
    static QString _labelOf(const PaymentMethodResult &account);

    // Accounts, in list order, and what their fields hold.
    const QList<PaymentMethodResult> &accounts() const { return m_accounts; }
    QLineEdit *amountField(const PaymentMethodResult &account) const;
    QLineEdit *referenceField(const PaymentMethodResult &account) const;
    // The row's error text; empty when none.
    QString _fieldError(const PaymentMethodResult &account) const;
    Decimal _totalOf() const;
    Decimal _remainingOf() const;
    bool exceeds() const;
    bool matches() const;
    // The request's payments: one entry per account with an amount above 0.
    nlohmann::ordered_json paymentsList() const;
    bool submitting() const { return m_submitting; }
    QPushButton *settleButton() const { return m_settle; }

    void _confirmAndSubmit();
    void _submit();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Row {
        QPointer<QLineEdit> amount;
        QPointer<QLineEdit> reference;
        QPointer<QLabel> error;
    };

    // Accounts without an id cannot be told apart by the server, so they get no field.
    static std::optional<qint64> keyOf(const PaymentMethodResult &account);
    const Row *rowOf(const PaymentMethodResult &account) const;
    Decimal amountOf(const PaymentMethodResult &account) const;
    void rebuildRows();
    void refresh();
    void _prefillDefaultAmount();
    void _onAmountFocus(const PaymentMethodResult &account, bool hasFocus);
    void _copy(const QString &label, const QString &value);
    void closeSheet();

    SettleBillSheetArgs m_args;
    QList<PaymentMethodResult> m_accounts;
    QHash<qint64, Row> m_rows;
    QHash<QObject *, qint64> m_fieldKeys;
    bool m_prefilled = false;
    bool m_submitting = false;
    bool m_askedForAccounts = false;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_rowsBox = nullptr;
    QVBoxLayout *m_rowsLayout = nullptr;
    QLabel *m_entered = nullptr;
    QLabel *m_restLabel = nullptr;
    QLabel *m_rest = nullptr;
    QLabel *m_summaryError = nullptr;
    QPushButton *m_settle = nullptr;
};
