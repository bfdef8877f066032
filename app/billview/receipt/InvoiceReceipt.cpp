/*
 * Turns a saved bill into the bytes of a paper receipt. _buildInvoiceBytes settles whether a logo
 * is wanted and gets it, then buildWithLogo writes the receipt from top to bottom in one
 * synchronous pass. ReceiptWriter holds the builder for that pass and chooses font and column
 * widths by paper. Its rows, the static picture helpers and the direct builder calls append to
 * that same builder, so the order of calls is the order on paper. The figures come from
 * BillFigures; the code here decides which blocks appear and how they are laid out.
 */
#include "billview/receipt/InvoiceReceipt.h"

#include <QCoreApplication>
#include <QFont>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QRegularExpression>
#include <QTextLayout>

#include <cmath>

#include "billview/figures/LineGroups.h"
#include "billview/figures/UpiQr.h"
#include "billview/receipt/ReceiptHeader.h"
#include "core/gateway/Urls.h"
#include "core/preferences/PrefStore.h"
#include "engine/LogCategory.h"
#include "models/rules/Converters.h"
#include "models/rules/Json.h"

TANDIRO_LOGGING_CATEGORY(lcReceipt, "tandiro.billview.receipt")

namespace {

using Align = EscPosBuilder::Align;
using Column = EscPosBuilder::Column;
using Font = EscPosBuilder::Font;
using Style = EscPosBuilder::Style;

// Picture sizes per paper: width, text size, vertical margin.
struct ReceiptPictureSize {
    int width;
    int size;
    // Added once above and once below the text. The side margins are not set here:
    // _renderTextAsImage keeps a fixed 10 pixels on each side.
    int margin;
};

// 58 mm pictures are as wide as the 384-dot head.
ReceiptPictureSize receiptHeaderPicture(bool is80) {
    return is80 ? ReceiptPictureSize{560, 24, 3} : ReceiptPictureSize{384, 20, 3};
}

// Same widths as the header pictures with type two pixels smaller. These are the sizes
// _textImageBytes uses for body lines.
ReceiptPictureSize receiptTextPicture(bool is80) {
    return is80 ? ReceiptPictureSize{560, 22, 2} : ReceiptPictureSize{384, 18, 2};
}

// The second conversion is there because scaledToWidth does not promise to keep the grey format.
// The height follows the width: a 300 x 200 picture brought to 150 becomes 150 x 100.
QImage receiptScaledGrey(const QImage &picture, int width, Qt::TransformationMode mode) {
    return picture.convertToFormat(QImage::Format_Grayscale8)
        .scaledToWidth(width, mode)
        .convertToFormat(QImage::Format_Grayscale8);
}

// The receipt being written: the builder and the paper's layouts.
class ReceiptWriter {
public:
    // Builder, font and column layouts all follow this one flag, which does not change afterwards,
    // so a receipt cannot mix the layouts of two papers.
    explicit ReceiptWriter(bool is80)
        : m_is80(is80),
          m_builder(is80 ? EscPosBuilder::Paper::Mm80 : EscPosBuilder::Paper::Mm58),
          m_rowFont(is80 ? Font::A : Font::B) {}

    EscPosBuilder &builder() { return m_builder; }
    bool is80() const { return m_is80; }
    Font rowFont() const { return m_rowFont; }

    // The picture is tried first even for plain ASCII, unlike in line(). Characters are only the
    // fallback, for instance when there is no GUI application to draw with.
    void printCentered(const QString &text) {
        const ReceiptPictureSize s = receiptHeaderPicture(m_is80);
        if (auto picture = InvoiceReceipt::_renderTextAsImage(text, s.width, Qt::AlignHCenter,
                                                              s.size, s.margin)) {
            m_builder.rasterImage(*picture);
            return;
        }
        line(text, Align::Center);
    }

