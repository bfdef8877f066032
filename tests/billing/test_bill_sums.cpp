/*
 * Checks that the amounts printed on a bill add up and agree between the bill view, the receipt
 * and the two PDF layouts. checkPreview adds up the view's rows and hands back a map of labelled
 * totals, and checkReceipt and checkPdf compare their own text with that map, so the view is read
 * first. checkAll runs this chain for one saved bill and returns the faults as text. Three tests
 * feed it: two stored bills with known figures, random carts turned into a bill reply in memory,
 * and random carts saved to and read back from the test server. Both random tests compute the
 * editor's figures first and hold the saved bill's sums against them.
 */
#include <QBuffer>
#include <QPdfDocument>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include "billing/PurchaseBillSave.h"
#include "billing/PurchaseReturnSave.h"
#include "billing/SaleBillSave.h"
#include "billing/SaleReturnSave.h"
#include "billing/SaleTotals.h"
#include "billview/pdf/BillPdfDocument.h"
#include "billview/receipt/InvoiceReceipt.h"
#include "billview/support/BillFixtures.h"
#include "billview/view/BillPreview.h"
#include "core/preferences/PrefStore.h"
#include "core/preferences/PrefUtils.h"
#include "core/theme/AppFonts.h"
#include "models/rules/ReadReply.h"
#include "models/rules/Rules.h"
#include "shared/BillCartTestSupport.h"
#include "state/business/CartFigures.h"

using Json = nlohmann::ordered_json;
using Kind = BillPreviewRow::Kind;

