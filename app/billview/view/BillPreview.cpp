#include "billview/view/BillPreview.h"

#include <QLocale>

#include "core/text/TextHelpers.h"

namespace {

using PreviewKind = BillPreviewRow::Kind;

const QString kPreviewRupee = QStringLiteral("₹");
const Decimal kPreviewHundredth = Decimal::fromUnits(1, 2);
const Decimal kPreviewHalf = Decimal::fromUnits(5, 1);

QString previewText(const std::optional<QString> &text) {
    return text.value_or(QString());
}

QString previewMoney(const Decimal &x) {
    return kPreviewRupee + BillFigures::_fmt(x);
}

QString previewDate(const std::optional<DateTime> &date, const QString &format) {
    if (!date || !date->isValid()) {
        return QString();
    }
    return QLocale::c().toString(date->date(), format);
}

bool previewHasBatchId(const BillItem &item) {
    return !item.batch_id.is_null() && !BillFigures::jsonText(item.batch_id).isEmpty();
}

// Price and amount of a line as the receipt prints them: with item rates that exclude
// GST (switch 9 off) the stored tax-inclusive amount, as the Subtotal is.
struct PreviewLineFigures {
    Decimal price;
    Decimal amount;
    Decimal batchFactor;
};

PreviewLineFigures previewLineFigures(const BillItem &item, bool ratesIncludeGst) {
    const Decimal qty = BillFigures::readNumber(item.qty);
    const Decimal rate = BillFigures::readNumber(item.rate);
    if (ratesIncludeGst) {
        return {rate, rate * qty, Decimal::fromWhole(1)};
    }
    const Decimal amount = BillFigures::_itemInclAmt(item);
    const Decimal price = qty > Decimal() ? BillFigures::divide(amount, qty, 2) : rate;
    return {price, amount,
            Decimal::fromWhole(1) + BillFigures::readNumber(item.gst_pct) * kPreviewHundredth};
}

void previewItems(QList<BillPreviewRow> &out, const BillFigures &figures, const Bill &bill) {
    const bool ratesIncludeGst = figures._gstOff();
    std::optional<Decimal> previous;
    bool first = true;
    for (const BillItem &item : bill.bill_items) {
        if (!first) {
            out.append({PreviewKind::Rule, {}});
        }
        const Decimal rate = BillFigures::readNumber(item.gst_pct);
        const bool changed = first || !previous || *previous != rate;
        if (changed && rate > Decimal() && BillFigures::_hasGst(rate.toString())) {
            out.append({PreviewKind::GstHeading,
                        {QStringLiteral("GST @ ") + BillPreview::plainRate(item.gst_pct) +
                         QLatin1Char('%')}});
        }
        previous = rate;
        first = false;

        const bool hasBatchId = previewHasBatchId(item);
        const PreviewLineFigures f = previewLineFigures(item, ratesIncludeGst);
        out.append({PreviewKind::ItemLine,
                    {BillFigures::_itemName(item),
                     hasBatchId ? QString() : BillFigures::_qtyWithUnit(item),
                     hasBatchId ? QString() : BillFigures::_fmt(f.price),
                     hasBatchId ? QString() : BillFigures::_fmt(f.amount)}});
        const QString hsn = previewText(item.hsn_code);
        if (!hsn.isEmpty()) {
            out.append({PreviewKind::ItemNote, {QStringLiteral("HSN :") + hsn}});
        }
        if (!item.item.isEmpty()) {
            QStringList serials;
            for (const Item &unit : item.item) {
                serials.append(QStringLiteral(" IMEI- ") + previewText(unit.imei_number));
            }
            out.append({PreviewKind::ItemNote, {serials.join(QLatin1Char('\n'))}});
        }
        for (const InvoiceBatch &batch : item.inovicebatch) {
            const Decimal qty = BillFigures::readNumber(batch.batch_qty);
            const Decimal price = BillFigures::readNumber(batch.batch_rate) * f.batchFactor;
            out.append(
                {PreviewKind::BatchLine,
                 {BillPreview::batchText(batch), BillFigures::_batchQtyWithUnit(item, batch, qty),
                  BillFigures::_fmt(price), BillFigures::_fmt(price * qty)}});
        }
    }
}

void previewGstTable(QList<BillPreviewRow> &out, const Bill *bill) {
    const bool igst = BillFigures::_isIgst(bill);
    const QList<GstBreakdownRow> gstRows =
        BillFigures::_computeGstRows(bill ? bill->bill_items : QList<BillItem>(), igst);
    if (gstRows.isEmpty()) {
        return;
    }
    out.append({PreviewKind::GstTableHeading,
                igst ? QStringList{QStringLiteral("Taxable"), QStringLiteral("IGST"),
                                   QStringLiteral("Total")}
                     : QStringList{QStringLiteral("GST Breakdown"), QStringLiteral("CGST"),
                                   QStringLiteral("SGST"), QStringLiteral("Total")}});
    Decimal igstSum, cgstSum, sgstSum, totalSum;
    for (const GstBreakdownRow &row : gstRows) {
        const QString first = QStringLiteral("GST ") + BillFigures::_fmt(row.pct) +
                              QStringLiteral("%\n") + previewMoney(row.taxableAmount);
        if (igst) {
            out.append({PreviewKind::GstTableRow,
                        {first, previewMoney(row.igst), previewMoney(row.totalAmount)}});
        } else {
            out.append({PreviewKind::GstTableRow,
                        {first, previewMoney(row.cgst), previewMoney(row.sgst),
                         previewMoney(row.totalAmount)}});
        }
        igstSum += row.igst;
        cgstSum += row.cgst;
        sgstSum += row.sgst;
        totalSum += row.totalAmount;
    }
    out.append({PreviewKind::Rule, {}});
    out.append(
        {PreviewKind::GstTableTotal,
         igst ? QStringList{QStringLiteral("Total"), previewMoney(igstSum), previewMoney(totalSum)}
              : QStringList{QStringLiteral("Total"), previewMoney(cgstSum), previewMoney(sgstSum),
                            previewMoney(totalSum)}});
}

void previewExtraCharges(QList<BillPreviewRow> &out, const Bill &bill) {
    if (bill.extra_charges.isEmpty()) {
        return;
    }
    const bool igst = BillFigures::_isIgst(&bill);
    out.append({PreviewKind::ExtraTitle, {QStringLiteral("Extra Charges:")}});
    out.append(
        {PreviewKind::ExtraHeading,
         igst ? QStringList{QStringLiteral("Charge"), QStringLiteral("Amt"), QStringLiteral("IGST"),
                            QStringLiteral("Total")}
              : QStringList{QStringLiteral("Charge"), QStringLiteral("Amt"), QStringLiteral("CGST"),
                            QStringLiteral("SGST"), QStringLiteral("Total")}});
    out.append({PreviewKind::Rule, {}});
    Decimal amounts, taxes, totals;
    for (const ExtraCharge &charge : bill.extra_charges) {
        const Decimal amount = BillFigures::readNumber(charge.amount);
        const Decimal p = BillFigures::_ecGstPctView(charge);
        const Decimal t = amount * p * kPreviewHundredth;
        const bool taxed = p > Decimal();
        QString name = previewText(charge.charge_name);
        if (taxed) {
            name += QStringLiteral("\n(GST ") + BillFigures::_fmt(p) + QStringLiteral("%)");
        }
        const QString dash = QStringLiteral("-");
        QStringList cells{name, previewMoney(amount)};
        if (igst) {
            cells << (taxed ? previewMoney(t) : dash);
        } else {
            const QString half = taxed ? previewMoney(t * kPreviewHalf) : dash;
            cells << half << half;
        }
        cells << previewMoney(amount + t);
        out.append({PreviewKind::ExtraRow, cells});
        amounts += amount;
        taxes += t;
        totals += amount + t;
    }
    out.append({PreviewKind::Rule, {}});
    out.append({PreviewKind::ExtraTotal,
                {QStringLiteral("Total"), previewMoney(amounts), previewMoney(taxes),
                 previewMoney(totals)}});
}

void previewTotals(QList<BillPreviewRow> &out, const BillFigures &figures, const Bill *bill) {
    if (bill) {
        const BillTotals totals = figures._computeTotals(bill);
        if (totals.hasDiscount > Decimal()) {
            const QList<BillItem> *items = bill->bill_items.isEmpty() ? nullptr : &bill->bill_items;
            out.append({PreviewKind::Sum,
                        {QStringLiteral("Gross Total"),
                         previewMoney(BillFigures::_calculateGrossTotal(bill, items, false))}});
            const Decimal v = BillFigures::readNumber(bill->discount_value);
            const bool flat = BillFigures::jsonText(bill->discount_type).trimmed().toLower() ==
                              QStringLiteral("flat");
            // The amount the bill figures take off, so preview, receipt and PDF agree.
            out.append(
                {PreviewKind::Sum,
                 {flat ? QStringLiteral("Discount (Flat)")
                       : QStringLiteral("Discount (") + BillFigures::_fmt(v) + QStringLiteral("%)"),
                  QStringLiteral("-") + previewMoney(totals.discountAmt)}});
        }
        const Decimal roundoff = BillFigures::readNumber(bill->roundoff_amount);
        if (!roundoff.isZero()) {
            QString amount = BillFigures::_fmt(roundoff);
            amount.remove(QLatin1Char('-'));
            out.append({PreviewKind::Sum,
                        {QStringLiteral("Round Off"),
                         BillFigures::jsonText(bill->roundoff_type) + kPreviewRupee + amount}});
        }
    }
    out.append({PreviewKind::NetTotal,
                {QStringLiteral("NET TOTAL"), kPreviewRupee + BillFigures::_netTotalText(bill)}});
    out.append({PreviewKind::Rule, {}});
    if (bill && figures._showDueAmount()) {
        const Decimal due = BillFigures::readNumber(bill->balance_due_amount);
        if (due > Decimal()) {
            out.append(
                {PreviewKind::BalanceDue, {QStringLiteral("Balance Due"), previewMoney(due)}});
            out.append({PreviewKind::Rule, {}});
        }
    }
}

}  // namespace

