/*
 * Decides whether a purchase bill may go out and turns the editor's values into the request that
 * carries it. The two functions share no state, and the request is built without any checks, so
 * the caller has to ask refusal() first.
 */
#include "billing/PurchaseBillSave.h"

#include "billing/PurchaseTotals.h"
#include "billing/ReturnAndPurchaseRequest.h"

namespace purchasesave {

std::optional<QString> refusal(const PurchaseSaveValues &values) {
    if (!values.hasItems) {
        return QStringLiteral("Please add at least one item");
    }
    if (!values.hasSupplier) {
        return QStringLiteral("Please select a Supplier");
    }
    // A net total of exactly zero passes: 100.00 less 100.00 can be saved, while 100.00 less
    // 100.01 is refused with the negative figure in the message.
    if (values.netTotal.isNegative()) {
        return QStringLiteral("The net total cannot be below \u20B9 0.00 (it is \u20B9 ") +
               purchasetotals::_fmt(values.netTotal) +
               QStringLiteral("): lower the discount or the round-off");
    }
    return std::nullopt;
}

business::InvoiceAddRequest purchaseRequest(const PurchaseSaveValues &v) {
    // A purchase is always due.
    business::InvoiceAddRequest r =
        billrequest::common({.billType = QStringLiteral("3"),
                             .businessId = v.businessId,
                             .discount = v.discount,
                             .netTotal = v.netTotal,
                             .roundOffOn = v.roundOffOpen,
                             .roundOffPlus = v.roundOffPlus,
                             .roundOffText = v.roundOffText,
                             .date = v.billDate,
                             .savedAt = v.savedAt,
                             .note = v.note,
                             .orderId = v.billId,
                             .partyId = v.supplierId,
                             .mode = QStringLiteral("due"),
                             .panelNav = v.panelNav,
                             .businessGstin = v.taxParties.businessGstin,
                             .partyGstin = v.taxParties.partyGstin});
    const QString number = v.invoiceNumber.trimmed();
    // A number that is blank or only spaces leaves the field as common() made it, instead of
    // overwriting it with an empty text.
    if (!number.isEmpty()) {
        r.invoice_number = number;
    }
    r.attachment = v.attachment;
    return r;
}

}  // namespace purchasesave
