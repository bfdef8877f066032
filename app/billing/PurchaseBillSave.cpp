#include "billing/PurchaseBillSave.h"

#include "billing/PurchaseTotals.h"
#include "billview/figures/BillFigures.h"

namespace purchasesave {

std::optional<QString> refusal(const PurchaseSaveValues &values) {
    if (!values.hasItems) {
        return QStringLiteral("Please add at least one item");
    }
    if (!values.hasSupplier) {
        return QStringLiteral("Please select a Supplier");
    }
    if (values.netTotal.isNegative()) {
        return QStringLiteral("The net total cannot be below \u20B9 0.00 (it is \u20B9 ") +
               purchasetotals::_fmt(values.netTotal) +
               QStringLiteral("): lower the discount or the round-off");
    }
    return std::nullopt;
}

business::InvoiceAddRequest purchaseRequest(const PurchaseSaveValues &v) {
    using purchasetotals::_fmt;
    business::InvoiceAddRequest r;
    r.collectAmount = QStringLiteral("0");
    r.receivedAmount = QStringLiteral("0");
    r.billType = QStringLiteral("3");
    r.businessId = v.businessId;
    r.discount = _fmt(v.discount);
    r.gst_type = QStringLiteral("cgst_sgst");
    r.invoice_date = v.billDate.toString(QStringLiteral("yyyy-MM-dd"));
    r.invoice_time = v.savedAt.toString(QStringLiteral("HH:mm")) + QStringLiteral(":00");
    r.note = v.note.trimmed();
    r.order_id = v.billId;
    r.panelNavProvider = v.panelNav;
    r.party_id = v.supplierId ? QString::number(*v.supplierId) : QString();
    r.payment_mode = QStringLiteral("1");
    r.payment_status = QStringLiteral("due");
    if (v.roundOffOpen) {
        r.roundoff_amount = _fmt(BillFigures::readNumber(v.roundOffText.trimmed()));
        r.roundoff_type = v.roundOffPlus ? QStringLiteral("+") : QStringLiteral("-");
    } else {
        r.roundoff_amount = QString();
        r.roundoff_type = QString();
    }
    r.selectedPaymentMode = QStringLiteral("due");
    r.total_amount = _fmt(v.netTotal);
    r.utr = QString();
    const QString number = v.invoiceNumber.trimmed();
    if (!number.isEmpty()) {
        r.invoice_number = number;
    }
    r.attachment = v.attachment;
    return r;
}

}  // namespace purchasesave