    // A plain line in the row font; a picture when Latin-1 cannot hold it.
    void line(const QString &text, Align align, bool bold = false) {
        // The order of the two tests matters: a picture is drawn only for text that does not fit,
        // and if drawing fails the text still goes out as characters below. Alignment and bold do
        // not reach the picture, which is left-aligned in normal weight.
        if (!EscPosBuilder::isLatin1(text) &&
            InvoiceReceipt::_textImageBytes(m_builder, text, m_is80)) {
            return;
        }
        m_builder.text(text, Style{align, bold, m_rowFont});
    }

    // A row, or one picture line of its texts when Latin-1 cannot hold one of them.
    void row(const QList<Column> &columns) {
        // One unfit column is enough to turn the whole row into a picture. The column widths and
        // alignments are then dropped: the non-empty texts are joined by single spaces and drawn
        // flush left. Callers that want to keep their figures in columns draw the long text
        // themselves first and pass an empty column, as buildWithLogo does with item names.
        for (const Column &column : columns) {
            if (!EscPosBuilder::isLatin1(column.text)) {
                QStringList texts;
                for (const Column &c : columns) {
                    if (!c.text.isEmpty()) {
                        texts << c.text;
                    }
                }
                InvoiceReceipt::_textImageBytes(m_builder, texts.join(QLatin1Char(' ')), m_is80);
                return;
            }
        }
        m_builder.row(columns, m_rowFont);
    }

    void printRow(const QString &label, const QString &value) {
        // Any code above 127 is enough here, before row() applies its own isLatin1 test. A value
        // with é (233) therefore becomes one picture of label and value, and the 5 to 7 split is
        // used for ASCII pairs only.
        if (InvoiceReceipt::_hasNonLatin(label) || InvoiceReceipt::_hasNonLatin(value)) {
            InvoiceReceipt::_textImageBytes(m_builder, label + QLatin1Char(' ') + value, m_is80);
            return;
        }
        row({{label, 5, Align::Left}, {value, 7, Align::Right}});
    }

    void totalRow(const QString &label, const QString &amount, bool bold = false) {
        row({{label, 7, Align::Left, bold}, {amount, 5, Align::Right, bold}});
    }

    // Item table layouts: name, quantity, price, amount.
    QList<Column> itemColumns(const QString &name, const QString &qty, const QString &price,
                              const QString &amount) const {
        // Widths are shares of a line of 12: 5+2+3+2 on wide paper, 4+2+3+3 on narrow paper, where
        // the amount takes one share from the name. Every row layout in this class adds up to 12,
        // so widening one column means narrowing another.
        if (m_is80) {
            return {{name, 5, Align::Left},
                    {qty, 2, Align::Left},
                    {price, 3, Align::Right},
                    {amount, 2, Align::Right}};
        }
        return {{name, 4, Align::Left},
                {qty, 2, Align::Right},
                {price, 3, Align::Right},
                {amount, 3, Align::Right}};
    }

    QList<Column> batchColumns(const QString &qty, const QString &price,
                               const QString &amount) const {
        // The widths repeat those of itemColumns with an empty first column, so the batch figures
        // stand under the item's own columns. Change both together.
        if (m_is80) {
            return {{QString(), 5, Align::Left},
                    {qty, 2, Align::Left},
                    {price, 3, Align::Right},
                    {amount, 2, Align::Right}};
        }
        return {{QString(), 4, Align::Left},
                {qty, 2, Align::Left},
                {price, 3, Align::Right},
                {amount, 3, Align::Right}};
    }

    QList<Column> subtotalColumns(const QString &label, const QString &qty,
                                  const QString &amount) const {
        // The last column covers the item table's price and amount together, 3+2=5 on wide paper
        // and 3+3=6 on narrow, so the subtotal ends at the same right edge as the amounts above
        // it.
        if (m_is80) {
            return {{label, 5, Align::Left}, {qty, 2, Align::Left}, {amount, 5, Align::Right}};
        }
        return {{label, 4, Align::Left}, {qty, 2, Align::Left}, {amount, 6, Align::Right}};
    }

