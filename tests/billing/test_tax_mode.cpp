/*
 * Checks that one bill is taxed the same way, as IGST or as CGST + SGST, from the editor through
 * to the printed outputs. Each data row sets the GSTINs of business and party, opens the editor on
 * a new or a scripted bill and presses save. The gst_type and products of the captured request are
 * then put into a server-style reply, from which the preview, the receipt and both PDFs are built.
 * Because each stage uses the result of the one before, the order within the test matters. The
 * sale state is shared by the rows, so hooks, seams, catalogue and saves are reset before each
 * one.
 */
#include <QBuffer>
#include <QPdfDocument>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "billing/BillFooterSections.h"
#include "billing/BillingScreens.h"
#include "billing/SaleBillHooks.h"
#include "billing/SaleBillSave.h"
#include "billing/SaleBillTestSupport.h"
#include "billing/SaleCartLine.h"
#include "billview/pdf/BillPdfDocument.h"
#include "billview/receipt/InvoiceReceipt.h"
#include "billview/view/BillPreview.h"
#include "core/preferences/PrefStore.h"
#include "core/preferences/PrefUtils.h"
#include "core/theme/AppFonts.h"
#include "models/rules/ReadReply.h"

using namespace salebilltest;
using carttest::cartRow;

namespace {

const QString kTaxToken = QStringLiteral("sale-bill-tax-mode-test");
constexpr qint64 kTaxBusiness = 7334;
// The first two digits of a GSTIN are the state code. These give 27 for the business and 27 or 29
// for the party, which is the part that decides the mode.
const char *kMaharashtra = "27AAACS1234A1Z1";
const char *kMaharashtraParty = "27ABCDE1234F1Z5";
const char *kKarnatakaParty = "29ABCDE1234F1Z5";

// Returns empty text when no such label exists, so a polling comparison can call it before the
// line is built and simply try again. The search covers nested children.
QString labelText(const QWidget *root, const char *name) {
    const auto *label = root->findChild<QLabel *>(QString::fromLatin1(name));
    return label ? label->text() : QString();
}

// Joins the text of all pages, so a caller finds a word wherever the layout puts it. The buffer is
// declared before the document and so outlives it, as the document reads from it. A failed load
// gives zero pages and therefore empty text.
QString pdfTextOf(const QByteArray &bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument pdf;
    pdf.load(&buffer);
    QStringList pages;
    for (int i = 0; i < pdf.pageCount(); ++i) {
        pages << pdf.getAllText(i).text();
    }
    return pages.join(QLatin1Char('\n'));
}

}  // namespace