namespace {

// Reads a printed amount back into a number: "₹43.90", "Rs.43.90" and "+43.90" all give 43.90, and
// a minus in front is kept. A lone "-" stands for zero. Text that is no number becomes -999999, a
// figure no bill here has, so it shows up in a comparison and does not pass as zero.
Decimal money(QString text) {
    text.remove(QStringLiteral("₹")).remove(QStringLiteral("Rs.")).remove(QLatin1Char('+'));
    text = text.trimmed();
    if (text == QStringLiteral("-")) {
        return Decimal();
    }
    return Decimal::parse(QStringView(text).trimmed()).value_or(Decimal::fromWhole(-999999));
}

// Goes through the formatter of BillFigures, both for the figures in fault texts and for the
// discounts, charges and round-offs the tests hand over as typed text.
QString fmt(const Decimal &d) {
    return BillFigures::_fmt(d);
}

// A fault found in one output: what, and the figures.
struct SumsCheck {
    // Stays empty while the output agrees; callers take an empty list as a pass. Faults are
    // collected instead of stopping at the first, so one run shows how far a wrong figure has
    // spread.
    QStringList faults;
    void expect(bool ok, const QString &what) {
        if (!ok) {
            faults << what;
        }
    }
    // The comparison is exact, with no tolerance: 439.01 against 439.00 is a fault and is reported
    // as "view subtotal: 439.01 != 439.00".
    void equal(const Decimal &a, const Decimal &b, const QString &what) {
        expect(a == b, what + QStringLiteral(": ") + fmt(a) + QStringLiteral(" != ") + fmt(b));
    }
};

// The figures the bill view prints, each total against the rows above it. Hands back the
// labelled totals for the other outputs to agree with.
QMap<QString, Decimal> checkPreview(const BillFigures &figures, SumsCheck &c,
                                    bool netFromRows = true) {
    const QList<BillPreviewRow> rows = BillPreview::rows(figures, QString());
    QMap<QString, Decimal> totals;
    Decimal lines;
    // Column sums by position. A GST row with two tax cells fills 0 and 1, a row with one tax cell
    // fills 0 and leaves 1 at zero, and the row total goes to 2. Charges work the same way with up
    // to three parts in 0 to 2 and the total in 3.
    Decimal gstColumns[3];
    Decimal chargeColumns[4];
    bool igstTable = false;
    for (const BillPreviewRow &row : rows) {
        switch (row.kind) {
            case Kind::ItemLine:
            case Kind::BatchLine:
                // Lines without an amount in the fourth cell add nothing. value(3) also gives an
                // empty string for a row with fewer cells, so short rows are passed over without
                // an index error.
                if (!row.cells.value(3).isEmpty()) {
                    lines += money(row.cells.value(3));
                }
                break;
            case Kind::Subtotal:
                totals[QStringLiteral("Subtotal")] = money(row.cells.value(3));
                // Compared with the lines met so far, so the subtotal row has to come after the
                // item and batch lines it covers.
                c.equal(lines, totals[QStringLiteral("Subtotal")], QStringLiteral("view subtotal"));
                break;
            case Kind::GstTableHeading:
                igstTable = row.cells.contains(QStringLiteral("IGST"));
                break;
            case Kind::GstTableRow: {
                const Decimal total = money(row.cells.last());
                Decimal parts;
                // Cell 0 is skipped and the last cell is the row's total, so the loop covers just
                // the tax parts between them. The same pass feeds the column sums that the table's
                // total row is checked against.
                for (int i = 1; i + 1 < row.cells.size(); ++i) {
                    parts += money(row.cells[i]);
                    gstColumns[i - 1] += money(row.cells[i]);
                }
                gstColumns[2] += total;
                c.equal(parts, total, QStringLiteral("view GST row halves"));
                break;
            }
            case Kind::GstTableTotal:
                for (int i = 1; i < row.cells.size(); ++i) {
                    // Maps a cell to its column sum. With four cells, 1, 2 and 3 go to columns 0,
                    // 1 and 2; with three cells, 1 and 2 go to columns 0 and 2. The last cell thus
                    // meets the sum of totals whatever the number of tax cells.
                    const int column = i == row.cells.size() - 1 ? 2 : i - 1;
                    c.equal(gstColumns[column], money(row.cells[i]),
                            QStringLiteral("view GST total column %1").arg(i));
                }
                totals[QStringLiteral("GST")] = money(row.cells.last());
                break;
            case Kind::ExtraRow: {
                const Decimal total = money(row.cells.last());
                Decimal parts;
                // The parts of a charge must add up to its last cell, as in the GST rows.
                // chargeColumns has room for three parts, so a row may have at most five cells
                // before this index runs past them.
                for (int i = 1; i + 1 < row.cells.size(); ++i) {
                    parts += money(row.cells[i]);
                    chargeColumns[i - 1] += money(row.cells[i]);
                }
                chargeColumns[3] += total;
                c.equal(parts, total, QStringLiteral("view charge row"));
                break;
            }
            case Kind::ExtraTotal:
                for (int i = 1; i < row.cells.size(); ++i) {
                    // The last cell is held against the sum of row totals in column 3, the others
                    // against the part in their own position.
                    const int column = i == row.cells.size() - 1 ? 3 : i - 1;
                    c.equal(chargeColumns[column], money(row.cells[i]),
                            QStringLiteral("view charges total column %1").arg(i));
                }
                totals[QStringLiteral("Charges")] = money(row.cells.last());
                break;
            case Kind::Sum: {
                // Discounts are written with a minus; the round-off is read below.
                const Decimal amount = money(row.cells.value(1));
                // The key is the first two words of the label, so "Gross Total" and "Discount
                // (Flat)" can be looked up below whatever follows them. A discount of -43.90 is
                // stored as 43.90 and is subtracted when the net is worked out.
                totals[row.cells.value(0).section(QLatin1Char(' '), 0, 1)] =
                    amount.isNegative() ? -amount : amount;
                break;
            }
            case Kind::NetTotal:
                totals[QStringLiteral("NET")] = money(row.cells.value(1));
                break;
            default:
                break;
        }
    }
    Q_UNUSED(igstTable);
    // With this switch on, the item rows are worth their value before tax, so the GST total has to
    // be added to reach the gross. With it off the tax is already in the rows and adding it would
    // count it twice. Lines of 439.01 with tax and 48.43 of GST would be 390.58 before tax, and
    // 390.58 + 48.43 is 439.01 again.
    const bool beforeTax = figures._gstOff();
    const Decimal above = totals.value(QStringLiteral("Subtotal")) +
                          (beforeTax ? totals.value(QStringLiteral("GST")) : Decimal()) +
                          totals.value(QStringLiteral("Charges"));
    // The gross is compared just when the view prints that row. Sections the bill does not have,
    // such as charges, are missing from the map and count as zero in the sum above.
    if (totals.contains(QStringLiteral("Gross Total"))) {
        c.equal(above, totals[QStringLiteral("Gross Total")], QStringLiteral("view gross"));
    }
    // The round-off is written with its sign.
    Decimal roundOff;
    // Needs a second pass because the Sum case drops the sign. Here the minus is cut off, the rest
    // is read as an amount and the sign is put back: "-₹0.10" becomes -0.10, and a plus is removed
    // by money().
    for (const BillPreviewRow &row : rows) {
        if (row.kind == Kind::Sum && row.cells.value(0) == QStringLiteral("Round Off")) {
            const QString text = row.cells.value(1);
            roundOff = text.startsWith(QLatin1Char('-')) ? -money(text.mid(1)) : money(text);
        }
    }
    // Switched off for bills whose stored net does not follow from their rows. For INV-47, 439.01
    // - 43.90 - 0.10 gives 395.01, while the stored net is 395.00.
    if (netFromRows) {
        c.equal(above - totals.value(QStringLiteral("Discount (Flat)")) -
                    totals.value(QStringLiteral("Discount")) + roundOff,
                totals.value(QStringLiteral("NET")), QStringLiteral("view net"));
    }
    // Kept under its own key with its sign. The entry "Round Off" from the Sum case holds the same
    // amount without a sign, so the receipt and PDF checks read "Round".
    totals[QStringLiteral("Round")] = roundOff;
    return totals;
}

// The receipt's labelled amounts and its GST rows: each row's halves add up to its total;
// the labelled totals are the bill view's.
void checkReceipt(const QByteArray &bytes, const QMap<QString, Decimal> &view, SumsCheck &c) {
    // Latin-1 turns each byte into one character, so bytes in the receipt that are not text cannot
    // make the conversion fail or swallow a label beside them.
    const QString text = QString::fromLatin1(bytes);
    // The three figures of a row may stand on different lines, hence the dot that matches line
    // ends. The gaps are lazy, so a row is paired with the nearest total after it. A receipt
    // without such rows gives no match and the loop does nothing.
    static const QRegularExpression halves(
        QStringLiteral("CGST: ([0-9.]+).*?SGST: ([0-9.]+).*?Total: ([0-9.]+)"),
        QRegularExpression::DotMatchesEverythingOption);
    for (auto it = halves.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        c.equal(money(m.captured(1)) + money(m.captured(2)), money(m.captured(3)),
                QStringLiteral("receipt GST halves"));
    }
    // With a single tax there are no halves to add, so the IGST amount itself must equal the row's
    // total.
    static const QRegularExpression whole(QStringLiteral("IGST: ([0-9.]+).*?Total: ([0-9.]+)"),
                                          QRegularExpression::DotMatchesEverythingOption);
    for (auto it = whole.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        c.equal(money(m.captured(1)), money(m.captured(2)), QStringLiteral("receipt IGST row"));
    }
    // Finds the amount printed within 80 characters after a label and gives it its sign: "Round
    // Off" followed by "-Rs.0.10" yields -0.10. The "Rs." and two decimals are required, so other
    // numbers between the label and the amount are not taken for it. No match yields nullopt.
    const auto after = [&text](const QString &label) -> std::optional<Decimal> {
        const QRegularExpression pattern(
            QRegularExpression::escape(label) +
                QStringLiteral(".{0,80}?([+-]?)Rs\\.([0-9]+\\.[0-9]{2})"),
            QRegularExpression::DotMatchesEverythingOption);
        const QRegularExpressionMatch m = pattern.match(text);
        if (!m.hasMatch()) {
            return std::nullopt;
        }
        const Decimal amount = money(m.captured(2));
        return m.captured(1) == QStringLiteral("-") ? -amount : amount;
    };
    // A label that is not found counts as zero, so a receipt without its net line fails against
    // any net other than zero.
    c.equal(after(QStringLiteral("NET TOTAL")).value_or(Decimal()), view.value("NET"),
            QStringLiteral("receipt net"));
    if (view.contains(QStringLiteral("Gross Total"))) {
        c.equal(after(QStringLiteral("Gross Total")).value_or(Decimal()),
                view.value(QStringLiteral("Gross Total")), QStringLiteral("receipt gross"));
    }
    // Holds in both directions: a receipt may leave the line out when the view's round-off is
    // zero, but leaving out a round-off of -0.10 compares 0.00 with -0.10 and is a fault.
    c.equal(after(QStringLiteral("Round Off")).value_or(Decimal()), view.value("Round"),
            QStringLiteral("receipt round off"));
}

// The PDF's labelled totals are the bill view's.
void checkPdf(const BillFigures &figures, BillPdfDocument::Layout layout,
              const QMap<QString, Decimal> &view, SumsCheck &c) {
    // The result of loadFaces is dereferenced without a test here, because initTestCase has
    // already required it to succeed.
    const QByteArray bytes =
        BillPdfDocument::pdfBytes(layout, figures, *BillPdfDocument::loadFaces(), {},
                                  QPageSize(QPageSize::A4), QStringLiteral("t"));
    // The data is set while the buffer is still closed, as QBuffer requires. The document reads
    // from this buffer, so the buffer is declared first and is destroyed after it.
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument pdf;
    pdf.load(&buffer);
    QString text;
    // The text of all pages is joined in page order, so totals that fall on a later page are found
    // as well.
    for (int i = 0; i < pdf.pageCount(); ++i) {
        text += pdf.getAllText(i).text() + QLatin1Char('\n');
    }
    // Like the receipt's search, but the gap of up to 40 characters may not contain a rupee sign.
    // The amount taken is therefore the first one after the label and not one from a later row.
    const auto after = [&text](const QString &label) -> std::optional<Decimal> {
        const QRegularExpression pattern(
            QRegularExpression::escape(label) +
            QStringLiteral("[^₹]{0,40}?([+-]?)\\s*₹\\s*([0-9]+\\.[0-9]{2})"));
        const QRegularExpressionMatch m = pattern.match(text);
        if (!m.hasMatch()) {
            return std::nullopt;
        }
        const Decimal amount = money(m.captured(2));
        return m.captured(1) == QStringLiteral("-") ? -amount : amount;
    };
    const QString which = layout == BillPdfDocument::Layout::PrintPage ? QStringLiteral("print")
                                                                       : QStringLiteral("share");
    c.equal(after(QStringLiteral("NET TOTAL")).value_or(Decimal()), view.value("NET"),
            which + QStringLiteral(" PDF net"));
    c.equal(after(QStringLiteral("Subtotal")).value_or(Decimal()), view.value("Subtotal"),
            which + QStringLiteral(" PDF subtotal"));
    if (view.contains(QStringLiteral("Gross Total"))) {
        c.equal(after(QStringLiteral("Gross Total")).value_or(Decimal()),
                view.value(QStringLiteral("Gross Total")), which + QStringLiteral(" PDF gross"));
    }
    const Decimal round = view.value("Round");
    if (!round.isZero()) {
        // The print layout writes the sign into the label and the share layout does not: a
        // round-off of -0.10 is looked up as "Round Off (-)" in one and as "Round Off" in the
        // other. The amounts are then compared without their sign, and in the print layout a wrong
        // sign means the label is not found and the amount counts as zero.
        const QString label =
            layout == BillPdfDocument::Layout::PrintPage
                ? QStringLiteral("Round Off (") +
                      (round.isNegative() ? QStringLiteral("-)") : QStringLiteral("+)"))
                : QStringLiteral("Round Off");
        const Decimal printed = after(label).value_or(Decimal());
        c.equal(printed.isNegative() ? -printed : printed, round.isNegative() ? -round : round,
                which + QStringLiteral(" PDF round off"));
    } else {
        // Without a round-off the line must be absent altogether; a printed "Round Off" of 0.00 is
        // a fault too.
        c.expect(!text.contains(QStringLiteral("Round Off")), which + QStringLiteral(" round off"));
    }
}

// A small deterministic generator (xorshift), the same on every platform.
class Carts {
public:
    // The seed must not be zero: shifts and exclusive-ors of zero stay zero, and every draw would
    // be the same.
    explicit Carts(quint64 seed) : m_state(seed) {}
    // Each draw depends on all draws before it. Adding, removing or reordering a call in a test
    // changes every cart that follows, and a cart number from an earlier report then names a
    // different cart.
    quint64 next() {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 7;
        m_state ^= m_state << 17;
        return m_state;
    }
    // Gives 0 to n - 1; n must be above zero. The remainder is taken unsigned, so the result is
    // not negative.
    int below(int n) { return int(next() % quint64(n)); }
    // Both ends are included, counted in the smallest unit of the scale: units(100, 500000, 2)
    // gives 1.00 to 5000.00, and units(1, 5000, 3) gives 0.001 to 5.000.
    Decimal units(qint64 lo, qint64 hi, int scale) {
        return Decimal::fromUnits(lo + qint64(next() % quint64(hi - lo + 1)), scale);
    }

private:
    quint64 m_state;
};

const QString kServerToken = QStringLiteral("bill-sums-server-test");
const QString kServerBusiness = QStringLiteral("7190");
// The first two digits of a GSTIN are the state code. 27 with 27 is a sale within one state and
// must give CGST + SGST; 27 with 29 crosses a state border and must give IGST.
const QString kMaharashtra = QStringLiteral("27AAACS1234A1Z1");
const QString kMaharashtraParty = QStringLiteral("27ABCDE1234F1Z5");
const QString kKarnatakaParty = QStringLiteral("29ABCDE1234F1Z5");

// A stock row of a generated cart: pieces and boxes of ten, kilograms, or two batches.
Json generatedRow(qint64 id, const Decimal &price, const Decimal &gst, int kind, Carts &gen) {
    const double sale = price.toDouble();
    Json row = {{"stock_id", id},
                {"product_id", id + 5000},
                {"product_name", "Item " + std::to_string(id)},
                {"tracking_type", kind == 3 ? "batch" : "none"},
                {"qty_on_hand", "500"},
                {"sale_price", fmt(price).toStdString()},
                {"gst_percent", gst.toDouble()}};
    if (kind == 1) {
        row["units"] = Json::array({carttest::cartUnit(4, "kg", 1, sale, sale, true)});
    } else {
        // A box holds ten pieces but is priced at 9.5 of them, rounded to paise: a piece at 20.00
        // gives a box at 190.00. Billing ten pieces in place of one box would thus give another
        // amount.
        const Decimal box = (price * Decimal::fromUnits(95, 1)).rounded(2);
        row["units"] =
            Json::array({carttest::cartUnit(1, "pc", 1, sale, sale, true),
                         carttest::cartUnit(2, "box", 10, box.toDouble(), box.toDouble(), false)});
    }
    // Each batch draws a price of its own, apart from the row's sale price. The ids are built from
    // the row's id, 30001 and 30002 for row 3000, so they do not clash between the rows of a cart.
    if (kind == 3) {
        row["batches"] = Json::array(
            {carttest::cartBatch(id * 10 + 1, 50, gen.units(100, 90000, 2).toDouble()),
             carttest::cartBatch(id * 10 + 2, 50, gen.units(100, 90000, 2).toDouble())});
    }
    return row;
}

// Holds either a quantity or batches. When batches is not empty, the amounts come from the batches
// and price and qty are not used.
struct CartLine {
    Decimal price;  // with tax, as the editor holds it
    Decimal qty;
    Decimal gst;
    QList<std::pair<Decimal, qint64>> batches;  // price with tax, quantity
};

}  // namespace

class BillSumsTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<AddBusinesProvider> m_provider;
    carttest::SaveScreensLog m_screens;
    QObject m_panels;  // stands for the panel stack the editors pass

    // Switch 9 decides whether the rows are shown before tax; every other switch reads as off. The
    // second argument of the callback is ignored.
    BillViewSettings settingsFor(bool beforeTax) {
        BillViewSettings settings;
        settings.isPermissionIdOn = [beforeTax](qint64 id, bool) { return beforeTax && id == 9; };
        return settings;
    }

    // The view and the receipt get settings made from the same switch, as they would otherwise
    // print different rows for one bill. Without receiptToo the method returns after the view, so
    // pdf has an effect just when receiptToo is set.
    QStringList checkAll(const BillDetailsModel &reply, bool beforeTax, bool pdf,
                         bool receiptToo = true, bool netFromRows = true) {
        SumsCheck c;
        const BillFigures figures(BillFigures::billOf(reply), settingsFor(beforeTax));
        const QMap<QString, Decimal> view = checkPreview(figures, c, netFromRows);
        if (!receiptToo) {
            return c.faults;
        }
        InvoiceReceipt::Sources sources;
        sources.paperSize = QStringLiteral("80mm");
        sources.settings = settingsFor(beforeTax);
        const InvoiceReceipt::Result receipt =
            InvoiceReceipt::buildWithLogo(reply, sources, std::nullopt);
        c.expect(receipt.ok, QStringLiteral("receipt not built"));
        checkReceipt(receipt.bytes, view, c);
        if (pdf) {
            checkPdf(figures, BillPdfDocument::Layout::PrintPage, view, c);
            checkPdf(figures, BillPdfDocument::Layout::ShareFile, view, c);
        }
        return c.faults;
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        // The store is pointed at a file in the temporary directory before the token is written,
        // so the token goes into that file.
        PrefStore::init(m_dir.filePath("preferences.json"));
        PrefUtils::setToken(kServerToken);
        // TANDIRO_BIN must name the directory that holds data/assets/fonts. If this or another
        // check here fails, Qt Test runs none of the test functions, which is why they can rely on
        // the fonts being there.
        QVERIFY(AppFonts::loadFaces(qEnvironmentVariable("TANDIRO_BIN") +
                                    QStringLiteral("/data/assets/fonts")) > 0);
        QVERIFY(BillPdfDocument::loadFaces());
    }

    // Two bills whose stored figures cannot reproduce each other: INV-47 keeps lines
    // worth 439.01 (the editor showed 439.00) with 43.90 off, 0.10 rounded off and a net of
    // 395.00; INV-48 keeps a net rounded to the rupee and no round-off. The rows add up
    // to their totals, the tax is what the lines carry over their value before tax (IGST
    // 6.95 + 7.61 + 33.87), and the round-off printed is the one stored, never made up.
    void workedBills_data() {
        // The expected figures are text, so they are compared in their printed form, to the paisa.
        // Each bill is listed with rows with and before tax and the same expected totals, since
        // the switch may change the rows but not the GST, round-off or net.
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<bool>("beforeTax");
        QTest::addColumn<QString>("gstTotal");
        QTest::addColumn<QString>("roundOff");
        QTest::addColumn<QString>("net");
        QTest::newRow("INV-47, rows with tax") << "bill_inv47" << false << "48.43"
                                               << "-0.10"
                                               << "395.00";
        QTest::newRow("INV-47, rows before tax") << "bill_inv47" << true << "48.43"
                                                 << "-0.10"
                                                 << "395.00";
        // Halves of 6.95 and 847.83, a charge of 10.10 at 5 % (halves of 0.51).
        QTest::newRow("INV-48, rows with tax") << "bill_inv48" << false << "854.78"
                                               << "0.00"
                                               << "5715.00";
        QTest::newRow("INV-48, rows before tax") << "bill_inv48" << true << "854.78"
                                                 << "0.00"
                                                 << "5715.00";
    }
    void workedBills() {
        QFETCH(QString, fixture);
        QFETCH(bool, beforeTax);
        QFETCH(QString, gstTotal);
        QFETCH(QString, roundOff);
        QFETCH(QString, net);
        const auto reply = rules::readReply<BillDetailsModel>(billtest::fetchFixture(fixture));
        QVERIFY(reply);
        // The last flag leaves out the sum from the rows to the net, which these stored figures
        // cannot meet. The net is still compared with the expected text below, and the receipt and
        // both PDFs with the view's net.
        const QStringList faults = checkAll(reply.value(), beforeTax, true, true, false);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
        const BillFigures figures(BillFigures::billOf(reply.value()), settingsFor(beforeTax));
        const BillSums sums = figures._sums();
        QCOMPARE(fmt(sums.gstTotal.totalAmount), gstTotal);
        // Sign and amount come from two methods and are joined: "-" and "0.10" give "-0.10". For a
        // bill without a round-off the sign must be empty to give "0.00".
        QCOMPARE(sums.roundOffType() + fmt(sums.roundOffAmount()), roundOff);
        QCOMPARE(fmt(sums.netTotal), net);
        for (const GstBreakdownRow &row : sums.gstRows) {
            QCOMPARE(row.cgst + row.sgst + row.igst, row.totalAmount);
        }
    }

    // Thousands of carts (units, kilograms, batches, charges, discounts, round-offs, both
    // tax modes, rows with and before tax) from the editor's figures through the save to
    // the saved bill's outputs: every total the sum of its rows, the same everywhere, and
    // the save's lines worth the editor's subtotal. The bill view of every cart, the
    // receipt of every third and the two PDFs of two, so that it runs in seconds.
    void generatedCarts() {
        // The seed is fixed, so each run builds the same carts and a reported cart number can be
        // run again.
        Carts gen(0x5EED2026ULL);
        const Decimal gstRates[] = {Decimal(), Decimal::fromWhole(5), Decimal::fromWhole(12),
                                    Decimal::fromWhole(18), Decimal::fromWhole(28)};
        int failures = 0;
        QStringList report;
        // Ends early after five failing carts, as one wrong rule tends to fail in many of them and
        // would flood the report.
        for (int cart = 0; cart < 3000 && failures < 5; ++cart) {
            const bool inter = gen.below(2) == 0;
            const bool beforeTax = gen.below(2) == 0;
            QList<CartLine> lines;
            const int count = 1 + gen.below(6);
            for (int i = 0; i < count; ++i) {
                CartLine line;
                line.gst = gstRates[gen.below(5)];
                line.price = gen.units(100, 500000, 2);
                // 0 is a weighed line of 0.001 to 5.000, 1 has two batches, and 2 and 3 both give
                // 1 to 12 whole pieces, so half of the lines are plain ones.
                const int kind = gen.below(4);
                if (kind == 0) {
                    line.qty = gen.units(1, 5000, 3);  // weighed
                } else if (kind == 1) {
                    line.batches = {{gen.units(100, 90000, 2), 1 + gen.below(5)},
                                    {gen.units(100, 90000, 2), 1 + gen.below(5)}};
                } else {
                    line.qty = Decimal::fromWhole(1 + gen.below(12));
                }
                lines << line;
            }
            // The editor: each line at paise, the charges before tax, the discount on the
            // total, a round-off to the rupee.
            Decimal itemsSubtotal;
            for (const CartLine &line : lines) {
                if (line.batches.isEmpty()) {
                    // Each line is rounded before it is added. Two lines of 0.333 at 10.01 are
                    // 3.33 each and make 6.66; adding first and rounding once would give 6.67 and
                    // no longer match the printed rows.
                    itemsSubtotal += (line.price * line.qty).rounded(2);
                } else {
                    for (const auto &[price, qty] : line.batches) {
                        itemsSubtotal += (price * Decimal::fromWhole(qty)).rounded(2);
                    }
                }
            }
            QList<AdditionalChargeItem> charges;
            for (int i = gen.below(3); i > 0; --i) {
                AdditionalChargeItem charge;
                charge.name = QStringLiteral("Charge %1").arg(i);
                charge.amountText = fmt(gen.units(1, 50000, 2));
                // Draws from the first four rates, so a charge carries 0, 5, 12 or 18 percent and
                // not 28.
                charge.slabPercent = gstRates[gen.below(4)];
                charges << charge;
            }
            saletotals::FinalTotalInputs inputs;
            const Decimal grand = saletotals::calculateTaxes(itemsSubtotal, charges);
            Decimal discount;
            // A third of the carts has no discount, a third a flat one of 0.01 to 10.00, and a
            // third 1 to 15 percent of the total, turned into an amount before it goes into the
            // inputs.
            const int discountKind = gen.below(3);
            if (discountKind == 1) {
                discount = gen.units(1, 1000, 2);
            } else if (discountKind == 2) {
                discount = money(saletotals::discountAmountForPercent(
                    grand, QString::number(1 + gen.below(15))));
            }
            // A discount that would use up the whole total is dropped. This matters for tiny
            // carts: 0.001 of an item at 1.00 rounds to 0.00, and any discount would push the net
            // below zero.
            if (discount >= grand) {
                discount = Decimal();
            }
            inputs.discountAmtText = fmt(discount);
            const Decimal beforeRound = grand - discount;
            const Decimal paise = beforeRound - Decimal::fromWhole(beforeRound.truncated());
            // The draw stands before the test for paise, so it happens for each cart and the later
            // carts do not depend on this one's total. Half a rupee or more rounds up: 12.60 gets
            // 0.40 added to make 13.00, while 12.40 loses 0.40 to make 12.00.
            if (gen.below(2) == 0 && !paise.isZero()) {
                inputs.roundOffOn = true;
                inputs.roundOffAdd = paise >= Decimal::fromUnits(5, 1);
                inputs.roundOffText =
                    fmt(inputs.roundOffAdd ? Decimal::fromWhole(1) - paise : paise);
            }
            const saletotals::SaleFigures shown =
                saletotals::saleFigures(itemsSubtotal, charges, inputs);

            // The request, as the save makes it.
            salesave::SaleSaveValues v;
            v.netTotal = shown.netTotal;
            v.netBeforeFloor = shown.netTotal;
            v.discount = discount;
            v.roundOffOn = inputs.roundOffOn;
            v.roundOffAdd = inputs.roundOffAdd;
            v.roundOffText = inputs.roundOffText;
            v.gstMode = inter ? saletotals::kIgst : saletotals::kCgstSgst;
            v.paymentModeName = QStringLiteral("cash");
            const business::InvoiceAddRequest request = salesave::saleRequest(v);
            if (request.gst_type !=
                (inter ? QStringLiteral("igst") : QStringLiteral("cgst_sgst"))) {
                report << QStringLiteral("cart %1: gst_type %2").arg(cart).arg(request.gst_type);
            }
            // The saved bill the server gives back from that request.
            Json items = Json::array();
            Decimal requestLines;
            for (const CartLine &line : lines) {
                // Turns the value before tax back into the value with tax: 18 percent gives a
                // factor of 1.18.
                const Decimal factor = Decimal::fromWhole(1) + line.gst * Decimal::fromUnits(1, 2);
                Json item = {{"id", items.size() + 1},
                             {"product_name", "Item"},
                             {"gst_pct", rules::decimalToJson(line.gst)},
                             {"item", Json::array()}};
                if (line.batches.isEmpty()) {
                    const Decimal rate = business::cartfigures::taxExclusive(line.price, line.gst);
                    item["qty"] = line.qty.toString().toStdString();
                    item["rate"] = rules::decimalToJson(rate);
                    item["batch_id"] = nullptr;
                    item["inovicebatch"] = Json::array();
                    requestLines += (rate * line.qty * factor).rounded(2);
                } else {
                    // For a batched item the line's own quantity and rate carry no amount; the
                    // value lies in the entries of inovicebatch. requestLines therefore adds one
                    // rounded amount per batch, as the editor's subtotal does.
                    item["qty"] = "2";
                    item["rate"] = 0;
                    item["batch_id"] = 7;
                    Json batches = Json::array();
                    for (const auto &[price, qty] : line.batches) {
                        const Decimal rate = business::cartfigures::taxExclusive(price, line.gst);
                        batches.push_back({{"batch_id", 7},
                                           {"batch_number", "B"},
                                           {"batch_qty", QString::number(qty).toStdString()},
                                           {"batch_rate", rules::decimalToJson(rate)}});
                        requestLines += (rate * Decimal::fromWhole(qty) * factor).rounded(2);
                    }
                    item["inovicebatch"] = batches;
                }
                items.push_back(item);
            }
            // Holds as long as the rate before tax keeps more than two decimals. A price of 100.00
            // at 18 percent is 84.7457... before tax; cut to 84.75, twelve pieces would come back
            // as 84.75 × 12 × 1.18 = 1200.06 where the editor shows 1200.00.
            if (requestLines != itemsSubtotal) {
                report << QStringLiteral("cart %1: request lines %2, editor subtotal %3")
                              .arg(cart)
                              .arg(fmt(requestLines), fmt(itemsSubtotal));
            }
            Json extra = Json::array();
            for (const AdditionalChargeItem &charge : charges) {
                extra.push_back({{"charge_name", charge.name.toStdString()},
                                 {"amount", charge.amountText.toStdString()},
                                 {"gst_pct", rules::decimalToJson(charge.gstPercent())},
                                 {"gst_amount", rules::decimalToJson(charge.gstAmount())}});
            }
            // The two GSTINs are chosen to fit the gst_type of the request, 27 with 29 for IGST
            // and 27 with 27 otherwise, so the bill does not contradict itself.
            Json bill = {{"id", 9000 + cart},
                         {"bill_type", 1},
                         {"is_gst", 1},
                         {"status", "1"},
                         {"gst_type", request.gst_type.toStdString()},
                         {"bussiness_gst_number", "27AAACS1234A1Z1"},
                         {"gst_number", inter ? "29ABCDE1234F1Z5" : "27ABCDE1234F1Z5"},
                         {"total_amount", request.total_amount.toStdString()},
                         {"extra_charges", extra},
                         {"bill_items", items}};
            // The discount and round-off keys are added just when there is something to store. A
            // bill without them must then show neither, which the comparisons with the editor's
            // figures check.
            if (!discount.isZero()) {
                bill["discount_value"] = request.discount.toStdString();
                bill["discount_type"] = "flat";
            }
            if (!request.roundoff_amount.value_or(QString()).isEmpty()) {
                bill["roundoff_amount"] = request.roundoff_amount->toStdString();
                bill["roundoff_type"] = request.roundoff_type.value_or(QString()).toStdString();
            }
            const Json body = {{"status", true}, {"data", {{"bill", bill}}}};
            const auto reply =
                rules::readReply<BillDetailsModel>(QByteArray::fromStdString(body.dump()));
            // There is no value to check when the reply cannot be read, so the cart is counted as
            // failed and skipped.
            if (!reply) {
                report << QStringLiteral("cart %1: saved bill not readable: %2")
                              .arg(cart)
                              .arg(reply.errorText());
                ++failures;
                continue;
            }
            // The PDFs are made for carts 0 and 1500. That number has to stay a multiple of three,
            // because checkAll leaves before the PDFs when the receipt is not asked for.
            QStringList faults =
                checkAll(reply.value(), beforeTax, cart % 1500 == 0, cart % 3 == 0);
            // With rows carrying their tax, the bill's gross is the editor's total and its
            // round-off the one typed.
            const BillFigures figures(BillFigures::billOf(reply.value()), settingsFor(beforeTax));
            const BillSums sums = figures._sums();
            // The typed round-off has no sign of its own; the direction flag supplies it. 0.40 to
            // be taken off becomes -0.40, the form in which the bill's sums hold it.
            const Decimal typed = !inputs.roundOffOn   ? Decimal()
                                  : inputs.roundOffAdd ? money(inputs.roundOffText)
                                                       : -money(inputs.roundOffText);
            if (!beforeTax && (sums.grossTotal != grand || sums.roundOff != typed)) {
                faults << QStringLiteral("gross %1 / editor %2, round off %3 / typed %4")
                              .arg(fmt(sums.grossTotal), fmt(grand), fmt(sums.roundOff),
                                   fmt(typed));
            }
            if (sums.netTotal != shown.netTotal) {
                faults << QStringLiteral("net %1 / editor %2")
                              .arg(fmt(sums.netTotal), fmt(shown.netTotal));
            }
            if (!faults.isEmpty()) {
                ++failures;
                report << QStringLiteral("cart %1 (%2, %3): ")
                                  .arg(cart)
                                  .arg(inter ? "IGST" : "CGST + SGST",
                                       beforeTax ? "before tax" : "with tax") +
                              faults.join(QStringLiteral("; "));
            }
        }
        QVERIFY2(report.isEmpty(), qPrintable(report.join(QLatin1Char('\n'))));
    }

    // Carts of the four bill kinds entered in the cart (every slab, pieces, kilograms,
    // boxes and batches, % and flat discounts, charges, round-off both ways, both tax
    // modes, both switch 9 settings), saved through the test server by the app's own
    // request, which keeps rates and amounts at paise, and read back by the app: every
    // output prints the editor's figures to the paisa and the server holds the tax mode of
    // the two GSTINs.
    void cartsThroughServer() {
        Carts gen(0xB111ED5EULL);
        const Decimal slabs[] = {Decimal(), Decimal::fromWhole(5), Decimal::fromWhole(12),
                                 Decimal::fromWhole(18), Decimal::fromWhole(28)};
        QStringList report;
        constexpr int kCarts = 48;
        for (int cart = 0; cart < kCarts && report.size() < 5; ++cart) {
            // The cart number is split so that kind, tax mode and row setting run through all 16
            // combinations, and 48 carts cover each one three times. The discount below goes by
            // cart % 3, which shares no factor with 16, so each combination meets no discount, a
            // flat one and a percentage once.
            const int kind = 1 + cart % 4;
            const bool inter = (cart / 4) % 2 == 1;
            const bool beforeTax = (cart / 8) % 2 == 1;
            // Saves recorded for the previous cart are cleared and the provider and log are made
            // anew. Otherwise the bill id or the request read further down could belong to an
            // earlier cart.
            carttest::resetSaves(kServerToken);
            m_provider = std::make_unique<AddBusinesProvider>();
            m_screens = {};
            m_screens.attach(*m_provider);
            m_provider->setNoticeIdentity([] { return QStringLiteral("3301"); },
                                          [] { return QStringLiteral("run-1"); });

            Json rows = Json::array();
            QList<std::pair<int, Decimal>> plan;  // kind of quantity, quantity
            const int count = 1 + gen.below(4);
            for (int i = 0; i < count; ++i) {
                // Neighbouring rows get different quantity kinds, so a cart of four rows has
                // pieces, kilograms, boxes and batches. The slab moves on by two places per row,
                // which gives four rows four different rates.
                const int qtyKind = (cart + i) % 4;
                const Decimal price = gen.units(100, 300000, 2);
                rows.push_back(
                    generatedRow(3000 + i, price, slabs[(cart + 2 * i) % 5], qtyKind, gen));
                // For kind 3 the quantity drawn here is not used, as each batch draws its own when
                // the rows are entered.
                plan.append({qtyKind, qtyKind == 1   ? gen.units(1, 5000, 3)
                                      : qtyKind == 2 ? Decimal::fromWhole(1 + gen.below(3))
                                                     : Decimal::fromWhole(1 + gen.below(12))});
            }
            QVERIFY(carttest::loadCart(*m_provider, kServerToken, rows));
            m_provider->setBillMode(1);
            for (int i = 0; i < count; ++i) {
                const StockRow row = carttest::cartRow(*m_provider, 3000 + i);
                QVERIFY(row);
                const auto &[qtyKind, qty] = plan.at(i);
                if (qtyKind == 3) {
                    // A row with batches is filled through its batches, 1 to 3 of the first unit
                    // each, and the loop moves on so that no quantity is set on the row itself.
                    for (Batch &batch : row->batches) {
                        m_provider->changeBatchQty(batch, 1 + gen.below(3), &row->units.first(),
                                                   *row);
                    }
                    continue;
                }
                if (qtyKind == 2) {
                    // The box is the second unit generatedRow gives to rows not sold by weight. It
                    // is selected before the quantity is entered, so that the number set next is
                    // meant in boxes.
                    m_provider->selectUnitOfRow(row, row->units.at(1));
                }
                m_provider->setBillQtyOfRow(row, qty);
            }

            // The editor's figures.
            const Decimal itemsSubtotal =
                saletotals::_calculateSubtotal(*m_provider, m_provider->billItems());
            QList<AdditionalChargeItem> charges;
            for (int i = gen.below(3); i > 0; --i) {
                AdditionalChargeItem charge;
                charge.name = QStringLiteral("Charge %1").arg(i);
                charge.amountText = fmt(gen.units(1, 50000, 2));
                // Only the sale's charges take a slab; the other editors add none.
                if (kind == 1) {
                    charge.slabPercent = slabs[gen.below(4)];
                }
                charges << charge;
            }
            // The charges reach the saved bill through the provider; none of the four request
            // builders below is given them.
            m_provider->setAdditionalCharges(charges);
            const Decimal grand = saletotals::calculateTaxes(itemsSubtotal, charges);
            Decimal discount;
            if (cart % 3 == 1) {
                discount = gen.units(1, 1000, 2);
            } else if (cart % 3 == 2) {
                discount = money(saletotals::discountAmountForPercent(
                    grand, QString::number(1 + gen.below(15))));
            }
            if (discount >= grand) {
                discount = Decimal();
            }
            saletotals::FinalTotalInputs inputs;
            inputs.discountAmtText = fmt(discount);
            const Decimal beforeRound = grand - discount;
            const Decimal paise = beforeRound - Decimal::fromWhole(beforeRound.truncated());
            // Unlike the generated carts, each cart with paise left over is rounded here, so
            // nearly all saves carry a round-off, up or down as the paise fall.
            if (!paise.isZero()) {
                inputs.roundOffOn = true;
                inputs.roundOffAdd = paise >= Decimal::fromUnits(5, 1);
                inputs.roundOffText =
                    fmt(inputs.roundOffAdd ? Decimal::fromWhole(1) - paise : paise);
            }
            const Decimal net = saletotals::saleFigures(itemsSubtotal, charges, inputs).netTotal;
            const Decimal typed = !inputs.roundOffOn   ? Decimal()
                                  : inputs.roundOffAdd ? money(inputs.roundOffText)
                                                       : -money(inputs.roundOffText);

            // The kind's own request.
            const billrequest::TaxParties parties{kMaharashtra,
                                                  inter ? kKarnatakaParty : kMaharashtraParty};
            business::InvoiceAddRequest request;
            if (kind == 1) {
                salesave::SaleSaveValues v;
                v.netTotal = net;
                v.netBeforeFloor = net;
                v.discount = discount;
                v.roundOffOn = inputs.roundOffOn;
                v.roundOffAdd = inputs.roundOffAdd;
                v.roundOffText = inputs.roundOffText;
                // Just the sale is told its tax mode directly. The other three kinds receive the
                // two GSTINs and have to work the mode out from the states in them, which the
                // gst_type check after the save covers.
                v.gstMode = inter ? saletotals::kIgst : saletotals::kCgstSgst;
                v.businessId = kServerBusiness;
                v.partyId = 55;
                v.paymentMethodId = 1;
                v.paymentModeName = QStringLiteral("cash");
                request = salesave::saleRequest(v);
            } else if (kind == 2) {
                salereturnsave::ReturnSaveValues v;
                v.discount = discount;
                v.netTotal = net;
                v.roundOffOn = inputs.roundOffOn;
                v.roundOffPlus = inputs.roundOffAdd;
                v.roundOffText = inputs.roundOffText;
                v.refundMethod = QStringLiteral("cash");
                v.businessId = kServerBusiness;
                v.partyId = 55;
                v.products = m_provider->productsForApi();
                v.taxParties = parties;
                request = salereturnsave::returnRequest(v);
            } else if (kind == 3) {
                purchasesave::PurchaseSaveValues v;
                v.hasItems = true;
                v.hasSupplier = true;
                v.discount = discount;
                v.netTotal = net;
                v.roundOffOpen = inputs.roundOffOn;
                v.roundOffPlus = inputs.roundOffAdd;
                v.roundOffText = inputs.roundOffText;
                v.businessId = kServerBusiness;
                v.supplierId = 55;
                v.taxParties = parties;
                request = purchasesave::purchaseRequest(v);
            } else {
                purchasereturnsave::DebitNoteValues v;
                v.hasSupplier = true;
                v.supplierId = 55;
                v.discount = discount;
                v.netTotal = net;
                v.roundOffOn = inputs.roundOffOn;
                v.roundOffAdd = inputs.roundOffAdd;
                v.roundOffText = inputs.roundOffText;
                v.businessId = kServerBusiness;
                v.taxParties = parties;
                request = purchasereturnsave::debitNoteRequest(v);
                // The debit note's products are set on the finished request, while the sale return
                // takes them among its values. The sale and the purchase are given no product list
                // here.
                request.productsOverride = m_provider->productsForApi();
            }
            request.loaderAlreadyShown = false;
            request.panelNavProvider = &m_panels;
            commontest::Outcome<bool> saved;
            m_provider->InvoiceAdd(request, nullptr, saved.completion());
            QVERIFY(saved.wait() && saved.value == true);
            QString billId;
            // The screens log records the saved bill as "after:" followed by its id; "after:12"
            // gives "12". If there are several such entries the last one counts, and none at all
            // fails the test.
            for (const QString &entry : std::as_const(m_screens.log)) {
                if (entry.startsWith(QLatin1String("after:"))) {
                    billId = entry.mid(6);
                }
            }
            QVERIFY(!billId.isEmpty());
            const Json seen = carttest::savesSeen(kServerToken);
            QVERIFY(!seen.empty());
            const QString where =
                QStringLiteral("cart %1 (kind %2, %3, %4): ")
                    .arg(cart)
                    .arg(kind)
                    .arg(inter ? "IGST" : "CGST + SGST", beforeTax ? "before tax" : "with tax");
            // Taken from the last save the server recorded, so this is the tax mode that was
            // really sent and not the one in the request object.
            const QString sentType = commontest::text(seen.back()["fields"]["gst_type"]);
            if (sentType != (inter ? QStringLiteral("igst") : QStringLiteral("cgst_sgst"))) {
                report << where + QStringLiteral("gst_type ") + sentType;
            }

            // Read back by the app, and every output against the editor.
            commontest::Outcome<bool> loaded;
            // The reply must have arrived before billDetails() is read. The details are then
            // copied, so the checks below work on a bill of their own.
            m_provider->getgetbill(billId, nullptr, loaded.completion());
            QVERIFY(loaded.wait() && loaded.value == true && m_provider->billDetails());
            const BillDetailsModel reply = *m_provider->billDetails();
            const QString storedType = BillFigures::jsonText(BillFigures::billOf(reply)->gst_type);
            if (storedType != sentType) {
                report << where + QStringLiteral("stored as ") + storedType;
            }
            // PDFs are made for carts 0, 12, 24 and 36. These are all of kind 1 and between them
            // cover both tax modes with rows with and before tax.
            QStringList faults = checkAll(reply, beforeTax, cart % 12 == 0);
            const BillFigures figures(BillFigures::billOf(reply), settingsFor(beforeTax));
            const BillSums sums = figures._sums();
            const auto differs = [&faults](const char *what, const Decimal &printed,
                                           const Decimal &shown) {
                if (printed != shown) {
                    faults << QStringLiteral("%1 %2 / editor %3")
                                  .arg(QLatin1String(what), fmt(printed), fmt(shown));
                }
            };
            // The editor holds prices with tax, so its subtotal can match the bill's just when the
            // rows are shown with tax. The gross, discount, round-off and net must match under
            // either setting.
            if (!beforeTax) {
                differs("subtotal", sums.subtotal, itemsSubtotal);
            }
            differs("gross", sums.grossTotal, grand);
            differs("discount", sums.discount, discount);
            differs("round off", sums.roundOff, typed);
            differs("net", sums.netTotal, net);
            for (const GstBreakdownRow &row : sums.gstRows) {
                // Under IGST each row must have no CGST or SGST and an IGST above or below zero;
                // in the other mode a row must not look like that. A row with no tax at all would
                // be a fault under IGST, so items at 0 percent must not produce a GST row there.
                if (inter != (row.cgst.isZero() && row.sgst.isZero() && !row.igst.isZero())) {
                    faults << QStringLiteral("GST row at %1 split as the other mode")
                                  .arg(fmt(row.pct));
                }
            }
            if (!faults.isEmpty()) {
                report << where + faults.join(QStringLiteral("; "));
            }
        }
        // Judged once after the loop, so the message lists each faulty cart with its kind, tax
        // mode and row setting.
        QVERIFY2(report.isEmpty(), qPrintable(report.join(QLatin1Char('\n'))));
    }
};

// The test class is declared in this source file, so the moc output has to be included after it;
// without it the class has no meta-object and the program does not link.
QTEST_MAIN(BillSumsTest)
#include "test_bill_sums.moc"
