/*
 * Lays a bill out as a rich text document and paints it onto the pages of a PDF. build() collects
 * sums, GST rows and texts into PdfBillInputs, and the section functions write them from top to
 * bottom through one PdfColumnWriter, which holds the cursor and the pending gap. paint() draws
 * the finished document, and pdfBytes() runs both against a writer on a memory buffer. The device
 * needs its resolution and page layout before build(), which reads the page size from it. Both
 * layouts share the item table, subtotal and footer, but have their own heads, GST tables and
 * totals.
 */
#include "billview/pdf/BillPdfDocument.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QGuiApplication>
#include <QHash>
#include <QLocale>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QScreen>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

#include "billview/figures/LineGroups.h"
#include "core/preferences/PrefStore.h"
#include "core/text/TextHelpers.h"
#include "core/theme/AppFonts.h"
#include "models/rules/Converters.h"
#include "models/rules/Json.h"

namespace {

// Lines are one pixel of the layout, three quarters of a point.
constexpr qreal kPdfLine = 1;
const QColor kPdfGrey(0x75, 0x75, 0x75);
const QColor kPdfShade(0xEE, 0xEE, 0xEE);
const QString kPdfRupee = QStringLiteral("\u20B9");

// Makes an absent text and an empty one look alike, so the sections test isEmpty() alone.
QString pdfText(const std::optional<QString> &text) {
    return text.value_or(QString());
}

// The C locale keeps month names English whatever the machine's language: 5 March 2024 with
// "dd-MMM-yyyy" gives 05-Mar-2024. An absent or invalid date gives an empty text, which callers
// use to drop or replace the value.
QString pdfDate(const std::optional<DateTime> &date, const QString &format) {
    if (!date || !date->isValid()) {
        return QString();
    }
    return QLocale::c().toString(date->date(), format);
}

// The dash keeps MFG and EXP both present on a batch row when one of the dates is missing.
QString pdfBatchDate(const std::optional<DateTime> &date) {
    const QString text = pdfDate(date, QStringLiteral("dd MMM yyyy"));
    return text.isEmpty() ? QStringLiteral("-") : text;
}

// The phone of the first business contact; empty when the details are no list of them.
QString pdfBusinessPhone(const std::optional<QString> &contactDetails) {
    const std::optional<rules::Json> json = rules::decode(pdfText(contactDetails).toUtf8());
    // The order of these checks matters: front() needs a non-empty array, and the lookup of
    // "phone" needs an object.
    if (!json || !json->is_array() || json->empty() || !json->front().is_object()) {
        return QString();
    }
    const auto phone = json->front().find("phone");
    return phone == json->front().end() ? QString() : BillFigures::jsonText(*phone);
}

// One cell's text and look.
struct PdfCell {
    // Cells are built all over this file from brace lists in this order: text, size, bold, align,
    // colour. Moving a field or adding one in the middle would change what those lists mean, so a
    // new field belongs at the end with a default.
    QString text;
    qreal size = 10;
    bool bold = false;
    Qt::Alignment align = Qt::AlignLeft;
    QColor color = Qt::black;
};

// Writes the column of a bill from top to bottom into a text document. Sizes are points;
// a point is `m_k` of the layout's pixels.
class PdfColumnWriter {
public:
    // The document is held by reference and must outlive the writer. For k, a layout of 96 pixels
    // to the inch gives 96 / 72 = 1.333, so a 6-point gap becomes 8 pixels.
    PdfColumnWriter(QTextDocument &document, const BillPdfDocument::Faces &faces, qreal k)
        : m_doc(document), m_cursor(&document), m_faces(faces), m_k(k) {}

    // Gaps add up until the next block or table takes the sum as its top margin and resets it:
    // gap(4) followed by gap(3) leaves 7 points. A gap with nothing written after it has no
    // effect.
    void gap(qreal points) { m_gap += points; }

    // Starts a paragraph of its own below what is already written and spends the pending gap. Qt
    // turns a line feed inside the text into a further block, so a note or term of several lines
    // keeps its breaks.
    void line(const QString &text, qreal size, bool bold = false,
              Qt::Alignment align = Qt::AlignLeft, const QColor &color = Qt::black,
              bool underline = false) {
        QTextBlockFormat block;
        block.setAlignment(align);
        startBlock(block);
        QTextCharFormat format = charFormat(size, bold, color);
        format.setFontUnderline(underline);
        m_cursor.insertText(text, format);
    }

    // A full-width line across the column: an empty cell one line thick, filled.
    void rule() {
        // Zero padding leaves the cell as high as the block inside it. The rule is a table, so a
        // pending gap goes above it and the next line can use the empty block after it.
        QTextTable *line = table(1, {1}, false, 0);
        QTextTableCell cell = line->cellAt(0, 0);
        QTextTableCellFormat format = cell.format().toTableCellFormat();
        format.setBackground(QColor(0x9E, 0x9E, 0x9E));
        cell.setFormat(format);
        QTextCursor inside = cell.firstCursorPosition();
        QTextBlockFormat thin;
        // An empty block would otherwise take the height of its font and turn the line into a bar;
        // the 1-point character format below also keeps the font out of the way.
        thin.setLineHeight(kPdfLine, QTextBlockFormat::FixedHeight);
        inside.setBlockFormat(thin);
        inside.setBlockCharFormat(charFormat(1, false, Qt::black));
    }

    // Places a picture centred in a block of its own, scaled to fit a square box of boxPoints a
    // side.
    void image(const QString &name, const QImage &picture, qreal boxPoints) {
        QTextBlockFormat block;
        block.setAlignment(Qt::AlignHCenter);
        startBlock(block);
        // The text refers to the picture by its name, so two pictures in one document need
        // different names or the later one replaces the earlier.
        m_doc.addResource(QTextDocument::ImageResource, QUrl(name), QVariant(picture));
        // The smaller ratio keeps the proportions: a 200 x 100 logo in a 70-point box gets
        // min(0.35, 0.7) = 0.35 and comes out 70 x 35 points. Small pictures are enlarged in the
        // same way. The qMax keeps a zero side from dividing by zero.
        const qreal scale =
            qMin(boxPoints / qMax(1, picture.width()), boxPoints / qMax(1, picture.height()));
        QTextImageFormat format;
        format.setName(name);
        format.setWidth(picture.width() * scale * m_k);
        format.setHeight(picture.height() * scale * m_k);
        m_cursor.insertImage(format);
    }

