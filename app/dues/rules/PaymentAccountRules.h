#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

#include "models/PaymentMethodModel.h"
#include "state/BankAccountForm.h"

// What the payment accounts page computes without drawing anything: the tiles from the
// saved accounts, the checks and the request of the bank form, the UPI app of a UPI ID,
// the reading of a scanned UPI QR and the text of the QR it shows.
namespace paymentaccounts {

// One tile of the page: a bank account with the UPI ID saved with it, or a UPI ID alone.
struct PaymentGroup {
    std::optional<PaymentMethodResult> bank{};
    std::optional<PaymentMethodResult> upi{};
};

// The groups of the accounts in the order their group ids first appear; accounts without
// a group id are left out. A later account of the same kind in a group replaces the first.
QList<PaymentGroup> buildPaymentGroups(const QList<PaymentMethodResult> &accounts);

// What a group's tile shows and acts on.
struct PaymentTile {
    QString title;
    QStringList lines;                             // at most three
    PaymentMethodResult account;                   // the one tapped, edited, shown as QR
    std::optional<PaymentMethodResult> linkedUpi;  // the bank's UPI record, for editing
    bool qrButton = false;
};

// None for a group with neither account.
std::optional<PaymentTile> tileOf(const PaymentGroup &group);

// "<bank> (Current A/C)" or "<bank> (Saving A/C)".
QString _bankTitle(const PaymentMethodResult &account);
// Payment method 2, or the type "UPI" in any case.
bool _isUpi(const PaymentMethodResult &account);
// A current account: type "2", or the label "current" in any case.
bool isCurrentAccount(const PaymentMethodResult &account);

// The UPI app of an ID by its handle (after the last "@"); any other handle upper-cased,
// empty without "@".
QString _providerName(const QString &upiId);

// What a scanned UPI QR yields.
struct UpiScanResult {
    QString upiId;
    std::optional<QString> payeeName;
};
// A bare ID or a UPI link's pa and pn. None when no ID of the form name@handle is found.
std::optional<UpiScanResult> _parseUpiQr(const QString &text);
// name@handle: letters, digits, ".", "-" or "_" on each side of one "@".
bool isUpiIdForm(const QString &upiId);

// The QR a customer scans to pay to the ID; the ID travels as a URI component.
QString upiQrText(const QString &upiId);

// The seven texts and the account type of the bank form, as typed.
struct BankFormTexts {
    QString bankName;
    QString accountHolder;
    QString accountNo;
    QString ifsc;
    QString branch;
    QString upiId;
    QString upiAppName;
    QString accountType = QStringLiteral("savings");  // or "current"
};

// The messages of the form's checks; none where a field passes.
struct BankFormErrors {
    std::optional<QString> accountNo;
    std::optional<QString> ifsc;
    std::optional<QString> upiAppName;
    bool ok() const { return !accountNo && !ifsc && !upiAppName; }
};

std::optional<QString> accountNoError(const QString &text);
std::optional<QString> ifscError(const QString &text);
std::optional<QString> upiAppNameError(const QString &upiAppName, const QString &upiId);
BankFormErrors checkBankForm(const BankFormTexts &texts);

// What the form hands to the save: trimmed, the IFSC upper-cased.
BankAccountForm toBankAccountForm(const BankFormTexts &texts);

// The form filled for editing account, with the bank's linked UPI record if any.
BankFormTexts formForEdit(const PaymentMethodResult &account,
                          const std::optional<PaymentMethodResult> &linkedUpi);

// The form after a scan: the UPI ID, the app name from the payee or the handle, and the
// holder from the payee when the holder is blank.
BankFormTexts applyScan(BankFormTexts texts, const UpiScanResult &scan);

// The UPI IDs of the UPI accounts, empty ones left out.
QStringList upiIdsOf(const QList<PaymentMethodResult> &upiAccounts);

}  // namespace paymentaccounts
