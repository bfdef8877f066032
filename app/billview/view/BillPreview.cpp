/*
 * Turns a bill's figures into one flat list of rows, each a kind and its cell texts, from the
 * title down to the closing lines. BillPreview::rows sets the order; the helpers append to the
 * list it passes them, so moving a call moves that block on the page. The sums are worked out once
 * and shared by the GST table, the extra charges and the totals, which keeps these blocks in step
 * with each other. Without a bill the fixed parts, such as headings, subtotal and net total, still
 * come out.
 */
#include "billview/view/BillPreview.h"

#include <QLocale>

#include "core/text/TextHelpers.h"

namespace {

using PreviewKind = BillPreviewRow::Kind;

const QString kPreviewRupee = QStringLiteral("₹");

// Folds a missing text into an empty one, so the callers need a single isEmpty() test to leave a
// row out.
QString previewText(const std::optional<QString> &text) {
    return text.value_or(QString());
}

QString previewMoney(const Decimal &x) {
    return kPreviewRupee + BillFigures::_fmt(x);
}

// The C locale keeps month names in English, such as "Mar", whatever language the system runs in.
// A missing or invalid date gives an empty text, which the callers take as nothing to print.
QString previewDate(const std::optional<DateTime> &date, const QString &format) {
    if (!date || !date->isValid()) {
        return QString();
    }
    return QLocale::c().toString(date->date(), format);
}

// Price and amount of a line as the receipt prints them: before tax with switch 9 on,
// else with tax, as the Subtotal is.
struct PreviewLineFigures {
    Decimal price;
    Decimal amount;
};

PreviewLineFigures previewLineFigures(const BillItem &item, bool ratesBeforeTax) {
    // The figures take the opposite flag, whether tax is included, hence the negation. Both values
    // have to use the same one, or price times quantity would no longer fit the amount beside it.
    return {BillFigures::unitPrice(item, !ratesBeforeTax),
            BillFigures::_lineAmount(item, !ratesBeforeTax)};
}

void previewItems(QList<BillPreviewRow> &out, const BillFigures &figures, const Bill &bill) {
    // True here means prices without tax: the value goes into previewLineFigures as ratesBeforeTax
    // and is negated for the batch figures below, so a line and its batches are on the same
    // footing.
    const bool ratesIncludeGst = figures._gstOff();
    std::optional<Decimal> previous;
    bool first = true;
    for (const BillItem &item : bill.bill_items) {
        if (!first) {
            out.append({PreviewKind::Rule, {}});
        }
        const Decimal rate = BillFigures::readNumber(item.gst_pct);
        // A heading is due when the rate differs from that of the line just before; the lines are
        // neither sorted nor grouped. Rates of 18, 18, 5, 18 give three headings. A zero rate
        // prints none but is still remembered, so 18, 0, 18 prints the 18 heading twice.
        const bool changed = first || !previous || *previous != rate;
        if (changed && rate > Decimal() && BillFigures::_hasGst(rate.toString())) {
            out.append({PreviewKind::GstHeading,
                        {QStringLiteral("GST @ ") + BillPreview::plainRate(item.gst_pct) +
                         QLatin1Char('%')}});
        }
        previous = rate;
        first = false;

        // A line without batch rows prints its own quantity, price and amount.
        const bool hasBatchId = BillFigures::isBatched(item);
        const PreviewLineFigures f = previewLineFigures(item, ratesIncludeGst);
        // A batched line keeps its four cells but leaves the last three blank, so the columns stay
        // aligned and the figures are not shown twice; the batch rows below carry them.
        out.append({PreviewKind::ItemLine,
                    {BillFigures::_itemName(item),
                     hasBatchId ? QString() : BillFigures::_qtyWithUnit(item),
                     hasBatchId ? QString() : BillFigures::_fmt(f.price),
                     hasBatchId ? QString() : BillFigures::_fmt(f.amount)}});
        const QString hsn = previewText(item.hsn_code);
        if (!hsn.isEmpty()) {
            out.append({PreviewKind::ItemNote, {QStringLiteral("HSN :") + hsn}});
        }
        // All serial numbers of a line share one note row, a text line for each unit: three units
        // make one row of three lines.
        if (!item.item.isEmpty()) {
            QStringList serials;
            for (const Item &unit : item.item) {
                serials.append(QStringLiteral(" IMEI- ") + previewText(unit.imei_number));
            }
            out.append({PreviewKind::ItemNote, {serials.join(QLatin1Char('\n'))}});
        }
        // The amounts are worked out for the whole item in one go and then read by the batch's
        // index. This needs one amount for each entry of inovicebatch, in the same order; a
        // shorter list would be read past its end.
        const QList<Decimal> batchAmounts = BillFigures::batchAmounts(item, !ratesIncludeGst);
        for (qsizetype i = 0; i < item.inovicebatch.size(); ++i) {
            const InvoiceBatch &batch = item.inovicebatch[i];
            const Decimal qty = BillFigures::readNumber(batch.batch_qty);
            out.append(
                {PreviewKind::BatchLine,
                 {BillPreview::batchText(batch), BillFigures::_batchQtyWithUnit(item, batch, qty),
                  BillFigures::_fmt(BillFigures::batchPrice(item, batch, !ratesIncludeGst)),
                  BillFigures::_fmt(batchAmounts[i])}});
        }
    }
}

void previewGstTable(QList<BillPreviewRow> &out, const Bill *bill, const BillSums &sums) {
    const bool igst = BillFigures::_isIgst(bill);
    const QList<GstBreakdownRow> &gstRows = sums.gstRows;
    if (gstRows.isEmpty()) {
        return;
    }
    // Heading, rows and total must agree on the number of cells: three with IGST, four with CGST
    // and SGST. A column added to one of them has to be added to the other two.
    out.append({PreviewKind::GstTableHeading,
                igst ? QStringList{QStringLiteral("Taxable"), QStringLiteral("IGST"),
                                   QStringLiteral("Total")}
                     : QStringList{QStringLiteral("GST Breakdown"), QStringLiteral("CGST"),
                                   QStringLiteral("SGST"), QStringLiteral("Total")}});
    for (const GstBreakdownRow &row : gstRows) {
        // The first cell holds two text lines, the rate above and the taxable amount below, which
        // is why the taxable amount has no column of its own.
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
    }
    const GstBreakdownRow &sum = sums.gstTotal;
    out.append({PreviewKind::Rule, {}});
    out.append({PreviewKind::GstTableTotal,
                igst ? QStringList{QStringLiteral("Total"), previewMoney(sum.igst),
                                   previewMoney(sum.totalAmount)}
                     : QStringList{QStringLiteral("Total"), previewMoney(sum.cgst),
                                   previewMoney(sum.sgst), previewMoney(sum.totalAmount)}});
}

// Rows have four cells with IGST and five with CGST and SGST. The heading, each charge and the
// total follow the same igst flag and have to change together.
void previewExtraCharges(QList<BillPreviewRow> &out, const Bill &bill, const BillSums &sums) {
    if (sums.charges.isEmpty()) {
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
    for (const ChargeFigures &charge : sums.charges) {
        // A charge without tax keeps its tax cells but shows a dash in them, and its name gets no
        // rate underneath. Leaving the cells out would shift its total into a tax column.
        const bool taxed = charge.pct > Decimal();
        QString name = charge.name;
        if (taxed) {
            name +=
                QStringLiteral("\n(GST ") + BillFigures::_fmt(charge.pct) + QStringLiteral("%)");
        }
        const QString dash = QStringLiteral("-");
        QStringList cells{name, previewMoney(charge.amount)};
        if (igst) {
            cells << (taxed ? previewMoney(charge.tax) : dash);
        } else {
            cells << (taxed ? previewMoney(charge.cgst) : dash)
                  << (taxed ? previewMoney(charge.sgst) : dash);
        }
        cells << previewMoney(charge.total);
        out.append({PreviewKind::ExtraRow, cells});
    }
    const ChargeFigures &sum = sums.chargesTotal;
    out.append({PreviewKind::Rule, {}});
    QStringList total{QStringLiteral("Total"), previewMoney(sum.amount)};
    if (igst) {
        total << previewMoney(sum.tax);
    } else {
        total << previewMoney(sum.cgst) << previewMoney(sum.sgst);
    }
    total << previewMoney(sum.total);
    out.append({PreviewKind::ExtraTotal, total});
}

void previewTotals(QList<BillPreviewRow> &out, const BillFigures &figures, const Bill *bill,
                   const BillSums &sums) {
    if (bill) {
        // The gross total is shown only to explain a discount; without one, both rows are left
        // out.
        if (sums.hasDiscount) {
            out.append(
                {PreviewKind::Sum, {QStringLiteral("Gross Total"), previewMoney(sums.grossTotal)}});
            const Decimal v = BillFigures::readNumber(bill->discount_value);
            // Case and outer spaces do not matter, so " Flat " counts as flat. Any other type is
            // labelled as a percentage, with the stored discount value in the brackets; the amount
            // beside it comes from the sums either way.
            const bool flat = BillFigures::jsonText(bill->discount_type).trimmed().toLower() ==
                              QStringLiteral("flat");
            // The amount the bill figures take off, so preview, receipt and PDF agree.
            out.append(
                {PreviewKind::Sum,
                 {flat ? QStringLiteral("Discount (Flat)")
                       : QStringLiteral("Discount (") + BillFigures::_fmt(v) + QStringLiteral("%)"),
                  QStringLiteral("-") + previewMoney(sums.discount)}});
        }
        // Whatever lies between the rows and the stored net total.
        if (!sums.roundOff.isZero()) {
            // The sign text goes before the rupee sign and the amount after it, which is why they
            // are fetched separately.
            out.append({PreviewKind::Sum,
                        {QStringLiteral("Round Off"),
                         sums.roundOffType() + previewMoney(sums.roundOffAmount())}});
        }
    }
    out.append({PreviewKind::NetTotal,
                {QStringLiteral("NET TOTAL"), kPreviewRupee + BillFigures::_fmt(sums.netTotal)}});
    out.append({PreviewKind::Rule, {}});
    if (bill && figures._showDueAmount()) {
        // The due amount is read from the bill as stored, not worked out from the rows above. Zero
        // or less prints nothing, so a settled bill has no such row even with the setting on.
        const Decimal due = BillFigures::readNumber(bill->balance_due_amount);
        if (due > Decimal()) {
            out.append(
                {PreviewKind::BalanceDue, {QStringLiteral("Balance Due"), previewMoney(due)}});
            out.append({PreviewKind::Rule, {}});
        }
    }
}

}  // namespace

// Cuts trailing zeros but keeps at least one decimal: "18.00" becomes "18." and "18", then "18.0";
// "12.50" becomes "12.5"; "0.25" stays as it is; no rate gives "0.0".
QString BillPreview::plainRate(const std::optional<Decimal> &pct) {
    QString text = pct ? pct->toString() : QStringLiteral("0");
    // Only zeros after a decimal point may go; without this test "10" would become "1".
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

// The date decides whether there is a value at all: a stored time without a valid date shows
// nothing.
QString BillPreview::dateValue(const Bill &bill) {
    const QString date = previewDate(bill.invoice_date, QStringLiteral("dd-MMM-yyyy"));
    if (date.isEmpty()) {
        return QString();
    }
    const QString time = previewText(bill.invoice_time).trimmed();
    return date + QStringLiteral(", ") +
           (time.isEmpty() ? QString() : TimeFormatExtension::toAMPM(time) + QLatin1Char(' '));
}

// Has three outcomes. None means the text is not a JSON array, and the caller then prints no phone
// line. An empty text means the array is empty, its first entry is no object, or that entry has no
// phone; the caller still prints the label. Otherwise it is the phone of the first entry, and
// later entries are ignored.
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

// Gives one to three text lines for a single cell: the number, with a dash when there is none,
// then whichever of the two dates exist.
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
    const BillSums sums = figures._sums();
    out.append({PreviewKind::Title, {BillFigures::_invoiceTitle(bill)}});
    if (bill) {
        const QString logo = previewText(bill->Bussiness_logo);
        if (figures._showShopLogo() && !logo.isEmpty()) {
            // The two parts are simply joined, with no slash added, so logoBase has to end with
            // one unless the stored logo path begins with it.
            out.append({PreviewKind::Logo, {logoBase + logo}});
        }
        out.append({PreviewKind::BusinessName, {previewText(bill->bussiness_name)}});
        if (figures._showMobileNumber() && !previewText(bill->contact_details).isEmpty()) {
            if (const std::optional<QString> phone = businessPhone(bill->contact_details)) {
                out.append({PreviewKind::BusinessLine, {QStringLiteral("Mobile No: ") + *phone}});
            }
        }
        // The city is preferred, and address_1 is used only when the city is absent. One of the
        // two is known to be set here, which makes the dereference in the other branch valid.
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
    // The invoice number appears for status "1" alone. With any other status, or none, the order
    // number below is what identifies the bill.
    if (bill && status == QStringLiteral("1")) {
        out.append({PreviewKind::Meta,
                    {QStringLiteral("Invoice ID:"), QLatin1Char('#') + bill->invoice_id}});
    }
    if (const auto returned = figures._returnedInvoiceRow()) {
        out.append({PreviewKind::Meta, {returned->first, returned->second}});
    }
    const QString orderId = bill ? previewText(bill->order_id) : QString();
    // This row is always there: a bill without an order number, or no bill at all, shows "#0".
    out.append({PreviewKind::Meta,
                {QStringLiteral("Order ID:"),
                 QLatin1Char('#') + (orderId.isEmpty() ? QStringLiteral("0") : orderId)}});
    out.append({PreviewKind::Meta, {QStringLiteral("Date:"), bill ? dateValue(*bill) : QString()}});
    if (bill) {
        const QString party = BillFigures::jsonText(bill->party_name);
        if (!party.isEmpty()) {
            // A nameless party is called a walk-in only when its id is a JSON number equal to
            // zero. A null id, or "0" stored as text, fails is_number() and leaves the row out, so
            // a lost name is not passed off as a walk-in.
            out.append({PreviewKind::Meta, {QStringLiteral("Party Name:"), party}});
        } else if (bill->party_id.is_number() && BillFigures::readNumber(bill->party_id).isZero()) {
            out.append({PreviewKind::Meta,
                        {QStringLiteral("Party Name:"), QStringLiteral("Walk In Customer")}});
        }
        // The entries refer to the bill's own JSON fields instead of copying them, so the array
        // must not outlive the bill. Fields that come out as empty text are skipped in the loop.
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
    // Four cells again, to line up under the item heading: the quantity sits below Qty, the Price
    // cell stays blank and the amount comes last. Without a bill the quantity is that of an empty
    // list and the amount reads ₹0.
    out.append(
        {PreviewKind::Subtotal,
         {QStringLiteral("Subtotal"),
          BillFigures::_fmtQty(BillFigures::_totalQty(bill ? bill->bill_items : QList<BillItem>())),
          QString(), kPreviewRupee + (bill ? figures._subtotalText(bill) : QStringLiteral("0"))}});
    previewGstTable(out, bill, sums);
    if (bill) {
        previewExtraCharges(out, *bill, sums);
    }
    out.append({PreviewKind::Rule, {}});
    previewTotals(out, figures, bill, sums);
    if (const std::optional<QString> link = figures._billUpiData()) {
        // The first cell is the payment data itself, the second the caption that goes with it.
        out.append({PreviewKind::Upi, {*link, QStringLiteral("Scan & Pay (UPI)")}});
        out.append({PreviewKind::Rule, {}});
    }
    const QString note = bill ? previewText(bill->note) : QString();
    if (!note.isEmpty()) {
        out.append({PreviewKind::Note, {QStringLiteral("Note:- ") + note}});
    }
    const QList<QString> terms = figures._termsList();
    // Needs both the setting and at least one term, so the heading does not stand alone.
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
