#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QTime>
#include <QVariantMap>

#include <functional>
#include <optional>

#include "models/rules/Decimal.h"
#include "state/business/AdditionalChargeItem.h"
#include "state/business/BillSaveGroup.h"

class InvoiceCreateBill;
class QWidget;

// "Save Bill" of the sale editor: the checks in their order, the customer's details on a
// walk-in bill, and the figures and texts handed to the business state's InvoiceAdd.
namespace salesave {

// What the checks before any waiting read.
struct SaleSaveCheckInputs {
    bool hasItems = false;
    QList<AdditionalChargeItem> charges{};
    bool hasParty = false;
    bool hasPaymentAccount = false;
};
// The message of the first check that refuses the bill, in the save's order: no line, a
// charge with an amount and no name, no party, no payment account.
std::optional<QString> firstRefusal(const SaleSaveCheckInputs &inputs);
// The checks on the figures: a net total below 0 (the discount or a subtracted round-off is
// larger than the total), then, for a new bill, a received amount above the net total.
std::optional<QString> figuresRefusal(const Decimal &netBeforeFloor, const Decimal &received,
                                      const Decimal &netTotal, bool isEdit);

// Everything the request is made of, read from the editor at the moment of saving.
struct SaleSaveValues {
    Decimal netTotal{};
    Decimal netBeforeFloor{};
    bool walkIn = false;
    QString receivedText{};  // the received field, read whether or not it is open
    bool receivedOn = false;
    Decimal discount{};  // the one applied: the typed side decides
    bool roundOffOn = false;
    bool roundOffAdd = false;
    QString roundOffText{};
    QString gstMode{};
    QDate billDate{};
    QTime savedAt{};
    QString note{};
    std::optional<QString> orderId{};
    QString businessId{};
    std::optional<QString> sheetPartyId{};  // from the customer details sheet
    std::optional<qint64> partyId{};
    QString partyName{};
    QString partyContact{};
    qint64 paymentMethodId = 0;
    QString paymentModeName{};
    QString utr{};
    bool isEdit = false;
    std::optional<QString> editBillId{};
    QObject *panelNav = nullptr;
};
// The received amount the bill counts: the net total for a walk-in bill, else the field.
Decimal receivedOf(const SaleSaveValues &values);
business::InvoiceAddRequest saleRequest(const SaleSaveValues &values);

}  // namespace salesave

// What the save opens that others build, and its clock.
struct SaleSaveSeams {
    // The customer details sheet of a walk-in bill: done gets its map of texts ("name",
    // "mobile", "id", ...) or nothing when skipped.
    std::function<void(QWidget *context, std::function<void(std::optional<QVariantMap>)> done)>
        customerDetails;
    std::function<QTime()> clock;
};
SaleSaveSeams &saleSaveSeams();
void resetSaleSaveSeams();

// Runs the save of the editor; nothing while one of its saves runs.
void _saveOrGenerate(InvoiceCreateBill &editor);
