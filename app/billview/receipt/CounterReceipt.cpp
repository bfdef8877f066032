/*
 * Turns a bill into the byte stream of a thermal receipt. The logo is fetched first if one is to
 * be printed, then the receipt is laid out in a single pass with whatever picture came back. The
 * layout goes through a small writer that owns the stream builder and chooses, text by text,
 * between characters and pictures. Calls on the writer and on its builder append to the same
 * stream, so their order in the code is the order on paper.
 */
#include "billview/receipt/CounterReceipt.h"

#include <QCoreApplication>

#include <algorithm>

#include "billview/figures/LineGroups.h"
#include "billview/receipt/ReceiptHeader.h"
#include "core/gateway/Urls.h"
#include "models/rules/Converters.h"

namespace {

using CounterAlign = EscPosBuilder::Align;
using CounterColumn = EscPosBuilder::Column;

// The shortest decimal text with at least one decimal: 18.0, 12.5, 1180.0.
QString counterShortDecimal(const Decimal &value) {
    // Zeros are cut only after a decimal point, so 100 becomes 100.0, while 18.00 goes through
    // "18." and "18" to 18.0.
    QString text = value.toString();
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0'))) {
            text.chop(1);
        }
        if (text.endsWith(QLatin1Char('.'))) {
            text.chop(1);
        }
    }
    if (!text.contains(QLatin1Char('.'))) {
        text += QStringLiteral(".0");
    }
    return text;
}

// The counter always lays its item rows out before tax with the GST rows below them, as
// the sale receipt does with its GST-details switch on.
BillViewSettings counterSettings(BillViewSettings settings) {
    // The old callback is copied out before the member is replaced, as the new one has to call it.
    // Other switches keep the caller's answer, or the default when no callback was set.
    const auto given = settings.isPermissionIdOn;
    settings.isPermissionIdOn = [given](qint64 id, bool defaultValue) {
        if (id == BillFigures::kSwitchGstDetails) {
            return true;
        }
        return given ? given(id, defaultValue) : defaultValue;
    };
    return settings;
}

// Writes the counter layout on the builder: header pictures, detail and total rows, and
// a picture for any line the code table cannot hold.
class CounterWriter {
public:
    explicit CounterWriter(EscPosBuilder::Paper paper)
        : m_builder(paper), m_is80(paper == EscPosBuilder::Paper::Mm80) {}

    EscPosBuilder &builder() { return m_builder; }

    void printCentered(const QString &text) {
        // 560 dots stay inside the 576-dot head of 80 mm paper. When no picture can be made, the
        // text goes through line() instead.
        const int width = m_is80 ? 560 : 384;  // 58 mm: the 384-dot head's width
        if (auto picture = InvoiceReceipt::_renderTextAsImage(text, width, Qt::AlignHCenter,
                                                              m_is80 ? 24 : 20, 3)) {
            m_builder.rasterImage(*picture);
            return;
        }
        line(text, CounterAlign::Center);
    }

    void line(const QString &text, CounterAlign align, bool bold = false) {
        // If the picture cannot be made, the text is sent anyway and characters outside Latin-1
        // come out as "?".
        if (!EscPosBuilder::isLatin1(text) &&
            InvoiceReceipt::_textImageBytes(m_builder, text, m_is80)) {
            return;
        }
        m_builder.text(text, EscPosBuilder::Style{align, bold, EscPosBuilder::Font::A});
    }

    // A row; when a column holds what Latin-1 cannot, that text goes first as a picture
    // line and its column stays empty.
    void row(QList<CounterColumn> columns) {
        // Pictures are appended while the columns are checked, so they stand above the row. A
        // column whose picture fails keeps its text.
        for (CounterColumn &column : columns) {
            if (!EscPosBuilder::isLatin1(column.text) &&
                InvoiceReceipt::_textImageBytes(m_builder, column.text, m_is80)) {
                column.text.clear();
            }
        }
        m_builder.row(columns, EscPosBuilder::Font::A);
    }