QString BillPreview::plainRate(const std::optional<Decimal> &pct) {
    QString text = pct ? pct->toString() : QStringLiteral("0");
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0'))) {
            text.chop(1);
        }
        if (text.endsWith(QLatin1Char('.'))) {
            text.chop(1);
        }
    }
    return text.contains(QLatin1Char('.')) ? text : text + QStringLiteral(".0");
}

QString BillPreview::dateValue(const Bill &bill) {
    const QString date = previewDate(bill.invoice_date, QStringLiteral("dd-MMM-yyyy"));
    if (date.isEmpty()) {
        return QString();
    }
    const QString time = previewText(bill.invoice_time).trimmed();
    return date + QStringLiteral(", ") +
           (time.isEmpty() ? QString() : TimeFormatExtension::toAMPM(time) + QLatin1Char(' '));
}

std::optional<QString> BillPreview::businessPhone(const std::optional<QString> &contactDetails) {
    const std::optional<rules::Json> json = rules::decode(previewText(contactDetails).toUtf8());
    if (!json || !json->is_array()) {
        return std::nullopt;
    }
    if (json->empty() || !json->front().is_object()) {
        return QString();
    }
    const auto phone = json->front().find("phone");
    return phone == json->front().end() ? QString() : BillFigures::jsonText(*phone);
}