    // A table of the given column widths (a negative width is fixed points, a positive one
    // a share, 0 what is left); ruled tables have a frame and lines between cells.
    QTextTable *table(int rows, const QList<qreal> &widths, bool ruled, qreal padding = 2) {
        if (!m_fresh) {
            // A table needs a block of its own before it; this one takes no height.
            QTextBlockFormat empty;
            empty.setLineHeight(0, QTextBlockFormat::FixedHeight);
            m_cursor.insertBlock(empty, charFormat(1, false, Qt::black));
        }
        // Positive widths are weighed against each other alone: {4, 2, 2, 2} sums to 10 and gives
        // 40, 20, 20 and 20 percent. The division below is reached for a positive width only, so
        // the sum cannot be zero there.
        qreal shares = 0;
        for (const qreal w : widths) {
            shares += w > 0 ? w : 0;
        }
        QList<QTextLength> lengths;
        for (const qreal w : widths) {
            if (w < 0) {
                // Fixed widths come in as negative points: -90 at 96 dpi becomes 120 layout
                // pixels.
                lengths.append(QTextLength(QTextLength::FixedLength, -w * m_k));
            } else if (w > 0) {
                lengths.append(QTextLength(QTextLength::PercentageLength, 100 * w / shares));
            } else {
                lengths.append(QTextLength(QTextLength::VariableLength, 0));
            }
        }
        QTextTableFormat format;
        format.setWidth(QTextLength(QTextLength::PercentageLength, 100));
        format.setColumnWidthConstraints(lengths);
        format.setCellSpacing(0);
        format.setCellPadding(padding * m_k);
        format.setTopMargin(m_gap * m_k);
        // Collapsed borders let neighbouring cells share one line instead of drawing two side by
        // side.
        format.setBorderCollapse(true);
        if (ruled) {
            format.setBorder(kPdfLine);
            format.setBorderBrush(Qt::black);
            format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
        } else {
            format.setBorder(0);
            format.setBorderStyle(QTextFrameFormat::BorderStyle_None);
        }
        m_gap = 0;
        QTextTable *table = m_cursor.insertTable(rows, int(widths.size()), format);
        // Inserting a table leaves the cursor in its first cell. Moving to the end puts it in the
        // empty block after the table, which the next line or table uses instead of adding a blank
        // one; m_fresh records that.
        m_cursor.movePosition(QTextCursor::End);
        m_fresh = true;
        return table;
    }

    // Writes through a cursor of its own, so m_cursor stays below the table and cells can be
    // filled in any order. The text goes in at the start of the cell, so a second call for the
    // same cell would put its text before the first. Use QChar::LineSeparator for a break within a
    // cell: it stays in the one aligned block.
    void cell(QTextTable *table, int row, int column, const PdfCell &cell) {
        QTextCursor cursor = table->cellAt(row, column).firstCursorPosition();
        QTextBlockFormat block;
        block.setAlignment(cell.align);
        cursor.setBlockFormat(block);
        cursor.insertText(cell.text, charFormat(cell.size, cell.bold, cell.color));
    }

    // Each cell's present format is read, given a background and written back, so its other
    // properties survive.
    void shade(QTextTable *table, int row) {
        for (int c = 0; c < table->columns(); ++c) {
            QTextTableCell cell = table->cellAt(row, c);
            QTextTableCellFormat format = cell.format().toTableCellFormat();
            format.setBackground(kPdfShade);
            cell.setFormat(format);
        }
    }

    // One line of cells, no rules.
    void cells(const QList<qreal> &widths, const QList<PdfCell> &content, qreal padding = 1) {
        QTextTable *t = table(1, widths, false, padding);
        for (int c = 0; c < content.size(); ++c) {
            cell(t, 0, c, content[c]);
        }
    }

    // The label at the left and the value at the right.
    void leftRight(const PdfCell &label, const PdfCell &value) {
        // The alignment given with the value is overridden here, so callers can leave it out.
        PdfCell right = value;
        right.align = Qt::AlignRight;
        cells({1, 1}, {label, right});
    }

private:
    QTextCharFormat charFormat(qreal size, bool bold, const QColor &color) const {
        QTextCharFormat format;
        const QFont &face = bold ? m_faces.bold : m_faces.regular;
        // The whole family list is passed on, not just the first name, so that characters missing
        // from the first family are drawn from the next one.
        format.setFontFamilies(face.families());
        format.setFontWeight(bold ? QFont::Bold : QFont::Normal);
        format.setFontPointSize(size);
        format.setForeground(color);
        return format;
    }

    // Gives the pending gap to the block as its top margin. A fresh block is formatted in place,
    // because inserting another would leave an empty line at the top of the bill and after tables.
    void startBlock(QTextBlockFormat block) {
        block.setTopMargin(m_gap * m_k);
        m_gap = 0;
        if (m_fresh) {
            m_cursor.setBlockFormat(block);
            m_fresh = false;
        } else {
            m_cursor.insertBlock(block);
        }
    }