    void printRow(const QString &label, const QString &value) {
        row({{label, 5, CounterAlign::Left}, {value, 7, CounterAlign::Right}});
    }

    void totalRow(const QString &label, const QString &value, bool bold = false) {
        // On 80 mm the 7 twelfths hold 27 characters, so the 20 kept here fit on one line; on 58
        // mm they hold 17 and a longer label runs on to a second line.
        row({{label.left(20), 7, CounterAlign::Left, bold}, {value, 5, CounterAlign::Right, bold}});
    }

private:
    EscPosBuilder m_builder;
    bool m_is80;
};

}  // namespace

void CounterReceipt::buildInvoiceBytes(const BillDetailsModel &reply, const Sources &sources,
                                       Completion<Result> done) {
    const std::optional<Bill> bill = BillFigures::billOf(reply);
    const BillFigures figures(bill, sources.settings);
    const QString logoPath = bill ? receipt::text(bill->Bussiness_logo).trimmed() : QString();
    // No fetch is made without a bill, with the logo switched off or with a blank path. A missing
    // bill still goes on to buildWithLogo, which reports it.
    if (!bill || !figures._showShopLogo() || logoPath.isEmpty()) {
        // Posted rather than called, so `done` does not run inside the caller's own call; the
        // reply and sources are captured as copies to last until then.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [reply, sources, done]() { done(buildWithLogo(reply, sources, std::nullopt)); },
            Qt::QueuedConnection);
        return;
    }
    const QString base = sources.imageBase.isEmpty() ? Urls::baseurl() : sources.imageBase;
    const InvoiceReceipt::ImageFetch fetch =
        sources.fetchImage ? sources.fetchImage : &InvoiceReceipt::_fetchNetworkImageForPrint;
    // Base and path are joined as they stand, so any slash between them must come from one of the
    // two. An empty logo still builds the receipt.
    fetch(base + logoPath, [reply, sources, done](std::optional<QImage> logo) {
        done(buildWithLogo(reply, sources, logo));
    });
}