QString BillPreview::batchText(const InvoiceBatch &batch) {
    const QString number = previewText(batch.batch_number);
    QString text =
        QStringLiteral("Batch No. : ") + (number.isEmpty() ? QStringLiteral("-") : number);
    // A date the batch does not have is left out, never made up.
    const QString mfg = previewDate(batch.mfg_date, QStringLiteral("dd MMM yyyy"));
    if (!mfg.isEmpty()) {
        text += QStringLiteral("\nMFG : ") + mfg;
    }
    const QString exp = previewDate(batch.expiry_date, QStringLiteral("dd MMM yyyy"));
    if (!exp.isEmpty()) {
        text += QStringLiteral("\nEXP : ") + exp;
    }
    return text;
}

QList<BillPreviewRow> BillPreview::rows(const BillFigures &figures, const QString &logoBase) {
    QList<BillPreviewRow> out;
    const Bill *bill = figures.bill();
    out.append({PreviewKind::Title, {BillFigures::_invoiceTitle(bill)}});
    if (bill) {
        const QString logo = previewText(bill->Bussiness_logo);
        if (figures._showShopLogo() && !logo.isEmpty()) {
            out.append({PreviewKind::Logo, {logoBase + logo}});
        }
        out.append({PreviewKind::BusinessName, {previewText(bill->bussiness_name)}});
        if (figures._showMobileNumber() && !previewText(bill->contact_details).isEmpty()) {
            if (const std::optional<QString> phone = businessPhone(bill->contact_details)) {
                out.append({PreviewKind::BusinessLine, {QStringLiteral("Mobile No: ") + *phone}});
            }
        }
        if (bill->bussiness_city || bill->address_1) {
            out.append({PreviewKind::BusinessLine,
                        {QStringLiteral("Address: ") +
                         (bill->bussiness_city ? *bill->bussiness_city : *bill->address_1)}});
        }
        const QString gst = previewText(bill->bussiness_gst_number);
        if (!gst.isEmpty()) {
            out.append({PreviewKind::BusinessLine, {QStringLiteral("GST: ") + gst}});
        }
        for (const LegalRow &legal : figures._getSettingsTermsAndLegal().first) {
            out.append(
                {PreviewKind::BusinessLine, {legal.label + QStringLiteral(": ") + legal.value}});
        }
    }
    out.append({PreviewKind::Rule, {}});

    const QString status = bill ? previewText(bill->status) : QString();
    if (bill && status == QStringLiteral("1")) {
        out.append({PreviewKind::Meta,
                    {QStringLiteral("Invoice ID:"), QLatin1Char('#') + bill->invoice_id}});
    }
    const QString orderId = bill ? previewText(bill->order_id) : QString();
    out.append({PreviewKind::Meta,
                {QStringLiteral("Order ID:"),
                 QLatin1Char('#') + (orderId.isEmpty() ? QStringLiteral("0") : orderId)}});
    out.append({PreviewKind::Meta, {QStringLiteral("Date:"), bill ? dateValue(*bill) : QString()}});
    if (bill) {
        const QString party = BillFigures::jsonText(bill->party_name);
        if (!party.isEmpty()) {
            out.append({PreviewKind::Meta, {QStringLiteral("Party Name:"), party}});
        } else if (bill->party_id.is_number() && BillFigures::readNumber(bill->party_id).isZero()) {
            out.append({PreviewKind::Meta,
                        {QStringLiteral("Party Name:"), QStringLiteral("Walk In Customer")}});
        }
        const struct {
            const char *label;
            const rules::Json &value;
        } partyRows[] = {{"Party Phone:", bill->contact_number},
                         {"Party Address:", bill->address},
                         {"Party GST:", bill->gst_number}};
        for (const auto &row : partyRows) {
            const QString value = BillFigures::jsonText(row.value);
            if (!value.isEmpty()) {
                out.append({PreviewKind::Meta, {QString::fromLatin1(row.label), value}});
            }
        }
        const QString table =
            bill->extra_data ? previewText(bill->extra_data->table_name) : QString();
        if (!table.isEmpty()) {
            out.append({PreviewKind::Meta, {QStringLiteral("Dine In:"), table}});
        }
    }
    out.append({PreviewKind::Rule, {}});
    out.append({PreviewKind::ItemHeading,
                {QStringLiteral("Item"), QStringLiteral("Qty"), QStringLiteral("Price"),
                 QStringLiteral("Amt")}});
    out.append({PreviewKind::Rule, {}});
    if (bill) {
        previewItems(out, figures, *bill);
    }
    out.append({PreviewKind::Rule, {}});
    out.append(
        {PreviewKind::Subtotal,
         {QStringLiteral("Subtotal"),
          BillFigures::_fmtQty(BillFigures::_totalQty(bill ? bill->bill_items : QList<BillItem>())),
          QString(), kPreviewRupee + (bill ? figures._subtotalText(bill) : QStringLiteral("0"))}});
    previewGstTable(out, bill);
    if (bill) {
        previewExtraCharges(out, *bill);
    }
    out.append({PreviewKind::Rule, {}});
    previewTotals(out, figures, bill);
    if (const std::optional<QString> link = figures._billUpiData()) {
        out.append({PreviewKind::Upi, {*link, QStringLiteral("Scan & Pay (UPI)")}});
        out.append({PreviewKind::Rule, {}});
    }
    const QString note = bill ? previewText(bill->note) : QString();
    if (!note.isEmpty()) {
        out.append({PreviewKind::Note, {QStringLiteral("Note:- ") + note}});
    }
    const QList<QString> terms = figures._termsList();
    if (figures._showTerms() && !terms.isEmpty()) {
        out.append({PreviewKind::TermsHeading, {QStringLiteral("Terms & Conditions")}});
        for (const QString &term : terms) {
            out.append({PreviewKind::Term, {term}});
        }
    }
    out.append({PreviewKind::Thanks, {QStringLiteral("*** Thank You For Visiting! ***")}});
    out.append({PreviewKind::Keep, {QStringLiteral("Please keep this for your records.")}});
    out.append({PreviewKind::SolidRule, {}});
    out.append(
        {PreviewKind::PoweredBy, {QStringLiteral("Powered by"), QStringLiteral(" Tandiro")}});
    return out;
}