    void gstHalves(const QString &left, const QString &right) {
        row({{left, 6, Align::Left}, {right, 6, Align::Right}});
    }

    void gstFull(const QString &text, Align align, bool bold = false) {
        row({{text, 12, align, bold}});
    }

private:
    bool m_is80;
    EscPosBuilder m_builder;
    Font m_rowFont;
};

}  // namespace

bool InvoiceReceipt::isThreeInch(const QString &savedPaperSize) {
    // The width is the first number of the text: inches below 10, millimetres above.
    // Paper narrower than about 65 mm (2 inch, 2.25 inch, 58 mm) takes the narrow layout;
    // 72 mm and wider take the 80 mm one.
    static const QRegularExpression number(QStringLiteral("(\\d+(?:\\.\\d+)?)"));
    // Only the number counts, not the unit word. "3 inch" gives 3, which is below 10, so 3 x 25.4
    // = 76.2 mm and the wide layout. "2.25 inch" gives 57.15 and "58 mm" stays 58, both narrow.
    const QRegularExpressionMatch match = number.match(savedPaperSize);
    // A text without any digit takes the wide layout.
    if (!match.hasMatch()) {
        return true;
    }
    const double value = match.captured(1).toDouble();
    const double millimetres = value < 10 ? value * 25.4 : value;
    return millimetres >= 65;
}

QString InvoiceReceipt::savedPaperSize() {
    // The fallback reads as 76.2 mm in isThreeInch, so an unset preference leads to the wide
    // layout.
    return PrefStore::getString(QStringLiteral("saved_paper_size"))
        .value_or(QStringLiteral("3 inch"));
}

bool InvoiceReceipt::_hasNonLatin(const QString &text) {
    for (const QChar c : text) {
        // The test runs on UTF-16 units. Both halves of a surrogate pair lie above 127, so an
        // emoji counts as well. An empty text gives false.
        if (c.unicode() > 127) {
            return true;
        }
    }
    return false;
}

std::optional<QImage> InvoiceReceipt::_renderTextAsImage(const QString &text, int width,
                                                         Qt::Alignment alignment, int size,
                                                         int margin) {
    // Cleaning comes before the blank test, so a text that cleanText reduces to nothing gives no
    // picture instead of an empty white strip.
    const QString clean = EscPosBuilder::cleanText(text).trimmed();
    if (clean.isEmpty()) {
        return std::nullopt;
    }
    // Qt cannot look up fonts with a bare QCoreApplication and would end the process. Returning
    // none leaves the choice to the caller; line() then writes characters.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()) == nullptr) {
        qCDebug(lcReceipt) << "Render Text Error: "
                           << "no font system without a GUI application";
        return std::nullopt;
    }
    QFont font;
    font.setFamilies({QStringLiteral("Noto Sans Devanagari"), QStringLiteral("Roboto")});
    font.setPixelSize(size);
    font.setWeight(QFont::Normal);
    // The line step depends on the text size, not on the font's metrics: size 20 gives 22 pixels.
    // The 20 taken off the width pairs with the x offset of 10 in draw() below, so a 384 wide
    // picture has 364 for text. Change the two together.
    const qreal lineHeight = 1.1 * size;
    const qreal lineWidth = width - 20;

    QTextLayout layout(clean, font);
    QTextOption option(alignment);
    // Lines break between words where possible. A single word wider than the line is broken
    // inside, so it does not run off the picture.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    qreal y = 0;
    for (QTextLine textLine = layout.createLine(); textLine.isValid();
         textLine = layout.createLine()) {
        textLine.setLineWidth(lineWidth);
        // The glyphs sit in the middle of the taller line box.
        textLine.setPosition(QPointF(0, y + (lineHeight - textLine.height()) / 2));
        y += lineHeight;
    }
    layout.endLayout();

    // Two lines at size 20 with margin 3 give y = 44 and a height of 44 + 6 = 50. Rounding up
    // keeps a fraction of a pixel from cutting the last line.
    const int height = int(std::ceil(y + 2 * margin));
    QImage picture(width, height, QImage::Format_RGB32);
    if (picture.isNull()) {
        qCDebug(lcReceipt) << "Render Text Error: "
                           << "no picture of" << width << "x" << height;
        return std::nullopt;
    }
    picture.fill(Qt::white);
    {
        // The inner block ends the painter before the picture it paints on is converted and
        // returned.
        QPainter painter(&picture);
        painter.setPen(Qt::black);
        layout.draw(&painter, QPointF(10, margin));
    }
    return picture.convertToFormat(QImage::Format_Grayscale8);
}