CounterReceipt::Result CounterReceipt::buildWithLogo(const BillDetailsModel &reply,
                                                     const Sources &sources,
                                                     const std::optional<QImage> &logo) {
    const std::optional<Bill> loaded = BillFigures::billOf(reply);
    if (!loaded) {
        return {false, {}, QStringLiteral("no bill loaded")};
    }
    const BillFigures figures(loaded, counterSettings(sources.settings));
    const Bill &bill = *figures.bill();
    // Every money row and total, as every other output of the bill prints them.
    const BillSums sums = figures._sums();
    // The lines by GST rate, ascending (an absent rate as 0), as the bill view has them.
    QList<BillItem> items = bill.bill_items;
    // Stable, so lines of one rate keep the bill's order: 18, 5, 18 becomes 5, 18, 18 with the
    // first 18 still ahead. The group indexes below point into this sorted copy, not into
    // bill.bill_items.
    std::stable_sort(items.begin(), items.end(), [](const BillItem &a, const BillItem &b) {
        return BillFigures::readNumber(a.gst_pct) < BillFigures::readNumber(b.gst_pct);
    });
    const auto fmt = &BillFigures::_fmt;
    const QString rs = QStringLiteral("Rs.");
    CounterWriter w(sources.paper);
    EscPosBuilder &b = w.builder();

    if (figures._showShopLogo() && logo && !logo->isNull()) {
        b.columnImage(logo->convertToFormat(QImage::Format_Grayscale8)
                          .scaledToWidth(150, Qt::FastTransformation));
        b.feed(1);
    }
    const auto [legalRows, terms] = figures._getSettingsTermsAndLegal();
    const receipt::HeaderRules header{true, false, QStringLiteral("CASH")};
    receipt::writeBusinessLines(w, figures, bill, legalRows, header);
    b.rule();
    receipt::writeBillRows(w, figures, bill, header);

    b.rule();
    w.row({{QStringLiteral("Item"), 5, CounterAlign::Left},
           {QStringLiteral("Qty"), 2, CounterAlign::Right},
           {QStringLiteral("Price"), 3, CounterAlign::Right},
           {QStringLiteral("Amt"), 2, CounterAlign::Right}});
    b.rule();

    // Groups by the rate's text, in order of their first line.
    const auto groups = groupBillLines(items, [](const BillItem &item) {
        return counterShortDecimal(BillFigures::readNumber(item.gst_pct));
    });
    for (const auto &[key, members] : groups) {
        // Lines at rate 0 print without a heading; the sort puts them ahead of the taxed groups,
        // so they cannot be read as part of one.
        if (BillFigures::readNumber(items[members.front()].gst_pct) > Decimal()) {
            w.line(QStringLiteral("GST @ ") + key + QLatin1Char('%'), CounterAlign::Left);
        }
        for (const qsizetype index : members) {
            const BillItem &item = items[index];
            const Decimal rate = BillFigures::unitPrice(item, false);
            const bool batched = BillFigures::isBatched(item);
            // A batched item shows only its name here, since quantity, price and amount follow per
            // batch. The 16 characters kept fit the 19 this column holds on 80 mm; on 58 mm it
            // holds 12 and the rest goes on below.
            w.row({{BillFigures::productWithVariant(item).left(16), 5, CounterAlign::Left},
                   {batched ? QString() : BillFigures::_qtyWithUnit(item), 2, CounterAlign::Right},
                   {batched ? QString() : fmt(rate), 3, CounterAlign::Right},
                   {batched ? QString() : fmt(BillFigures::_lineAmount(item, false)), 2,
                    CounterAlign::Right}});
            const QString hsn = receipt::text(item.hsn_code);
            if (!hsn.isEmpty()) {
                w.line(QStringLiteral("HSN: ") + hsn, CounterAlign::Left);
            }
            for (const Item &serial : item.item) {
                const QString number = receipt::text(serial.imei_number);
                if (!number.isEmpty()) {
                    w.line(QStringLiteral(" IMEI- ") + number, CounterAlign::Left);
                }
            }
            if (!batched) {
                continue;
            }
            // The amounts are read by batch index, so the list needs one entry per batch, in the
            // same order.
            const QList<Decimal> batchAmounts = BillFigures::batchAmounts(item, false);
            for (qsizetype i = 0; i < item.inovicebatch.size(); ++i) {
                const InvoiceBatch &batch = item.inovicebatch[i];
                w.line(receipt::batchLine(batch, false), CounterAlign::Left);
                const Decimal batchQty = BillFigures::readNumber(batch.batch_qty);
                // The empty first column keeps the numbers under the Qty, Price and Amt titles;
                // the widths have to match the title row.
                w.row({{QString(), 5, CounterAlign::Left},
                       {BillFigures::_batchQtyWithUnit(item, batch, batchQty), 2,
                        CounterAlign::Right},
                       {fmt(BillFigures::batchPrice(item, batch, false)), 3, CounterAlign::Right},
                       {fmt(batchAmounts[i]), 2, CounterAlign::Right}});
            }
        }
    }

    b.rule();
    w.row({{QStringLiteral("Subtotal"), 5, CounterAlign::Left},
           {BillFigures::_fmtQty(BillFigures::_totalQty(items)), 2, CounterAlign::Right},
           {rs + fmt(sums.subtotal), 5, CounterAlign::Right}});
    b.rule();

    const QList<GstBreakdownRow> &gstRows = sums.gstRows;
    // A bill not marked as GST skips this block even when it has rows, and a GST bill without rows
    // prints no empty table.
    if (bill.is_gst == 1 && !gstRows.isEmpty()) {
        const bool igst = BillFigures::_isIgst(&bill);
        w.line(QStringLiteral("GST Breakup Details"), CounterAlign::Center);
        b.rule();
        // Three columns of 4 or four of 3 fill the 12 twelfths. The value rows below repeat these
        // widths, so both places change together.
        if (igst) {
            w.row({{QStringLiteral("Taxable"), 4, CounterAlign::Right},
                   {QStringLiteral("IGST"), 4, CounterAlign::Right},
                   {QStringLiteral("Total"), 4, CounterAlign::Right}});
        } else {
            w.row({{QStringLiteral("Taxable"), 3, CounterAlign::Right},
                   {QStringLiteral("CGST"), 3, CounterAlign::Right},
                   {QStringLiteral("SGST"), 3, CounterAlign::Right},
                   {QStringLiteral("Total"), 3, CounterAlign::Right}});
        }
        // With 1000 taxable and 180 tax, the last column shows 1180.
        for (const GstBreakdownRow &row : gstRows) {
            // The row's total here is the taxable value with its tax.
            const Decimal rowTotal = row.taxableAmount + row.totalAmount;
            w.line(QStringLiteral("GST ") + fmt(row.pct) + QLatin1Char('%'), CounterAlign::Left);
            if (igst) {
                w.row({{fmt(row.taxableAmount), 4, CounterAlign::Right},
                       {fmt(row.igst), 4, CounterAlign::Right},
                       {fmt(rowTotal), 4, CounterAlign::Right}});
            } else {
                w.row({{fmt(row.taxableAmount), 3, CounterAlign::Right},
                       {fmt(row.cgst), 3, CounterAlign::Right},
                       {fmt(row.sgst), 3, CounterAlign::Right},
                       {fmt(rowTotal), 3, CounterAlign::Right}});
            }
        }
        b.rule();
        w.line(QStringLiteral("Total"), CounterAlign::Left, true);
        // Only the taxable value and the value with tax are printed here, each on half the line.
        w.row({{fmt(sums.gstTotal.taxableAmount), 6, CounterAlign::Right},
               {fmt(sums.gstTotal.taxableAmount + sums.gstTotal.totalAmount), 6,
                CounterAlign::Right}});
        b.rule();
    }

    if (!sums.charges.isEmpty()) {
        w.line(QStringLiteral("Extra Charges:"), CounterAlign::Left);
        for (const ChargeFigures &charge : sums.charges) {
            QString label = charge.name;
            if (charge.pct > Decimal()) {
                label += QStringLiteral(" (") + fmt(charge.pct) + QStringLiteral("%)");
            }
            w.totalRow(label, rs + fmt(charge.total));
        }
        b.rule();
    }

    // The discount prints the amount the figures take off, so a percent is not a sum.
    if (sums.hasDiscount) {
        w.totalRow(QStringLiteral("Gross Total"), rs + fmt(sums.grossTotal), true);
        w.totalRow(QStringLiteral("Discount"), QStringLiteral("-Rs.") + fmt(sums.discount));
        b.rule();
    }

    // Whatever lies between the rows above and the stored net total.
    if (!sums.roundOff.isZero()) {
        w.totalRow(QStringLiteral("Round Off"),
                   sums.roundOffType() + rs + fmt(sums.roundOffAmount()));
        b.rule();
    }

    // Unlike the totals above, this one has its trailing zeros cut: 1180.00 prints as Rs.1180.0
    // and 1180.50 as Rs.1180.5.
    w.totalRow(QStringLiteral("NET TOTAL"), rs + counterShortDecimal(sums.netTotal), true);
    b.rule();

    if (!terms.isEmpty()) {
        w.line(QStringLiteral("Terms & Conditions"), CounterAlign::Center);
        for (qsizetype i = 0; i < terms.size(); ++i) {
            w.line(QString::number(i + 1) + QStringLiteral(". ") + terms[i], CounterAlign::Left);
        }
        b.feed(1);
    }
    w.line(QStringLiteral("*** Thank You For Visiting! ***"), CounterAlign::Center);
    w.line(QStringLiteral("Powered by Tandiro"), CounterAlign::Center);
    // The cut goes last, as anything appended after it would land on the next receipt's paper.
    b.cut();
    return {true, b.bytes(), QString()};
}
