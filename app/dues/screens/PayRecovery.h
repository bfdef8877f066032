#pragma once

#include <QHash>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

#include "models/PaymentMethodModel.h"
#include "ui/ScreenKeys.h"

class AllDropdownTrigger;
class FormTextField;
class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QVariantAnimation;
class QVBoxLayout;
class TextEditingController;
class PayRecoveryDetails;

// The dues collection sheet: a panel that opens at 90 % of the window's height and can be
// dragged by its handle between 20 % and 95 %, holding the collection form.
class PayRecovery final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PayRecovery)
public:
    explicit PayRecovery(ScreenKey::PayRecovery request, QWidget *parent = nullptr);
    ~PayRecovery() override;

    PayRecoveryDetails *details() const { return m_details; }
    qreal heightFraction() const { return m_fraction; }
    void setHeightFraction(qreal fraction);
    // Back to 90 % in 350 ms.
    void _expandSheet();

    QSize sizeHint() const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int windowHeight() const;

    QWidget *m_handle;
    PayRecoveryDetails *m_details;
    QVariantAnimation *m_sheetController;
    qreal m_fraction = 0.9;
    std::optional<int> m_dragFrom;
    qreal m_dragFraction = 0.9;
};

// The collection form: locked to one bill, or open over the party's payable bills of the
// given kinds; an amount per payment account, a date and a remark; Save splits the amounts
// over the bills in whole paise and sends one request per bill.
class PayRecoveryDetails final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PayRecoveryDetails)
public:
    PayRecoveryDetails(ScreenKey::PayRecovery request, std::function<void()> onExpand,
                       QWidget *parent = nullptr);
    ~PayRecoveryDetails() override;

    bool isLocked() const;
    QList<nlohmann::ordered_json> dueInvoices() const;
    double totalDueOverall() const;
    double _invoiceTotal() const;
    double _targetTotal() const;
    double _methodsTotal() const;
    double _remainingOf() const;
    QDate _earliestBillDate() const;
    bool saveEnabled() const;
    bool submitting() const { return m_submitting; }
    // A retry reads the bills' dues again first: the last submission did not end whole.
    bool recheckBeforeRetry() const { return m_recheckBeforeRetry; }
    const QList<nlohmann::ordered_json> &selectedInvoices() const { return m_selectedInvoices; }
    void setSelectedInvoices(const QList<nlohmann::ordered_json> &bills);
    // The amount controller of a selected bill, of an account; null when none.
    TextEditingController *invoiceController(const QString &key) const {
        return m_invoiceControllers.value(key);
    }
    TextEditingController *amountController(qint64 accountId) const {
        return m_amountControllers.value(accountId);
    }
    TextEditingController *dateController() const { return m_dateController; }
    TextEditingController *remarkController() const { return m_remarkController; }
    AllDropdownTrigger *invoicePicker() const { return m_picker; }

    static bool _isCash(const PaymentMethodResult &account);
    static QString _upiOf(const PaymentMethodResult &account);
    static QString _bankAccountOf(const PaymentMethodResult &account);
    // The account's title line: its name, with the UPI id and account number it lacks.
    static QString methodTitle(const PaymentMethodResult &account);

    void _submit();
    void _pickDate();
    void _autoFillRemaining(qint64 accountId);
    void _syncInvoiceControllers();
    void _openPaymentCollection();

private:
    void start();
    void rebuildInvoiceRows();
    void rebuildMethods();
    void refreshSummary();
    void showBody();
    void finishSubmission(int saved, int total);
    // The snack bars said while a payment's outcome was not known go.
    void withdrawOutcome();
    // The party's bills read again before a retry, or at once after a payment whose answer
    // never came; what was paid meanwhile leaves the form. thenSend: what is still due goes
    // out when nothing was paid.
    void recheckDues(bool thenSend = true);
    void applyRecheckedDues(bool read, bool thenSend);
    // The party's cached copy of the bill of that invoice key, in any of its lists.
    std::optional<nlohmann::ordered_json> cachedBill(const QString &key) const;
    QWidget *methodRow(const PaymentMethodResult &account);
    QList<PaymentMethodResult> accounts() const;
    bool validateInvoices();

    ScreenKey::PayRecovery m_request;
    std::function<void()> m_onExpand;
    TextEditingController *m_dateController;
    TextEditingController *m_remarkController;
    QHash<qint64, TextEditingController *> m_amountControllers;
    QHash<qint64, TextEditingController *> m_utrControllers;
    QHash<qint64, QPointer<FormTextField>> m_methodFocusNodes;
    QHash<QString, TextEditingController *> m_invoiceControllers;
    QList<nlohmann::ordered_json> m_selectedInvoices;
    QList<QPointer<FormTextField>> m_invoiceFields;
    bool m_loadingBills = false;
    bool m_submitting = false;
    bool m_checkingDues = false;
    bool m_recheckBeforeRetry = false;  // a request of the last submission failed
    bool m_outcomeSaid = false;         // a snack bar may still say an outcome is not known
    // By invoice key: the bill's due when its amount went out, and the amount of a payment
    // whose answer never came. A recheck that finds the due fallen by that amount knows the
    // payment was taken, whatever today's due still allows.
    QHash<QString, double> m_dueAtSend;
    QHash<QString, double> m_unansweredShares;
    QList<qint64> m_shownAccounts;  // the ids the method rows were made for

    QStackedWidget *m_states;
    QLabel *m_due;
    AllDropdownTrigger *m_picker = nullptr;
    QWidget *m_invoiceRows;
    QVBoxLayout *m_invoiceRowsLayout;
    QWidget *m_methods;
    QVBoxLayout *m_methodsLayout;
    QLabel *m_targetLabel;
    QLabel *m_targetValue;
    QLabel *m_enteredValue;
    QLabel *m_restLabel;
    QLabel *m_restValue;
    QLabel *m_redLine;
    QPushButton *m_save;
};