    QTextDocument &m_doc;
    // Stays at the end of the document between calls, so what is written next comes below.
    QTextCursor m_cursor;
    BillPdfDocument::Faces m_faces;
    qreal m_k;
    // Points waiting to become the top margin of the next block or table.
    qreal m_gap = 0;
    bool m_fresh = true;  // the cursor's block holds nothing yet
};

// What both layouts read of the bill, taken once.
struct PdfBillInputs {
    // The bill and the figures are references, so this struct must not outlive the build() call
    // that fills it. build() fills it from a brace list in field order; a field added here needs
    // its value at the same place there.
    const Bill &bill;
    const BillFigures &figures;
    bool gstOn;
    bool igst;
    BillSums sums;
    // Left empty when gstOn is false, which is what makes both GST tables drop out.
    QList<GstBreakdownRow> gstRows;
    QList<LegalRow> legal;
    QList<QString> terms;
};

// Item rows: a tax-inclusive bill shows tax-inclusive prices, as its Subtotal is.
struct PdfItemFigures {
    Decimal price;
    Decimal amount;
};

// With switch 9 on the rows are before tax.
PdfItemFigures pdfItemFigures(const BillItem &item, bool gstOn) {
    return {BillFigures::unitPrice(item, !gstOn), BillFigures::_lineAmount(item, !gstOn)};
}

// Item indexes by GST key, the keys in order of their first item.
QList<std::pair<QString, QList<qsizetype>>> pdfItemGroups(const PdfBillInputs &in) {
    return groupBillLines(in.bill.bill_items,
                          [&](const BillItem &item) { return in.figures._gstKey(item); });
}

// Without a usable date the time is left out too. The two layouts differ in beforeTime alone: ","
// on the print page and ", " in the shared file.
QString pdfDateValue(const Bill &bill, const QString &beforeTime) {
    const QString date = pdfDate(bill.invoice_date, QStringLiteral("dd-MMM-yyyy"));
    if (date.isEmpty()) {
        return QString();
    }
    const QString time = pdfText(bill.invoice_time).trimmed();
    return time.isEmpty() ? date : date + beforeTime + TimeFormatExtension::toAMPM(time);
}

QString pdfMoney(const Decimal &x) {
    return kPdfRupee + BillFigures::_fmt(x);
}

// The item table of both layouts; the share file puts HSN and serial numbers on rows of
// their own and the item name in bold.
void pdfItemTable(PdfColumnWriter &w, const PdfBillInputs &in, bool share) {
    // Works in two passes over the same groups, the first to count rows and the second to fill
    // them. The keys and item indexes come from one call, so both passes see the same order.
    const auto groups = pdfItemGroups(in);
    const QList<BillItem> &items = in.bill.bill_items;
    // The table is created at its full size, so this count must match what the second pass writes.
    // A row condition changed in one pass has to change in the other; otherwise cells are
    // addressed beyond the table or blank rows stay at its end.
    int rows = 1;
    for (const auto &[key, indexes] : groups) {
        rows += in.figures._hasGstUi(key) ? 1 : 0;
        for (const qsizetype i : indexes) {
            const BillItem &item = items[i];
            rows += 1;
            if (BillFigures::isBatched(item)) {
                rows += int(item.inovicebatch.size());
            }
            if (share) {
                rows += pdfText(item.hsn_code).isEmpty() ? 0 : 1;
                for (const Item &serial : item.item) {
                    rows += pdfText(serial.imei_number).isEmpty() ? 0 : 1;
                }
            }
        }
    }
    // For two headed rates and three items, one of them with two batches, the print page has 1 + 2
    // + 3 + 2 = 8 rows. In the shared file, an HSN on all three items makes it 11.
    QTextTable *t = w.table(rows, {4, 2, 2, 2}, true);
    // A table that runs over a page repeats its header there.
    QTextTableFormat format = t->format();
    format.setHeaderRowCount(1);
    t->setFormat(format);
    w.cell(t, 0, 0, {QStringLiteral("Item")});
    w.cell(t, 0, 1, {QStringLiteral("Qty")});
    w.cell(t, 0, 2, {QStringLiteral("Price"), 10, false, Qt::AlignRight});
    w.cell(t, 0, 3, {QStringLiteral("Amt"), 10, false, Qt::AlignRight});
    w.shade(t, 0);
    int row = 1;
    // Writes into the first column and moves on to the next row; row is captured by reference, so
    // the item loop continues after whatever this adds.
    const auto greyRow = [&](const QString &text) {
        w.cell(t, row++, 0, {text, 8, false, Qt::AlignLeft, kPdfGrey});
    };
    for (const auto &[key, indexes] : groups) {
        // A group whose key has no GST heading still prints its items, directly below the rows
        // before it. The increment waits for shade(), since both calls address the heading's row.
        if (in.figures._hasGstUi(key)) {
            w.cell(t, row, 0, {QStringLiteral("GST@ ") + key + QLatin1Char('%'), 10, true});
            w.shade(t, row++);
        }
        for (const qsizetype i : indexes) {
            const BillItem &item = items[i];
            const bool batched = BillFigures::isBatched(item);
            const PdfItemFigures f = pdfItemFigures(item, in.gstOn);
            QString name = BillFigures::_itemName(item);
            const QString hsn = pdfText(item.hsn_code);
            QStringList serials;
            for (const Item &serial : item.item) {
                // A non-empty text proves that the optional holds a value, which the dereference
                // below relies on. The counting pass uses the same test, so blank serials take no
                // row.
                if (!pdfText(serial.imei_number).isEmpty()) {
                    serials.append(QStringLiteral(" IMEI- ") + *serial.imei_number);
                }
            }
            // On the print page HSN and serials are further lines inside the item's own cell,
            // which is why the count adds no rows for them there.
            if (!share) {
                if (!hsn.isEmpty()) {
                    name += QChar::LineSeparator + QStringLiteral("HSN: ") + hsn;
                }
                if (!serials.isEmpty()) {
                    name += QChar::LineSeparator + serials.join(QChar::LineSeparator);
                }
            }
            w.cell(t, row, 0, {name, 10, share});
            // A batched item leaves quantity, price and amount blank on its own row, because the
            // batch rows below carry them.
            if (!batched) {
                w.cell(t, row, 1, {BillFigures::_qtyWithUnit(item)});
                w.cell(t, row, 2, {BillFigures::_fmt(f.price), 10, false, Qt::AlignRight});
                w.cell(t, row, 3, {BillFigures::_fmt(f.amount), 10, false, Qt::AlignRight});
            }
            ++row;
            if (share) {
                if (!hsn.isEmpty()) {
                    greyRow(QStringLiteral("HSN: ") + hsn);
                }
                for (const QString &serial : serials) {
                    greyRow(serial);
                }
            }
            if (!batched) {
                continue;
            }
            // Asked once for the whole item and read below by batch position, so it has to hold
            // one amount for each entry of inovicebatch, in the same order.
            const QList<Decimal> batchAmounts = BillFigures::batchAmounts(item, !in.gstOn);
            for (qsizetype b = 0; b < item.inovicebatch.size(); ++b) {
                const InvoiceBatch &batch = item.inovicebatch[b];
                const QString number = pdfText(batch.batch_number);
                // One cell of two lines, the batch number above the two dates. Missing values show
                // as dashes, so the row keeps its shape.
                w.cell(
                    t, row, 0,
                    {QStringLiteral("Batch No. : ") +
                         (number.isEmpty() ? QStringLiteral("-") : number) + QChar::LineSeparator +
                         QStringLiteral("MFG: ") + pdfBatchDate(batch.mfg_date) +
                         QStringLiteral("   EXP: ") + pdfBatchDate(batch.expiry_date),
                     8, false, Qt::AlignLeft, kPdfGrey});
                const Decimal qty = BillFigures::readNumber(batch.batch_qty);
                const Decimal price = BillFigures::batchPrice(item, batch, !in.gstOn);
                // The batch is passed along with the item because the quantity text is made from
                // both. Alignment follows the layout: left in the shared file, under the item
                // quantities, and right on the print page.
                w.cell(t, row, 1,
                       {BillFigures::_batchQtyWithUnit(item, batch, qty), 10, false,
                        share ? Qt::AlignLeft : Qt::AlignRight});
                w.cell(t, row, 2, {BillFigures::_fmt(price), 10, false, Qt::AlignRight});
                w.cell(t, row, 3, {BillFigures::_fmt(batchAmounts[b]), 10, false, Qt::AlignRight});
                ++row;
            }
        }
    }
}

// Uses the same shares as the item table, so quantity and amount stand under its Qty and Amt
// columns; the empty third cell holds the place of Price.
void pdfSubtotalRow(PdfColumnWriter &w, const QString &quantity, const QString &amount) {
    w.cells({4, 2, 2, 2}, {{QStringLiteral("Subtotal"), 11},
                           {quantity, 11},
                           {QString(), 11},
                           {amount, 11, false, Qt::AlignRight}});
}

void pdfTotalRow(PdfColumnWriter &w, const QString &label, const QString &value, bool bold = false,
                 qreal size = 11) {
    w.leftRight({label, size, bold}, {value, size, bold});
}

// The header and details of the print page.
void pdfPrintHead(PdfColumnWriter &w, const PdfBillInputs &in) {
    const Bill &bill = in.bill;
    w.line(BillFigures::_invoiceTitle(&bill), 18, true);
    w.line(bill.bussiness_name.value_or(QStringLiteral("Business Name")), 18, true,
           Qt::AlignHCenter);
    if (in.figures._showMobileNumber()) {
        w.line(QStringLiteral("Mobile: ") + pdfBusinessPhone(bill.contact_details), 11, false,
               Qt::AlignHCenter);
    }
    const QString businessGst = pdfText(bill.bussiness_gst_number);
    if (in.gstOn && !businessGst.isEmpty()) {
        w.line(QStringLiteral("GST: ") + businessGst, 11, false, Qt::AlignHCenter);
    }
    // The city takes the place of the address: address_1 is read only when the city is empty, and
    // with neither the line is left out.
    const QString city = pdfText(bill.bussiness_city);
    const QString place = city.isEmpty() ? pdfText(bill.address_1) : city;
    if (!place.isEmpty()) {
        w.line(QStringLiteral("Address : ") + place, 10, false, Qt::AlignHCenter);
    }
    if (!in.legal.isEmpty()) {
        w.gap(4);
        for (const LegalRow &row : in.legal) {
            w.line(row.label + QStringLiteral(": ") + row.value, 10, false, Qt::AlignHCenter);
        }
    }
    // This gap goes above the rule, as the rule is the next thing written.
    w.gap(6);
    w.rule();

    const auto meta = [&](const QString &label, const QString &value) {
        w.leftRight({label, 11}, {value, 11, true});
    };
    meta(QStringLiteral("Invoice ID:"), QLatin1Char('#') + bill.invoice_id);
    if (const auto returned = in.figures._returnedInvoiceRow()) {
        meta(returned->first, returned->second);
    }
    meta(QStringLiteral("Date:"), pdfDateValue(bill, QStringLiteral(",")));
    // A party name wins. Without one, a party id that reads as zero marks a walk-in sale, and a
    // bill with another id but no name gets no customer row.
    const QString party = BillFigures::jsonText(bill.party_name);
    if (!party.isEmpty()) {
        meta(QStringLiteral("Customer:"), party);
    } else if (rules::lenientWhole(bill.party_id) == 0) {
        meta(QStringLiteral("Customer:"), QStringLiteral("Walk In Customer"));
    }
    const QString phone = BillFigures::jsonText(bill.contact_number);
    if (!phone.isEmpty()) {
        meta(QStringLiteral("Phone:"), phone);
    }
    const QString partyGst = BillFigures::jsonText(bill.gst_number);
    if (in.gstOn && !partyGst.isEmpty()) {
        meta(QStringLiteral("Customer GST:"), partyGst);
    }
    // extra_data must be tested first, because the rest of the condition reads through it.
    if (bill.extra_data && !pdfText(bill.extra_data->table_name).isEmpty()) {
        meta(QStringLiteral("Dine In:"), *bill.extra_data->table_name);
    }
    w.rule();
    w.gap(4);
}

// The header and details of the shared file, centred throughout.
void pdfShareHead(PdfColumnWriter &w, const PdfBillInputs &in,
                  const BillPdfDocument::Images &images) {
    const Bill &bill = in.bill;
    w.line(BillFigures::_invoiceTitle(&bill), 18, true, Qt::AlignHCenter);
    // A logo that is not set and one that is a null picture are treated alike, and the gaps around
    // it go with it.
    if (images.logo && !images.logo->isNull()) {
        w.gap(6);
        w.image(QStringLiteral("bill-logo"), *images.logo, 70);
        w.gap(4);
    }
    w.line(pdfText(bill.bussiness_name), 16, true, Qt::AlignHCenter);
    // Unlike the print page, this also needs contact details on the bill before it writes the
    // line.
    if (in.figures._showMobileNumber() && bill.contact_details) {
        w.line(QStringLiteral("Mobile No: ") + pdfBusinessPhone(bill.contact_details), 10, false,
               Qt::AlignHCenter);
    }
    const QString city = pdfText(bill.bussiness_city);
    const QString place = city.isEmpty() ? pdfText(bill.address_1) : city;
    if (!place.isEmpty()) {
        w.line(QStringLiteral("Address: ") + place, 10, false, Qt::AlignHCenter);
    }
    const QString businessGst = pdfText(bill.bussiness_gst_number);
    if (in.gstOn && !businessGst.isEmpty()) {
        w.line(QStringLiteral("GST: ") + businessGst, 10, false, Qt::AlignHCenter);
    }
    if (!in.legal.isEmpty()) {
        w.gap(3);
        for (const LegalRow &row : in.legal) {
            w.line(row.label + QStringLiteral(": ") + row.value, 9, false, Qt::AlignHCenter);
        }
    }
    w.gap(6);
    w.rule();

    // A label column of 90 points; a long value wraps inside its own part.
    const auto meta = [&](const QString &label, const QString &value) {
        // The fixed label width is what lines the values up, since every row is a table of its
        // own; the 0 gives the value the rest of the column.
        w.cells({-90, 0}, {{label, 11}, {value, 11, true}});
    };
    meta(QStringLiteral("Invoice ID:"), QLatin1Char('#') + bill.invoice_id);
    if (const auto returned = in.figures._returnedInvoiceRow()) {
        meta(returned->first, returned->second);
    }
    meta(QStringLiteral("Date:"), pdfDateValue(bill, QStringLiteral(", ")));
    // Follows the same rule as the print head: the name if there is one, the walk-in text when the
    // party id reads as zero, otherwise no row.
    const QString party = BillFigures::jsonText(bill.party_name);
    if (!party.isEmpty()) {
        meta(QStringLiteral("Party Name:"), party);
    } else if (rules::lenientWhole(bill.party_id) == 0) {
        meta(QStringLiteral("Party Name:"), QStringLiteral("Walk In Customer"));
    }
    const QString phone = BillFigures::jsonText(bill.contact_number);
    if (!phone.isEmpty()) {
        meta(QStringLiteral("Party Phone:"), phone);
    }
    const QString address = BillFigures::jsonText(bill.address);
    if (!address.isEmpty()) {
        meta(QStringLiteral("Party Address:"), address);
    }
    const QString partyGst = BillFigures::jsonText(bill.gst_number);
    if (in.gstOn && !partyGst.isEmpty()) {
        meta(QStringLiteral("Party GST:"), partyGst);
    }
    if (bill.extra_data && !pdfText(bill.extra_data->table_name).isEmpty()) {
        meta(QStringLiteral("Dine In:"), *bill.extra_data->table_name);
    }
    w.rule();
    w.gap(4);
}

// Needs the bill itself marked as a GST bill besides having rows to show; the shared file's table
// asks for the rows alone.
void pdfPrintGstBreakup(PdfColumnWriter &w, const PdfBillInputs &in) {
    if (in.bill.is_gst != 1 || in.gstRows.isEmpty()) {
        return;
    }
    w.gap(4);
    w.line(QStringLiteral("GST Breakup Details"), 12, true);
    w.gap(4);
    // One row for the header and one for the total. Three rates give 5 rows: the header at 0, the
    // rates at 1 to 3 and the total at rows - 1 = 4.
    const int rows = int(in.gstRows.size()) + 2;
    const auto right = [](const Decimal &x) {
        return PdfCell{BillFigures::_fmt(x), 10, false, Qt::AlignRight};
    };
    const PdfCell total{QStringLiteral("Total"), 10, false, Qt::AlignHCenter};
    // The total row comes ready from the bill's sums and is not added up from the rows printed
    // above it.
    const Decimal &taxable = in.sums.gstTotal.taxableAmount;
    const Decimal &cgst = in.sums.gstTotal.cgst;
    const Decimal &sgst = in.sums.gstTotal.sgst;
    const Decimal &igst = in.sums.gstTotal.igst;
    const Decimal &sum = in.sums.gstTotal.totalAmount;
    QTextTable *t = nullptr;
    // Across states one IGST column replaces CGST and SGST, so there are four columns instead of
    // five and Total moves from column 4 to column 3. A change to the shared columns has to be
    // made in both branches.
    if (in.igst) {
        t = w.table(rows, {-30, 3, 3, 3}, true);
        w.cell(t, 0, 0, {QStringLiteral("SR."), 10, false, Qt::AlignHCenter});
        w.cell(t, 0, 1, {QStringLiteral("Taxable"), 10, false, Qt::AlignRight});
        w.cell(t, 0, 2, {QStringLiteral("IGST"), 10, false, Qt::AlignRight});
        w.cell(t, 0, 3,
               {QStringLiteral("Total") + QChar::LineSeparator + QStringLiteral("Amount"), 10,
                false, Qt::AlignRight});
        for (int i = 0; i < in.gstRows.size(); ++i) {
            const GstBreakdownRow &row = in.gstRows[i];
            w.cell(t, i + 1, 0, {QString::number(i + 1), 10, false, Qt::AlignHCenter});
            w.cell(t, i + 1, 1, right(row.taxableAmount));
            w.cell(t, i + 1, 2, right(row.igst));
            w.cell(t, i + 1, 3, right(row.totalAmount));
        }
        w.cell(t, rows - 1, 0, total);
        w.cell(t, rows - 1, 1, right(taxable));
        w.cell(t, rows - 1, 2, right(igst));
        w.cell(t, rows - 1, 3, right(sum));
    } else {
        t = w.table(rows, {-30, 3, 2, 2, 3}, true);
        w.cell(t, 0, 0, {QStringLiteral("SR."), 10, false, Qt::AlignHCenter});
        w.cell(t, 0, 1, {QStringLiteral("Taxable"), 10, false, Qt::AlignRight});
        w.cell(t, 0, 2, {QStringLiteral("CGST"), 10, false, Qt::AlignRight});
        w.cell(t, 0, 3, {QStringLiteral("SGST"), 10, false, Qt::AlignRight});
        w.cell(t, 0, 4,
               {QStringLiteral("Total") + QChar::LineSeparator + QStringLiteral("Amount"), 10,
                false, Qt::AlignRight});
        for (int i = 0; i < in.gstRows.size(); ++i) {
            const GstBreakdownRow &row = in.gstRows[i];
            w.cell(t, i + 1, 0, {QString::number(i + 1), 10, false, Qt::AlignHCenter});
            w.cell(t, i + 1, 1, right(row.taxableAmount));
            w.cell(t, i + 1, 2, right(row.cgst));
            w.cell(t, i + 1, 3, right(row.sgst));
            w.cell(t, i + 1, 4, right(row.totalAmount));
        }
        w.cell(t, rows - 1, 0, total);
        w.cell(t, rows - 1, 1, right(taxable));
        w.cell(t, rows - 1, 2, right(cgst));
        w.cell(t, rows - 1, 3, right(sgst));
        w.cell(t, rows - 1, 4, right(sum));
    }
    w.shade(t, 0);
    w.shade(t, rows - 1);
    w.rule();
}

// Here the rate and its taxable amount share the first cell, one above the other, where the print
// page has a serial number and a separate column.
void pdfShareGstBreakdown(PdfColumnWriter &w, const PdfBillInputs &in) {
    if (in.gstRows.isEmpty()) {
        return;
    }
    w.gap(4);
    const int rows = int(in.gstRows.size()) + 2;
    const auto right = [](const Decimal &x, bool bold = false) {
        return PdfCell{BillFigures::_fmt(x), 10, bold, Qt::AlignRight};
    };
    // Widths and headings must have the same length, three across states and four inside one, as
    // the headings are written by index into a table with that many columns.
    QList<qreal> widths = in.igst ? QList<qreal>{3, 2, 2} : QList<qreal>{3, 2, 2, 2};
    QTextTable *t = w.table(rows, widths, true);
    QStringList heads = in.igst
                            ? QStringList{QStringLiteral("Taxable"), QStringLiteral("IGST"),
                                          QStringLiteral("Total")}
                            : QStringList{QStringLiteral("GST Breakdown"), QStringLiteral("CGST"),
                                          QStringLiteral("SGST"), QStringLiteral("Total")};
    for (int c = 0; c < heads.size(); ++c) {
        w.cell(t, 0, c, {heads[c], 10, false, c == 0 ? Qt::AlignLeft : Qt::AlignRight});
    }
    // The shared file adds up its own totals from the rows. All four sums run in both modes, and
    // the tax split that does not apply is simply not printed.
    Decimal cgst;
    Decimal sgst;
    Decimal igst;
    Decimal sum;
    for (int i = 0; i < in.gstRows.size(); ++i) {
        const GstBreakdownRow &row = in.gstRows[i];
        w.cell(t, i + 1, 0,
               {QStringLiteral("GST ") + BillFigures::_fmt(row.pct) + QLatin1Char('%') +
                QChar::LineSeparator + pdfMoney(row.taxableAmount)});
        // A running column index lets both modes share the Total cell: it ends at 2 after IGST and
        // at 3 after CGST and SGST. The total row below counts the same way.
        int c = 1;
        if (in.igst) {
            w.cell(t, i + 1, c++, right(row.igst));
        } else {
            w.cell(t, i + 1, c++, right(row.cgst));
            w.cell(t, i + 1, c++, right(row.sgst));
        }
        w.cell(t, i + 1, c, right(row.totalAmount));
        cgst += row.cgst;
        sgst += row.sgst;
        igst += row.igst;
        sum += row.totalAmount;
    }
    w.cell(t, rows - 1, 0, {QStringLiteral("Total"), 10, true});
    int c = 1;
    if (in.igst) {
        w.cell(t, rows - 1, c++, right(igst, true));
    } else {
        w.cell(t, rows - 1, c++, right(cgst, true));
        w.cell(t, rows - 1, c++, right(sgst, true));
    }
    w.cell(t, rows - 1, c, right(sum, true));
    w.shade(t, 0);
    w.shade(t, rows - 1);
    w.gap(4);
}

// The extra charges of the print page: each line at the charge's own rate, the Total line
// by the bill figures' rate.
void pdfPrintExtraCharges(PdfColumnWriter &w, const PdfBillInputs &in) {
    // The bill's own list decides whether the section appears, while the lines come from the
    // worked-out charges in in.sums.
    const QList<ExtraCharge> &charges = in.bill.extra_charges;
    if (charges.isEmpty()) {
        return;
    }
    w.gap(4);
    w.line(QStringLiteral("Extra Charges:"), 11, true);
    w.gap(3);
    // The number columns take 55 + 55 + 60 = 170 points and the name gets the rest. Heading, lines
    // and total are separate tables, so they must all be given this list to line up.
    const QList<qreal> widths{0, -55, -55, -60};
    const auto head = [](const QString &text, Qt::Alignment align = Qt::AlignRight) {
        return PdfCell{text, 9, true, align};
    };
    w.cells(widths, {head(QStringLiteral("Charge"), Qt::AlignLeft), head(QStringLiteral("Amt")),
                     head(QStringLiteral("GST")), head(QStringLiteral("Total"))});
    for (const ChargeFigures &charge : in.sums.charges) {
        const Decimal &p = charge.pct;
        const Decimal &a = charge.amount;
        const Decimal &tax = charge.tax;
        QString name = charge.name;
        // Decimal() is zero: a charge without a rate prints its bare name, and further down a dash
        // instead of a tax amount.
        if (p > Decimal()) {
            name += QStringLiteral(" (GST ") + BillFigures::_fmt(p) + QStringLiteral("%)");
        }
        w.cells(widths,
                {{name, 9},
                 {kPdfRupee + QLatin1Char(' ') + BillFigures::_fmt(a), 9, false, Qt::AlignRight},
                 {p > Decimal() ? kPdfRupee + QLatin1Char(' ') + BillFigures::_fmt(tax)
                                : QStringLiteral("-"),
                  9, false, Qt::AlignRight, kPdfGrey},
                 {kPdfRupee + QLatin1Char(' ') + BillFigures::_fmt(charge.total), 9, true,
                  Qt::AlignRight}});
    }
    w.rule();
    const auto total = [](const Decimal &x) {
        return PdfCell{kPdfRupee + QLatin1Char(' ') + BillFigures::_fmt(x), 9, true,
                       Qt::AlignRight};
    };
    const ChargeFigures &sum = in.sums.chargesTotal;
    w.cells(widths, {head(QStringLiteral("Total"), Qt::AlignLeft), total(sum.amount),
                     total(sum.tax), total(sum.total)});
    w.rule();
    w.gap(4);
}

void pdfShareExtraCharges(PdfColumnWriter &w, const PdfBillInputs &in) {
    const QList<ExtraCharge> &charges = in.bill.extra_charges;
    if (charges.isEmpty()) {
        return;
    }
    w.rule();
    w.gap(4);
    w.line(QStringLiteral("Extra Charges:"), 11, true);
    w.gap(4);
    // The split into CGST and SGST needs a fifth column, which takes the fixed part from 170 to
    // 215 points and narrows the name. The heading, the lines and the total must then all have
    // five cells.
    const QList<qreal> widths =
        in.igst ? QList<qreal>{0, -55, -55, -60} : QList<qreal>{0, -55, -50, -50, -60};
    QList<PdfCell> head{{QStringLiteral("Charge"), 9, true}};
    // The chosen list is a temporary that the range loop keeps alive until it ends.
    for (const QString &text :
         in.igst
             ? QStringList{QStringLiteral("Amt"), QStringLiteral("IGST"), QStringLiteral("Total")}
             : QStringList{QStringLiteral("Amt"), QStringLiteral("CGST"), QStringLiteral("SGST"),
                           QStringLiteral("Total")}) {
        head.append({text, 9, true, Qt::AlignRight});
    }
    w.cells(widths, head);
    w.rule();
    const auto money = [](const Decimal &x, bool bold = false, const QColor &color = Qt::black) {
        return PdfCell{pdfMoney(x), 9, bold, Qt::AlignRight, color};
    };
    for (const ChargeFigures &charge : in.sums.charges) {
        const Decimal &a = charge.amount;
        const Decimal &p = charge.pct;
        const Decimal &tax = charge.tax;
        QString name = charge.name;
        // The rate goes on a second line of the name's cell, because the name column is the one
        // that gives way to the number columns.
        if (p > Decimal()) {
            name += QChar::LineSeparator + QStringLiteral("(GST ") + BillFigures::_fmt(p) +
                    QStringLiteral("%)");
        }
        // Starts with the name and amount, then gets one or two tax cells and the total, so it
        // ends at four or five cells to match the widths.
        QList<PdfCell> line{{name, 9}, money(a)};
        const PdfCell none{QStringLiteral("-"), 9, false, Qt::AlignRight, kPdfGrey};
        if (in.igst) {
            line.append(p > Decimal() ? money(tax, false, kPdfGrey) : none);
        } else {
            line.append(p > Decimal() ? money(charge.cgst, false, kPdfGrey) : none);
            line.append(p > Decimal() ? money(charge.sgst, false, kPdfGrey) : none);
        }
        line.append(money(charge.total, true));
        w.cells(widths, line);
    }
    const ChargeFigures &sum = in.sums.chargesTotal;
    // Built in the same order as the lines above; the tax here is shown without the dash, even
    // when it is zero.
    QList<PdfCell> total{{QStringLiteral("Total"), 9, true}, money(sum.amount, true)};
    if (in.igst) {
        total.append(money(sum.tax, true));
    } else {
        total.append(money(sum.cgst, true));
        total.append(money(sum.sgst, true));
    }
    total.append(money(sum.total, true));
    w.cells(widths, total);
    w.gap(4);
}

// The shared file has the amount in the value column, so its label names only the kind of
// discount. The print page leaves that column empty and puts the amount into the label. Any type
// other than "flat", compared without regard to case or outer spaces, is labelled as a percentage.
QString pdfDiscountLabel(const Bill &bill, bool share, const Decimal &discountAmt) {
    const Decimal v = BillFigures::readNumber(bill.discount_value);
    const bool flat =
        BillFigures::jsonText(bill.discount_type).trimmed().toLower() == QStringLiteral("flat");
    if (share) {
        return flat ? QStringLiteral("Discount (Flat)")
                    : QStringLiteral("Discount (") + BillFigures::_fmt(v) + QStringLiteral("%)");
    }
    if (flat) {
        return QStringLiteral("Discount (Flat) -") + pdfMoney(discountAmt);
    }
    return QStringLiteral("Discount (") + BillFigures::_fmt(v) + QStringLiteral("%) -") +
           pdfMoney(discountAmt);
}

void pdfPrintTotals(PdfColumnWriter &w, const PdfBillInputs &in) {
    const Bill &bill = in.bill;
    // The charges come before the Gross Total, which adds them in.
    pdfPrintExtraCharges(w, in);
    // Gross Total is shown only beside a discount. The discount row has an empty value because its
    // label already ends with the amount.
    if (in.sums.hasDiscount) {
        pdfTotalRow(w, QStringLiteral("Gross Total"), pdfMoney(in.sums.grossTotal));
        pdfTotalRow(w, pdfDiscountLabel(bill, false, in.sums.discount), QString());
    }
    // A bill that needed no rounding gets no row and no rule. The direction stands in the label
    // here, so the value is the plain amount.
    if (!in.sums.roundOff.isZero()) {
        pdfTotalRow(w, QStringLiteral("Round Off (") + in.sums.roundOffType() + QLatin1Char(')'),
                    pdfMoney(in.sums.roundOffAmount()));
        w.rule();
    }
    pdfTotalRow(w, QStringLiteral("NET TOTAL"), kPdfRupee + BillFigures::_fmt(in.sums.netTotal),
                false, 14);
    w.rule();
    // A balance of zero or below prints nothing, so a settled bill has no such row even with the
    // setting on.
    const Decimal balance = BillFigures::readNumber(bill.balance_due_amount);
    if (balance > Decimal() && in.figures._showDueAmount()) {
        pdfTotalRow(w, QStringLiteral("Balance Due"), pdfMoney(balance), false, 12);
    }
}

void pdfShareTotals(PdfColumnWriter &w, const PdfBillInputs &in,
                    const BillPdfDocument::Images &images) {
    const Bill &bill = in.bill;
    pdfShareExtraCharges(w, in);
    // The rule belongs to the discount block and sets it apart from the charges above; without a
    // discount it is left out too.
    if (in.sums.hasDiscount) {
        w.rule();
        pdfTotalRow(w, QStringLiteral("Gross Total"), pdfMoney(in.sums.grossTotal));
        pdfTotalRow(w, pdfDiscountLabel(bill, true, in.sums.discount),
                    QLatin1Char('-') + pdfMoney(in.sums.discount));
    }
    if (!in.sums.roundOff.isZero()) {
        // The type carries the direction.
        pdfTotalRow(w, QStringLiteral("Round Off"),
                    in.sums.roundOffType() + pdfMoney(in.sums.roundOffAmount()));
    }
    w.rule();
    pdfTotalRow(w, QStringLiteral("NET TOTAL"), kPdfRupee + BillFigures::_fmt(in.sums.netTotal),
                true, 14);
    w.rule();
    // The caption goes with the picture, so a bill without a QR code has no line asking for a
    // scan. In the 90-point box a 300 x 300 picture is scaled by 0.3.
    if (images.qr && !images.qr->isNull()) {
        w.gap(6);
        w.image(QStringLiteral("bill-upi-qr"), *images.qr, 90);
        w.line(QStringLiteral("Scan & Pay (UPI)"), 9, false, Qt::AlignHCenter, kPdfGrey);
        w.gap(6);
    }
    const Decimal balance = BillFigures::readNumber(bill.balance_due_amount);
    if (in.figures._showDueAmount() && balance > Decimal()) {
        pdfTotalRow(w, QStringLiteral("Balance Due"), pdfMoney(balance), true, 12);
    }
}

// Closes both layouts. The share flag changes the sizes, underlines the terms heading and adds the
// line on keeping the bill, with a rule below it.
void pdfFooter(PdfColumnWriter &w, const PdfBillInputs &in, bool share) {
    const QString note = pdfText(in.bill.note);
    if (!note.isEmpty()) {
        w.gap(6);
        w.line(QStringLiteral("Note: ") + note, 11, true);
    }
    // Whichever comes next takes this gap, the terms heading or the thank-you line.
    w.gap(8);
    if (!in.terms.isEmpty()) {
        w.line(QStringLiteral("Terms & Conditions"), share ? 12 : 11, true, Qt::AlignHCenter,
               Qt::black, share);
        w.gap(4);
        for (const QString &term : in.terms) {
            w.line(term, share ? 10 : 9);
        }
        w.gap(8);
    }
    w.line(QStringLiteral("*** Thank You For Visiting! ***"), 12, true, Qt::AlignHCenter);
    if (share) {
        w.line(QStringLiteral("Please keep this for your records."), 10, false, Qt::AlignHCenter);
        w.gap(8);
        w.rule();
        w.gap(4);
    }
    w.line(QStringLiteral("Powered by Tandiro"), 10, false, Qt::AlignHCenter, kPdfGrey);
}

}  // namespace