bool InvoiceReceipt::_textImageBytes(EscPosBuilder &builder, const QString &text, bool is80) {
    const ReceiptPictureSize s = receiptTextPicture(is80);
    const std::optional<QImage> picture =
        _renderTextAsImage(text, s.width, Qt::AlignLeft, s.size, s.margin);
    // On false nothing has been added to the builder, which is what lets line() write the text as
    // characters instead.
    if (!picture) {
        return false;
    }
    builder.rasterImage(*picture);
    return true;
}

void InvoiceReceipt::_safeText(EscPosBuilder &builder, const QString &text, bool is80,
                               const EscPosBuilder::Style &style) {
    // The style applies to ASCII text only. A picture takes its type size from the paper and is
    // left-aligned whatever the style says.
    if (_hasNonLatin(text)) {
        _textImageBytes(builder, text, is80);
        return;
    }
    builder.text(text, style);
}

void InvoiceReceipt::_upiQrBytes(EscPosBuilder &builder, const BillFigures &figures, bool is80) {
    const std::optional<QString> link = figures._billUpiData();
    if (!link) {
        return;
    }
    const std::optional<QByteArray> png = UpiQr::_qrPngBytes(*link);
    // Undecodable bytes give a null image, so the one test below covers both a missing and an
    // unreadable PNG. It comes before the caption is written, so the caption is not printed
    // without its code.
    const QImage code = png ? QImage::fromData(*png, "PNG") : QImage();
    if (code.isNull()) {
        qCDebug(lcReceipt) << "UPI QR print error: "
                           << "no picture of the code";
        return;
    }
    builder.text(QStringLiteral("Scan & Pay (UPI)"),
                 Style{Align::Center, false, is80 ? Font::A : Font::B});
    // Fast scaling copies the nearest pixels and adds no grey between dark and light modules, as
    // smooth scaling would. Scanners need those hard edges.
    builder.columnImage(receiptScaledGrey(code, is80 ? 200 : 150, Qt::FastTransformation));
    builder.feed(1);
}

void InvoiceReceipt::_fetchNetworkImageForPrint(const QString &address,
                                                std::function<void(std::optional<QImage>)> done) {
    // Here done runs before this method returns; in the other case it runs later from the event
    // loop.
    if (address.trimmed().isEmpty()) {
        done(std::nullopt);
        return;
    }
    // The manager serves this one request and has no parent, so the finished handler has to free
    // it. Qt emits finished after errors and timeouts too, so done is also reached when the fetch
    // fails.
    auto *manager = new QNetworkAccessManager();
    QNetworkRequest request{QUrl(address)};
    // This limits silence, not the whole download: 10000 ms without any data aborts the transfer,
    // which then arrives in the handler as an error.
    request.setTransferTimeout(10000);
    QNetworkReply *reply = manager->get(request);
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, manager, done]() {
        std::optional<QImage> picture;
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (reply->error() != QNetworkReply::NoError) {
            qCDebug(lcReceipt) << "Logo fetch error: " << reply->errorString();
        } else if (status == 200) {
            // Only status 200 gets here. Other statuses, and replies that carry no HTTP status and
            // so read as 0, leave the picture empty, as do bytes that do not decode.
            QImage decoded = QImage::fromData(reply->readAll());
            if (!decoded.isNull()) {
                picture = std::move(decoded);
            }
        }
        // Deletion is deferred because the reply is still emitting the signal that runs this
        // handler.
        reply->deleteLater();
        manager->deleteLater();
        done(std::move(picture));
    });
}

