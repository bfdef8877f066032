#pragma once

#include <QPointer>
#include <QWidget>

#include <optional>

#include "dues/rules/PaymentAccountRules.h"
#include "models/PaymentMethodModel.h"

class BankAddFunction;
class CommonProvider;
class QLabel;
class QScrollArea;
class QVBoxLayout;
class TextEditingController;

// "Payment Collection": the business's bank accounts and UPI IDs, one tile per saved group,
// the default one marked; a tap makes an account the default, the add icon and the edit
// buttons open the bank form in a sheet, a UPI tile shows its QR. The accounts live in the
// settings provider; the page rebuilds whenever it notifies.
class PaymentCollection final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PaymentCollection)
public:
    explicit PaymentCollection(QWidget *parent = nullptr);
    ~PaymentCollection() override;

    static QList<paymentaccounts::PaymentGroup> buildPaymentGroups(
        const QList<PaymentMethodResult> &accounts) {
        return paymentaccounts::buildPaymentGroups(accounts);
    }

    // The bank form the open sheet shows; the page owns it and empties it whenever a sheet
    // closes.
    struct BankForm {
        TextEditingController *bankName = nullptr;
        TextEditingController *accountHolder = nullptr;
        TextEditingController *accountNo = nullptr;
        TextEditingController *ifsc = nullptr;
        TextEditingController *branch = nullptr;
        TextEditingController *upiId = nullptr;
        TextEditingController *upiAppName = nullptr;
        QString accountType = QStringLiteral("savings");
        std::optional<PaymentMethodResult> editedAccount;
    };
    const BankForm &bankForm() const { return m_form; }
    paymentaccounts::BankFormTexts formTexts() const;
    void setFormTexts(const paymentaccounts::BankFormTexts &texts);
    void setAccountType(const QString &type);
    void clearForm();

    void _loadAccounts();
    void _notifyParent();
    // Fills the form from account and the UPI record saved with it.
    void _startEditBank(const PaymentMethodResult &account,
                        const std::optional<PaymentMethodResult> &linkedUpi);
    // The sheet's button: checks the form, saves, and closes sheet once saved.
    void _addBank(BankAddFunction *sheet);
    void _setDefault(const PaymentMethodResult &account);
    // The sheet's scan button: a UPI QR read into the form.
    void _scanUpiQr(QWidget *sheet);
    void _showUpiQr(const QString &upiId);

    // What the last _notifyParent gathered.
    const QStringList &upiIds() const { return m_upiIds; }

Q_SIGNALS:
    void formChanged();

private:
    void openSheet(bool editing);
    void rebuild();
    QWidget *makeTile(const paymentaccounts::PaymentTile &tile, QWidget *parent);
    CommonProvider &com() const;

    BankForm m_form;
    QVBoxLayout *m_list;
    QWidget *m_listHost;
    QScrollArea *m_scroll;
    QLabel *m_countChip;
    QStringList m_upiIds;
};