// Lengths of the text layout (margins, paddings, borders, picture sizes) are pixels of
// the default screen resolution, which the layout scales to the device.
qreal BillPdfDocument::layoutDpi() {
    // A program running on a plain QCoreApplication has no screens to ask, hence the cast before
    // the call; 100 is used there and when no primary screen is present.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr) {
        if (const QScreen *screen = QGuiApplication::primaryScreen()) {
            return qRound(screen->logicalDotsPerInchY());
        }
    }
    return 100;
}

// Returns a copy whose switches were answered now, on the calling thread, so using the copy does
// not run the original callback. An empty callback stays empty. A switch that the layout comes to
// read must be added to the list, or the copy answers it with the default passed in the question.
BillViewSettings BillPdfDocument::workerSettings(const BillViewSettings &settings) {
    BillViewSettings frozen = settings;
    if (!settings.isPermissionIdOn) {
        return frozen;
    }
    QHash<qint64, bool> on;
    for (const auto &[id, fallback] : {std::pair{BillFigures::kSwitchTerms, false},
                                       std::pair{BillFigures::kSwitchGstDetails, false},
                                       std::pair{BillFigures::kSwitchDueAmount, false},
                                       std::pair{BillFigures::kSwitchUpiQr, true}}) {
        on.insert(id, settings.isPermissionIdOn(id, fallback));
    }
    // The table is captured by value and so lives as long as the copy. The default passed here
    // counts only for ids outside the table; the four listed ones keep the answer they got with
    // their own fallback.
    frozen.isPermissionIdOn = [on](qint64 id, bool defaultValue) {
        return on.value(id, defaultValue);
    };
    return frozen;
}

