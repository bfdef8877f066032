#include "billing/SaleReturnSave.h"

#include "billing/SaleReturnCreateBill.h"
#include "billview/figures/BillFigures.h"
#include "components/TextEditingController.h"
#include "core/container/ProviderContainer.h"
#include "state/AddBusinesProvider.h"
#include "ui/PanelNavigationProvider.h"
#include "ui/Util.h"

namespace salereturnsave {

std::optional<QString> firstRefusal(bool hasLines, bool hasParty) {
    if (!hasLines) {
        return QStringLiteral("Please add at least one returned item");
    }
    if (!hasParty) {
        return QStringLiteral("Please select a Party");
    }
    return std::nullopt;
}

business::InvoiceAddRequest returnRequest(const ReturnSaveValues &v) {
    business::InvoiceAddRequest r;
    r.collectAmount = QStringLiteral("0");
    r.receivedAmount = QStringLiteral("0");
    r.billType = QStringLiteral("2");
    r.businessId = v.businessId;
    r.discount = BillFigures::_fmt(v.discount);
    r.gst_type = QStringLiteral("cgst_sgst");
    r.invoice_date = v.returnDate.toString(QStringLiteral("yyyy-MM-dd"));
    r.invoice_time = v.savedAt.toString(QStringLiteral("HH:mm")) + QStringLiteral(":00");
    r.note = v.note.trimmed();
    // order_id is the bill being changed: the return itself, never the sale.
    if (v.isEdit) {
        r.order_id = v.editBillId;
    }
    r.panelNavProvider = v.panelNav;
    r.party_id = v.partyId ? QString::number(*v.partyId) : QString();
    r.payment_mode = QStringLiteral("1");
    r.payment_status = v.refundMethod;
    if (v.roundOffOn) {
        r.roundoff_amount = BillFigures::_fmt(BillFigures::readNumber(v.roundOffText.trimmed()));
        r.roundoff_type = v.roundOffPlus ? QStringLiteral("+") : QStringLiteral("-");
    }
    r.selectedPaymentMode = v.refundMethod;
    r.total_amount = BillFigures::_fmt(v.netTotal);
    r.ref_bill_id = v.saleBillId;
    r.productsOverride = v.products;
    return r;
}

std::function<QTime()> &returnSaveClock() {
    static std::function<QTime()> clock = [] { return QTime::currentTime(); };
    return clock;
}

}  // namespace salereturnsave

void SaleReturnCreateBill::_saveCreditNote() {
    if (const std::optional<QString> refusal = salereturnsave::firstRefusal(
            !m_s.lines.isEmpty(), m_business.selectedParty().has_value())) {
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
    v.businessId = business && business->id ? QString::number(*business->id) : QString();
    v.partyId = m_business.selectedParty()->id;
    v.isEdit = m_isEdit;
    v.editBillId = m_billId;
    v.saleBillId = m_s.saleBillId;
    v.products = _returnProductsForApi();
    v.panelNav = appContainer().read(panelNavProvider);
    // Not waited for: the business state ignores a second tap while this one runs.
    m_business.InvoiceAdd(salereturnsave::returnRequest(v), this);
}
