/*
 * Fills the request fields that several bill saves share from one CommonFields value. A caller can
 * take the two GSTINs from taxPartiesOf, put them in the fields and pass those to common, which
 * reads nothing but its argument.
 */
#include "billing/ReturnAndPurchaseRequest.h"

#include "billview/figures/BillFigures.h"
#include "billview/figures/TaxMode.h"
#include "state/AddBusinesProvider.h"

namespace billrequest {

TaxParties taxPartiesOf(const AddBusinesProvider &business) {
    // A missing business, party or number leaves its GSTIN empty, and common then has the saved
    // type to go by.
    TaxParties parties;
    if (const std::optional<MybusinessDatum> &selected = business.selectedBusiness()) {
        parties.businessGstin = selected->gst_no.value_or(QString());
    }
    if (const std::optional<PartyListDatum> &party = business.selectedParty()) {
        parties.partyGstin = party->gst_number.value_or(QString());
    }
    return parties;
}

business::InvoiceAddRequest common(const CommonFields &f) {
    business::InvoiceAddRequest r;
    r.collectAmount = QStringLiteral("0");
    r.receivedAmount = QStringLiteral("0");
    r.billType = f.billType;
    r.businessId = f.businessId;
    r.discount = BillFigures::_fmt(f.discount);
    r.gst_type =
        taxmode::gstType(taxmode::isInterState(f.businessGstin, f.partyGstin, f.savedGstType));
    r.invoice_date = f.date.toString(QStringLiteral("yyyy-MM-dd"));
    // Seconds are dropped: 14:05:37 goes out as "14:05:00".
    r.invoice_time = f.savedAt.toString(QStringLiteral("HH:mm")) + QStringLiteral(":00");
    r.note = f.note.trimmed();
    r.order_id = f.orderId;
    r.panelNavProvider = f.panelNav;
    r.party_id = f.partyId ? QString::number(*f.partyId) : QString();
    r.payment_mode = QStringLiteral("1");
    r.payment_status = f.mode;
    // The sign travels in roundoff_type, apart from the amount; with the section closed both are
    // empty.
    if (f.roundOffOn) {
        r.roundoff_amount = BillFigures::_fmt(BillFigures::readNumber(f.roundOffText.trimmed()));
        r.roundoff_type = f.roundOffPlus ? QStringLiteral("+") : QStringLiteral("-");
    } else {
        r.roundoff_amount = QString();
        r.roundoff_type = QString();
    }
    r.selectedPaymentMode = f.mode;
    r.total_amount = BillFigures::_fmt(f.netTotal);
    r.utr = QString();
    return r;
}

}  // namespace billrequest