std::optional<BillPdfDocument::Faces> BillPdfDocument::loadFaces() {
    const QString devanagariName = QStringLiteral("Noto Sans Devanagari");
    const QString devanagari = AppFonts::family(devanagariName);
    // Getting back a name other than the one asked for counts as the font being missing, and the
    // caller gets no faces at all. Roboto is not tested this way.
    if (devanagari != devanagariName) {
        return std::nullopt;
    }
    QFont regular;
    // The order sets the fallback: Latin text and digits come from the first family, and
    // characters it lacks, such as Devanagari, from the second.
    regular.setFamilies({AppFonts::family(QStringLiteral("Roboto")), devanagari});
    regular.setWeight(QFont::Normal);
    // Without hinting, glyph widths are not fitted to a pixel grid, so line breaks depend less on
    // the resolution.
    regular.setHintingPreference(QFont::PreferNoHinting);
    QFont bold = regular;
    bold.setWeight(QFont::Bold);
    return Faces{regular, bold};
}

// The comparison is exact: "A5" gives A5, while an empty value, "a5" or another size gives A4.
QPageSize BillPdfDocument::printPageSize(const QString &savedPageSize) {
    return QPageSize(savedPageSize == QStringLiteral("A5") ? QPageSize::A5 : QPageSize::A4);
}