// init() and cleanup() run around each data row, so a row has its own window, while the business
// state behind saleState() lives on between rows.
class TaxModeTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<EditorWindow> m_window;
    // Attached to the sale state again for each row, after its log is emptied.
    carttest::SaveScreensLog m_screens;

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        PrefStore::init(m_dir.filePath("preferences.json"));
        PrefUtils::setToken(kTaxToken);
        registerBillingScreens();
        // The font folder is found through an environment variable, which must be set for the run;
        // loading no face at all fails the whole class here and not later in a layout.
        QVERIFY(AppFonts::loadFaces(qEnvironmentVariable("TANDIRO_BIN") +
                                    QStringLiteral("/data/assets/fonts")) > 0);
        // The PDF faces are loaded separately, and oneModeEverywhere() dereferences the result of
        // the same call without checking it again.
        QVERIFY(BillPdfDocument::loadFaces());
    }

    void init() {
        resetSaleBillHooks();
        resetBillFooterSeams();
        resetSaleSaveSeams();
        // Set after the seams are reset, so the reset can't replace it. Saves then see the fixed
        // time 09:07:41 and don't depend on when the test runs.
        saleSaveSeams().clock = [] { return QTime(9, 7, 41); };
        m_screens.log.clear();
        m_screens.attach(saleState());
        cataloguetest::reset(kTaxToken);
        carttest::resetSaves(kTaxToken);
        // The window is created only after the business is ready, since the editor opened in it
        // works on that state.
        QVERIFY(prepareBusiness(kTaxToken, kTaxBusiness));
        m_window = std::make_unique<EditorWindow>();
    }
    void cleanup() { m_window.reset(); }

    // One rule from the state codes of business and party: the editor's line labels, the
    // save's gst_type and the saved bill's view, receipt and PDFs all tax the same way.
    void oneModeEverywhere_data() {
        // GSTINs of the two sides; an empty one means that there is no state code to compare.
        QTest::addColumn<QString>("business");
        QTest::addColumn<QString>("party");
        QTest::addColumn<QString>("stored");  // the edited bill's gst_type; "" a new bill
        QTest::addColumn<bool>("interState");
        QTest::newRow("same state") << kMaharashtra << kMaharashtraParty << "" << false;
        QTest::newRow("other state") << kMaharashtra << kKarnatakaParty << "" << true;
        // With one code missing, a new bill has no stored mode to fall back on and is taxed as
        // CGST + SGST.
        QTest::newRow("party without GSTIN") << kMaharashtra << ""
                                             << "" << false;
        QTest::newRow("business without GSTIN") << "" << kKarnatakaParty << "" << false;
        QTest::newRow("edited IGST bill") << kMaharashtra << kKarnatakaParty << "igst" << true;
        QTest::newRow("edited CGST + SGST bill")
            << kMaharashtra << kMaharashtraParty << "cgst_sgst" << false;
        // Saved with halves across states before the rule was one: an edit mends it.
        QTest::newRow("edited halves bill of another state")
            << kMaharashtra << kKarnatakaParty << "cgst_sgst" << true;
        // No state codes to go by: the stored mode stands.
        QTest::newRow("edited IGST bill, party without GSTIN") << kMaharashtra << ""
                                                               << "igst" << true;
    }
    // A new bill and an edited one are set up so that both reach the editor with two units of
    // stock item 102 at 18 %. The checks after that point can then expect the same amounts for
    // either path.
    void oneModeEverywhere() {
        QFETCH(QString, business);
        QFETCH(QString, party);
        QFETCH(QString, stored);
        QFETCH(bool, interState);
        // Changes only the GSTIN on a copy of the selected business and sets it back before the
        // editor opens, so the other fields stay as prepareBusiness() left them.
        MybusinessDatum shop = *saleState().selectedBusiness();
        shop.gst_no = business;
        saleState().setSelectedBusiness(shop);

        const bool edit = !stored.isEmpty();
        InvoiceCreateBill *editor = nullptr;
        if (edit) {
            // The line's rate of 100 is without tax: at 18 % it makes a price of 118, which is why
            // the editor's label shows 18.00 of tax per unit.
            const ordered_json bill = {{"status", true},
                                       {"data",
                                        {{"bill",
                                          {{"id", 4810},
                                           {"bill_type", 1},
                                           {"invoice_date", "2025-03-05"},
                                           {"gst_type", stored.toStdString()},
                                           {"bussiness_gst_number", business.toStdString()},
                                           {"party_id", 55},
                                           {"party_name", "Asha Traders"},
                                           {"contact_number", "9800000001"},
                                           {"gst_number", party.toStdString()},
                                           {"discount_value", "0"},
                                           {"bill_items", ordered_json::parse(R"([
                        {"stock_id":102,"qty":2,"rate":100,"gst_pct":18}])")}}}}}};
            // The reply has to be scripted before getgetbill() asks for it, and the prefill has to
            // wait until the bill is loaded. Only then is the editor opened on it.
            QVERIFY(carttest::scriptSave(kTaxToken, QStringLiteral("getbill"), bill));
            commontest::Outcome<bool> loaded;
            saleState().getgetbill(QStringLiteral("4810"), nullptr, loaded.completion());
            QVERIFY(loaded.wait() && loaded.value == true);
            saleState().prefillInvoiceForEdit(*saleState().billDetails());
            editor = m_window->open({.isEdit = true, .orderId = QStringLiteral("4810")}, 1280);
            QVERIFY(editor);
        } else {
            editor = m_window->open({}, 1280);
            QVERIFY(editor);
            // The party is chosen after the editor is open, so the editor has to follow the change
            // of party and not just read it at the start.
            PartyListDatum named;
            named.id = 55;
            named.party_name = QStringLiteral("Asha Traders");
            named.contact_number = QStringLiteral("9800000001");
            named.gst_number = party;
            saleState().setSelectedParty(named);
            saleState().setBillQtyOfRow(cartRow(saleState(), 102), Decimal::fromWhole(2));
        }

        // The editor.
        const QString mode = interState ? saletotals::kIgst : saletotals::kCgstSgst;
        // These checks poll, because the lines and their labels may appear only after events have
        // been processed. The list must be non-empty before first() is used.
        QTRY_VERIFY(!editor->lines().isEmpty());
        QTRY_COMPARE(editor->gstMode(), mode);
        QTRY_COMPARE(labelText(editor->lines().first(), "gstBreakdown"),
                     interState ? QStringLiteral("IGST 18.00% @ 18.00")
                                : QStringLiteral("(CGST 9.00%)  \u20B99.00 + (SGST 9.00%)  "
                                                 "\u20B99.00"));

        // The request.
        QTest::mouseClick(editor->findChild<QPushButton *>("saveBill"), Qt::LeftButton);
        // The save is sent asynchronously, so the test waits up to 8 seconds for the request;
        // front() below needs at least one recorded save.
        QVERIFY(QTest::qWaitFor([] { return !carttest::savesSeen(kTaxToken).empty(); }, 8000));
        const ordered_json fields = carttest::savesSeen(kTaxToken).front()["fields"];
        const QString gstType = commontest::text(fields["gst_type"]);
        QCOMPARE(gstType, interState ? QStringLiteral("igst") : QStringLiteral("cgst_sgst"));

        // The saved bill as the server gives it back, read by every output.
        ordered_json items = ordered_json::array();
        // The products field is a JSON text inside the form fields, so it is parsed a second time.
        // The request's "quantity" becomes "qty", the name used in the bill reply.
        for (const ordered_json &line :
             ordered_json::parse(fields["products"].get<std::string>())) {
            items.push_back({{"id", items.size() + 1},
                             {"product_name", line["product_name"]},
                             {"qty", line["quantity"]},
                             {"rate", line["rate"]},
                             {"gst_pct", line["gst_pct"]},
                             {"batch_id", nullptr},
                             {"item", ordered_json::array()},
                             {"inovicebatch", ordered_json::array()}});
        }
        // Uses the gst_type that was actually sent, not the expected one, so the outputs below are
        // checked against what the save would store.
        const ordered_json saved = {{"status", true},
                                    {"data",
                                     {{"bill",
                                       {{"id", 4811},
                                        {"invoice_prefix", "INV-"},
                                        {"invoice_id", 61},
                                        {"bill_type", 1},
                                        {"is_gst", 1},
                                        {"status", "1"},
                                        {"gst_type", gstType.toStdString()},
                                        {"bussiness_name", "Sharma Store"},
                                        {"bussiness_gst_number", business.toStdString()},
                                        {"party_name", "Asha Traders"},
                                        {"gst_number", party.toStdString()},
                                        {"total_amount", fields["total_amount"]},
                                        {"balance_due_amount", "0"},
                                        {"bill_items", items}}}}}};
        const auto reply =
            rules::readReply<BillDetailsModel>(QByteArray::fromStdString(saved.dump()));
        QVERIFY(reply);
        BillViewSettings settings;
        // Only id 9 is reported as on, and the same settings go to the preview, the PDFs and the
        // receipt.
        settings.isPermissionIdOn = [](qint64 id, bool) { return id == 9; };
        const BillFigures figures(BillFigures::billOf(reply.value()), settings);
        QCOMPARE(BillFigures::_isIgst(figures.bill()), interState);

        // The bill view.
        bool previewIgst = false;
        bool previewHalves = false;
        // Both flags start as false, so a preview without a GST table heading fails in either
        // mode: one of the two comparisons below expects true.
        for (const BillPreviewRow &row : BillPreview::rows(figures, QString())) {
            if (row.kind == BillPreviewRow::Kind::GstTableHeading) {
                previewIgst = row.cells.contains(QStringLiteral("IGST"));
                previewHalves = row.cells.contains(QStringLiteral("CGST"));
            }
        }
        QCOMPARE(previewIgst, interState);
        QCOMPARE(previewHalves, !interState);

        // The receipt.
        InvoiceReceipt::Sources sources;
        sources.paperSize = QStringLiteral("80mm");
        sources.settings = settings;
        const InvoiceReceipt::Result receipt =
            InvoiceReceipt::buildWithLogo(reply.value(), sources, std::nullopt);
        QVERIFY(receipt.ok);
        // Two units at 100 give 200, and 18 % of that is 36.00, or 18.00 for each half. The label
        // and amount are searched in the raw receipt bytes.
        QCOMPARE(receipt.bytes.contains("IGST: 36.00"), interState);
        QCOMPARE(receipt.bytes.contains("CGST: 18.00"), !interState);
        QCOMPARE(receipt.bytes.contains("SGST: 18.00"), !interState);

        // Both PDFs.
        for (const BillPdfDocument::Layout layout :
             {BillPdfDocument::Layout::PrintPage, BillPdfDocument::Layout::ShareFile}) {
            // Both layouts get the same figures, so a difference in mode can only come from the
            // layout itself.
            const QString text = pdfTextOf(
                BillPdfDocument::pdfBytes(layout, figures, *BillPdfDocument::loadFaces(), {},
                                          QPageSize(QPageSize::A4), QStringLiteral("t")));
            // Comes before the tax words, since "IGST" or "CGST" would also be absent from a text
            // that could not be read. On failure the extracted text is printed.
            QVERIFY2(text.contains(QStringLiteral("NET TOTAL")), qPrintable(text));
            QCOMPARE(text.contains(QStringLiteral("IGST")), interState);
            QCOMPARE(text.contains(QStringLiteral("CGST")), !interState);
        }
    }
};

// As the Q_OBJECT class is defined in this source file, its moc output is included after it.
QTEST_MAIN(TaxModeTest)
#include "test_tax_mode.moc"
