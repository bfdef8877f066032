/*
 * Checks a sale return, turns the editor's values into an invoice request and hands it to the
 * business state. _saveCreditNote stops at the first refusal; otherwise it fills a
 * ReturnSaveValues, which returnRequest maps to the request without looking at the editor. When
 * the save succeeds, the returned quantities go into the shared tally under the sale bill.
 */
#include "billing/SaleReturnSave.h"
#include "billing/SaleReturnTally.h"

#include "billing/ReturnAndPurchaseRequest.h"
#include "billing/SaleBillSave.h"
#include "billing/SaleReturnCreateBill.h"
#include "components/TextEditingController.h"
#include "core/container/ProviderContainer.h"
#include "state/AddBusinesProvider.h"
#include "ui/PanelNavigationProvider.h"
#include "ui/Util.h"

namespace salereturnsave {

// The checks run in a fixed order and the first failure is the one reported: with neither lines
// nor party, the user is told about the items.
std::optional<QString> firstRefusal(bool hasLines, bool hasParty, const Decimal &netTotal) {
    if (!hasLines) {
        return QStringLiteral("Please add at least one returned item");
    }
    if (!hasParty) {
        return QStringLiteral("Please select a Party");
    }
    return salesave::figuresRefusal(netTotal, Decimal(), netTotal, true);
}

business::InvoiceAddRequest returnRequest(const ReturnSaveValues &v) {
    business::InvoiceAddRequest r = billrequest::common(
        {.billType = QStringLiteral("2"),
         .businessId = v.businessId,
         .discount = v.discount,
         .netTotal = v.netTotal,
         .roundOffOn = v.roundOffOn,
         .roundOffPlus = v.roundOffPlus,
         .roundOffText = v.roundOffText,
         .date = v.returnDate,
         .savedAt = v.savedAt,
         .note = v.note,
         // order_id is the bill being changed: the return itself, never the sale.
         .orderId = v.isEdit ? v.editBillId : std::nullopt,
         .partyId = v.partyId,
         .mode = v.refundMethod,
         .panelNav = v.panelNav,
         .businessGstin = v.taxParties.businessGstin,
         .partyGstin = v.taxParties.partyGstin});
    // Set on the result because it is not among the values given to common. It is filled for new
    // returns and edits alike, unlike order_id.
    r.ref_bill_id = v.saleBillId;
    r.productsOverride = v.products;
    return r;
}

// Gives a reference to the one stored function, so assigning to the result replaces the clock for
// later saves. It must not be left empty, since calling an empty std::function throws.
std::function<QTime()> &returnSaveClock() {
    static std::function<QTime()> clock = [] { return QTime::currentTime(); };
    return clock;
}

}  // namespace salereturnsave

void SaleReturnCreateBill::_saveCreditNote() {
    if (const std::optional<QString> refusal = salereturnsave::firstRefusal(
            !m_s.lines.isEmpty(), m_business.selectedParty().has_value(), _grandTotal())) {
        Util::showSnackBar(this, *refusal);
        return;
    }
    salereturnsave::ReturnSaveValues v;
    v.discount = appliedDiscount();
    v.netTotal = _grandTotal();
    v.roundOffOn = m_s.roundOffOpen;
    v.roundOffPlus = m_s.roundOffPlus;
    v.roundOffText = m_roundOff->text();
    v.returnDate = m_s.returnDate.date();
    v.savedAt = salereturnsave::returnSaveClock()();
    v.note = m_notes->text();
    v.refundMethod = m_s.refundMethod;
    const std::optional<MybusinessDatum> &business = m_business.selectedBusiness();
    // The id is empty text when no business is selected or it has no id.
    v.businessId = business && business->id ? QString::number(*business->id) : QString();
    // Read without a check because firstRefusal has already returned when no party is selected.
    v.partyId = m_business.selectedParty()->id;
    v.isEdit = m_isEdit;
    // Copied for new returns too; returnRequest sends it only when isEdit is set.
    v.editBillId = m_billId;
    v.saleBillId = m_s.saleBillId;
    v.products = _returnProductsForApi();
    v.panelNav = appContainer().read(panelNavProvider);
    v.taxParties = billrequest::taxPartiesOf(m_business);
    // Not waited for: the business state ignores a second tap while this one runs. A saved
    // return is kept in the tally, whether or not the editor is still there.
    const ReturnedQuantities returned = salereturn::returnedBy(m_s.lines);
    // The completion may run after the editor is gone, so it captures copies and not this. A
    // return without a sale bill gives an empty string here, which record ignores.
    const QString saleBill = m_s.saleBillId.value_or(QString());
    const std::optional<QString> ownId = m_isEdit ? m_billId : std::nullopt;
    m_business.InvoiceAdd(salereturnsave::returnRequest(v), this,
                          Completion<bool>([saleBill, ownId, returned](bool saved) {
                              // A failed save leaves the tally as it was, so its goods are not
                              // counted as returned.
                              if (saved) {
                                  SaleReturnTally::instance().record(saleBill, ownId, returned);
                              }
                          }));
}