void InvoiceReceipt::_buildInvoiceBytes(const BillDetailsModel &reply, const Sources &sources,
                                        Completion<Result> done) {
    const std::optional<Bill> bill = BillFigures::billOf(reply);
    const BillFigures figures(bill, sources.settings);
    const QString logoPath = bill ? receipt::text(bill->Bussiness_logo).trimmed() : QString();
    // A missing bill takes this path too: buildWithLogo turns it into the error result, so the
    // failure is worded in one place.
    if (!bill || !figures._showShopLogo() || logoPath.isEmpty()) {
        // Delivered on a later turn, like a build that waited for its logo.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [reply, sources, done]() { done(buildWithLogo(reply, sources, std::nullopt)); },
            Qt::QueuedConnection);
        return;
    }
    const QString base = sources.imageBase.isEmpty() ? Urls::baseurl() : sources.imageBase;
    const QString address = logoPath.startsWith(QStringLiteral("http://")) ||
                                    logoPath.startsWith(QStringLiteral("https://"))
                                ? logoPath
                                : base + logoPath;
    const ImageFetch fetch = sources.fetchImage ? sources.fetchImage : &_fetchNetworkImageForPrint;
    // Reply and sources are captured by value because the caller's objects may be gone by the time
    // the logo arrives. A failed fetch hands over none, and the receipt is then built without a
    // logo.
    fetch(address, [reply, sources, done](std::optional<QImage> logo) {
        done(buildWithLogo(reply, sources, logo));
    });
}