// With nothing saved this is empty, which printPageSize() turns into A4.
QString BillPdfDocument::savedPageSize() {
    return PrefStore::getString(QStringLiteral("saved_page_size")).value_or(QString());
}

QPageLayout BillPdfDocument::pageLayout(const QPageSize &size) {
    return QPageLayout(size, QPageLayout::Portrait,
                       QMarginsF(kMarginPoints, kMarginPoints, kMarginPoints, kMarginPoints),
                       QPageLayout::Point);
}

std::unique_ptr<QTextDocument> BillPdfDocument::build(Layout layout, const BillFigures &figures,
                                                      const Faces &faces, const Images &images,
                                                      QPagedPaintDevice *device, qreal dpi) {
    auto document = std::make_unique<QTextDocument>();
    // Set before the page size and the text, so the layout measures fonts at the device's
    // resolution. The layout keeps the pointer, so the device has to stay alive while the document
    // is laid out or drawn.
    document->documentLayout()->setPaintDevice(device);
    // Qt's own document margin would come on top of the page margins that the device already has.
    document->setDocumentMargin(0);
    QFont base = faces.regular;
    base.setPointSizeF(10);
    document->setDefaultFont(base);
    // The page is the device's paint rectangle: its margins are the page's.
    document->setPageSize(QSizeF(device->width(), device->height()));
    const Bill *bill = figures.bill();
    // Without a bill the caller gets an empty document rather than a null pointer, and paint()
    // then puts out one blank page.
    if (!bill) {
        return document;
    }
    const QList<BillItem> &items = bill->bill_items;
    const bool igst = BillFigures::_isIgst(bill);
    auto [legal, terms] = figures._getSettingsTermsAndLegal();
    BillSums sums = figures._sums();
    // Copied out here because sums is moved into the inputs just below.
    QList<GstBreakdownRow> gstRows = figures._gstOff() ? sums.gstRows : QList<GstBreakdownRow>();
    const PdfBillInputs in{*bill,
                           figures,
                           figures._gstOff(),
                           igst,
                           std::move(sums),
                           std::move(gstRows),
                           std::move(legal),
                           std::move(terms)};

    // One edit for the whole bill: the layout then runs once at its end, not again over the
    // whole document after every cell written.
    document->setUndoRedoEnabled(false);
    QTextCursor edit(document.get());
    // The edit block belongs to the document, so it also covers the writer's own cursors. It has
    // to be closed before the page count is read, so no early return may come between here and
    // endEditBlock().
    edit.beginEditBlock();
    // A dpi of zero or less is replaced by the screen's, read here through QGuiApplication; a
    // caller working off the GUI thread should pass a value it took beforehand.
    PdfColumnWriter w(*document, faces, (dpi > 0 ? dpi : layoutDpi()) / 72.0);
    const bool share = layout == Layout::ShareFile;
    if (share) {
        pdfShareHead(w, in, images);
    } else {
        pdfPrintHead(w, in);
    }
    pdfItemTable(w, in, share);
    // On the print page the rule takes this gap, in the shared file the subtotal row does.
    w.gap(6);
    if (!share) {
        w.rule();
    }
    pdfSubtotalRow(w, BillFigures::_fmtQty(BillFigures::_totalQty(items)),
                   kPdfRupee + figures._subtotalText(bill));
    if (share) {
        pdfShareGstBreakdown(w, in);
        pdfShareTotals(w, in, images);
    } else {
        w.rule();
        pdfPrintGstBreakup(w, in);
        pdfPrintTotals(w, in);
    }
    pdfFooter(w, in, share);
    edit.endEditBlock();
    return document;
}