InvoiceReceipt::Result InvoiceReceipt::buildWithLogo(const BillDetailsModel &reply,
                                                     const Sources &sources,
                                                     const std::optional<QImage> &logo) {
    const std::optional<Bill> loaded = BillFigures::billOf(reply);
    // Needed here as well, since this method can be called directly. Failed results carry no
    // bytes, only the reason.
    if (!loaded) {
        return {false, {}, QStringLiteral("no bill loaded")};
    }
    // A bill without its lines or its total would print as a bill of nothing.
    if (loaded->bill_items.isEmpty() || !loaded->total_amount) {
        return {false, {}, QStringLiteral("the bill has no lines or no total")};
    }
    const BillFigures figures(loaded, sources.settings);
    const Bill &bill = *figures.bill();
    const QString paper = sources.paperSize.isEmpty() ? savedPaperSize() : sources.paperSize;

    // 1.
    ReceiptWriter w(isThreeInch(paper));
    // A reference to the writer's own builder, not a second one: rules, feeds and pictures added
    // through b fall between the rows written through w.
    EscPosBuilder &b = w.builder();
    const bool is80 = w.is80();
    const QList<BillItem> &items = bill.bill_items;
    const bool gstOff = figures._gstOff();
    const auto [legalRows, terms] = figures._getSettingsTermsAndLegal();
    const bool igst = BillFigures::_isIgst(&bill);
    const BillSums sums = figures._sums();
    // With GST off the rows are dropped here, which also suppresses the breakup block for a bill
    // whose is_gst is 1. The same flag, negated, is passed to the line, unit and batch price
    // calculations below, so all of them follow one setting.
    const QList<GstBreakdownRow> gstRows = gstOff ? sums.gstRows : QList<GstBreakdownRow>();
    const auto fmt = &BillFigures::_fmt;
    // Plain ASCII, so the prefix does not turn an amount row into a picture, as the rupee sign
    // would.
    const QString rs = QStringLiteral("Rs.");

    // 2.
    if (figures._showShopLogo() && logo && !logo->isNull()) {
        // The picture is brought to this width whatever its own size, so a small logo is enlarged.
        // Smooth scaling suits a logo, unlike the payment code.
        b.columnImage(receiptScaledGrey(*logo, is80 ? 150 : 100, Qt::SmoothTransformation));
        b.feed(1);
    }
    // 3. to 13.
    const receipt::HeaderRules header{gstOff, true, QStringLiteral("Walk In Customer")};
    receipt::writeBusinessLines(w, figures, bill, legalRows, header);
    b.rule();
    receipt::writeBillRows(w, figures, bill, header);
    // 14.
    b.rule();
    w.row(w.itemColumns(QStringLiteral("Item"), QStringLiteral("Qty"), QStringLiteral("Price"),
                        QStringLiteral("Amt")));
    b.rule();
    // 15. Groups by GST key in order of first appearance.
    const auto groups =
        groupBillLines(items, [&](const BillItem &item) { return figures._gstKey(item); });
    // members holds positions in items, not copies. The heading is written once ahead of the
    // group's lines, and a group whose key _hasGstUi turns down prints its lines without one.
    for (const auto &[key, members] : groups) {
        if (figures._hasGstUi(key)) {
            w.line(QStringLiteral("GST @ ") + key + QLatin1Char('%'), Align::Left);
        }
        for (const qsizetype index : members) {
            const BillItem &item = items[index];
            const Decimal amount = BillFigures::_lineAmount(item, !gstOff);
            const Decimal price = BillFigures::unitPrice(item, !gstOff);
            const bool batched = BillFigures::isBatched(item);
            QString name = BillFigures::_itemName(item);
            // The name is drawn on its own line and then cleared, so the row below keeps quantity,
            // price and amount in their columns. Left in place, it would be printed twice or pull
            // the figures into a picture.
            if (_hasNonLatin(name)) {
                _textImageBytes(b, name, is80);
                name.clear();
            }
            // An item with batches shows only its name here; its figures follow batch by batch
            // below.
            w.row(w.itemColumns(name, batched ? QString() : BillFigures::_qtyWithUnit(item),
                                batched ? QString() : fmt(price),
                                batched ? QString() : fmt(amount)));
            const QString hsn = receipt::text(item.hsn_code);
            if (!hsn.isEmpty()) {
                w.line(QStringLiteral("HSN: ") + hsn, Align::Left);
            }
            for (const Item &serial : item.item) {
                const QString number = receipt::text(serial.imei_number);
                if (!number.isEmpty()) {
                    w.line(QStringLiteral(" IMEI- ") + number, Align::Left);
                }
            }
            if (!batched) {
                continue;
            }
            // Worked out for the item as a whole, then read with the same index as inovicebatch.
            // The two lists must keep the same length and order.
            const QList<Decimal> batchAmounts = BillFigures::batchAmounts(item, !gstOff);
            for (qsizetype i = 0; i < item.inovicebatch.size(); ++i) {
                const InvoiceBatch &batch = item.inovicebatch[i];
                w.line(receipt::batchLine(batch, true), Align::Left);
                const Decimal batchQty = BillFigures::readNumber(batch.batch_qty);
                w.row(w.batchColumns(BillFigures::_batchQtyWithUnit(item, batch, batchQty),
                                     fmt(BillFigures::batchPrice(item, batch, !gstOff)),
                                     fmt(batchAmounts[i])));
            }
        }
    }
    // 16.
    b.rule();
    w.row(w.subtotalColumns(QStringLiteral("Subtotal"),
                            BillFigures::_fmtQty(BillFigures::_totalQty(items)),
                            rs + figures._subtotalText(&bill)));
    b.rule();
    // 17.
    if (bill.is_gst == 1 && !gstRows.isEmpty()) {
        w.line(QStringLiteral("GST Breakup Details"), Align::Center);
        b.rule();
        for (const GstBreakdownRow &row : gstRows) {
            w.line(QStringLiteral("GST ") + fmt(row.pct) + QLatin1Char('%'), Align::Left);
            const QString taxable = QStringLiteral("Taxable: ") + fmt(row.taxableAmount);
            // A single IGST figure fits beside the taxable value. CGST and SGST fill a row of two
            // halves, so the taxable value gets a line to itself.
            if (igst) {
                w.gstHalves(taxable, QStringLiteral("IGST: ") + fmt(row.igst));
            } else {
                w.gstFull(taxable, Align::Left);
                w.gstHalves(QStringLiteral("CGST: ") + fmt(row.cgst),
                            QStringLiteral("SGST: ") + fmt(row.sgst));
            }
            w.gstFull(QStringLiteral("Total: ") + fmt(row.totalAmount), Align::Right, true);
        }
        b.rule();
    }
    // 18.
    if (!sums.charges.isEmpty()) {
        w.line(QStringLiteral("Extra Charges:"), Align::Left);
        // sums.charges and bill.extra_charges are walked with one index, so they must match entry
        // for entry. The bill's own entry is used only to log a missing name.
        for (qsizetype i = 0; i < sums.charges.size(); ++i) {
            const ChargeFigures &charge = sums.charges.at(i);
            if (!bill.extra_charges.at(i).charge_name) {
                qCDebug(lcReceipt) << "an extra charge without a name printed without it";
            }
            QString label = charge.name;
            // The percentage joins the label before the character test, so a label drawn as a
            // picture includes it and the row below carries only the amount.
            if (charge.pct > Decimal()) {
                label += QStringLiteral(" (") + fmt(charge.pct) + QStringLiteral("%)");
            }
            if (_hasNonLatin(label)) {
                _textImageBytes(b, label, is80);
                label.clear();
            }
            w.totalRow(label, rs + fmt(charge.total));
        }
        b.rule();
    }
    // 19.
    if (sums.hasDiscount) {
        w.totalRow(QStringLiteral("Gross Total"), rs + fmt(sums.grossTotal), true);
        w.totalRow(QStringLiteral("Discount"), QStringLiteral("-Rs.") + fmt(sums.discount));
    }
    // 20. Whatever lies between the rows above and the stored net total.
    if (!sums.roundOff.isZero()) {
        w.totalRow(QStringLiteral("Round Off"),
                   sums.roundOffType() + rs + fmt(sums.roundOffAmount()));
        b.rule();
    }
    // 21. and 22.
    w.totalRow(QStringLiteral("NET TOTAL"), rs + fmt(sums.netTotal), true);
    b.rule();
    const Decimal balance = BillFigures::readNumber(bill.balance_due_amount);
    // A balance of zero or below prints nothing, even with the setting on.
    if (figures._showCustomerDueBalance() && balance > Decimal()) {
        w.totalRow(QStringLiteral("Balance Due"), rs + fmt(balance), true);
        b.rule();
    }
    // 23.
    if (!terms.isEmpty()) {
        w.line(QStringLiteral("Terms & Conditions"), Align::Center);
        for (qsizetype i = 0; i < terms.size(); ++i) {
            // The number is part of the text, so a term beyond ASCII is drawn together with its
            // number.
            _safeText(b, QString::number(i + 1) + QStringLiteral(". ") + terms[i], is80,
                      Style{Align::Left, false, w.rowFont()});
        }
        b.feed(1);
    }
    // 24. to 26.
    _upiQrBytes(b, figures, is80);
    w.line(QStringLiteral("*** Thank You For Visiting! ***"), Align::Center);
    w.line(QStringLiteral("Powered by Tandiro"), Align::Center);
    // The cut comes last, and the bytes are taken after it so that they include it. Anything added
    // later would land on the next piece of paper.
    b.cut();
    return {true, b.bytes(), QString()};
}