bool BillPdfDocument::paint(QTextDocument &document, QPagedPaintDevice *device) {
    // Each page of the laid-out document on a page of its own.
    QPainter painter;
    // begin() also opens the first page, so newPage() is called from the second one on. An early
    // return below leaves it to the painter's destructor to end the painting.
    if (!painter.begin(device)) {
        return false;
    }
    const QSizeF page = document.pageSize();
    const int pages = document.pageCount();
    for (int i = 0; i < pages; ++i) {
        if (i > 0 && !device->newPage()) {
            return false;
        }
        painter.save();
        // Moves page i of the tall document up to the device's origin: with pages 3000 high, the
        // third has i = 2 and is shifted by 6000. The save and restore around it keep the shifts
        // from adding up.
        painter.translate(0, -i * page.height());
        const QRectF view(0, i * page.height(), page.width(), page.height());
        QAbstractTextDocumentLayout::PaintContext context;
        // The context's clip tells the layout which part to draw, and the painter's clip below
        // cuts off what reaches over the page edge. Both are in document coordinates, so they rely
        // on the translation made before.
        context.clip = view;
        context.palette.setColor(QPalette::Text, Qt::black);
        // Rules take this colour.
        context.palette.setColor(QPalette::WindowText, Qt::black);
        painter.setClipRect(view);
        document.documentLayout()->draw(&painter, context);
        painter.restore();
    }
    // Ending the painter completes the output, so its result is part of whether the painting
    // succeeded.
    return painter.end();
}

// Gives an empty array when the page layout is refused or the painting fails, so callers have to
// check for one before using the bytes.
QByteArray BillPdfDocument::pdfBytes(Layout layout, const BillFigures &figures, const Faces &faces,
                                     const Images &images, const QPageSize &size,
                                     const QString &title, qreal dpi) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        // Comes before the document is built, because build() takes the page size in device
        // pixels: an A4 page 8.27 inches wide is about 2480 of them at 300 dpi, margins included.
        writer.setResolution(300);
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("Tandiro"));
        if (!writer.setPageLayout(pageLayout(size))) {
            return {};
        }
        // Declared after the writer and therefore destroyed before it, as the layout still points
        // at the writer as its paint device.
        const std::unique_ptr<QTextDocument> document =
            build(layout, figures, faces, images, &writer, dpi);
        if (!paint(*document, &writer)) {
            return {};
        }
    }
    // Read after the inner block has closed, when the writer is gone and has nothing left to put
    // into the buffer.
    return buffer.data();
}
