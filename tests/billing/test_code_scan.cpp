/*
 * Runs the billing code scan through three levels: the sale and purchase matching rules on a plain
 * list, the purchase scan on the business state, and the sale editor with camera frames, direct
 * codes and phone results. The editor tests share one window and one business state. Before every
 * test function and data row the server state is reset and the cart loaded again, so quantities
 * start from known rows. Sheets are replaced by recorders that write text into a list, which lets
 * a test tell an opened sheet from an added unit. The results are read back from cart quantities,
 * the snack bar, the haptics counter and that list.
 */
#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include "billing/BillingScreens.h"
#include "billing/CodeScanRules.h"
#include "billing/InvoiceCreateBill.h"
#include "billing/PurchaseScanRules.h"
#include "billing/SaleBillHooks.h"
#include "billing/SaleCodeScan.h"
#include "billing/SaleScanHooks.h"
#include "billing/SaleScannerBox.h"
#include "boot/SaleScanWiring.h"
#include "core/base/AppPaths.h"
#include "core/container/ProviderContainer.h"
#include "core/preferences/PrefStore.h"
#include "core/preferences/PrefUtils.h"
#include "core/realtime/SocketIoClient.h"
#include "core/realtime/SocketManager.h"
#include "home/scanner/CameraCodeScanner.h"
#include "home/scanner/Haptics.h"
#include "home/scanner/ScanBoxCameraView.h"
#include "shared/BillCartTestSupport.h"
#include "shared/ManualTimers.h"
#include "shared/WidgetWaits.h"
#include "ui/NoticeHost.h"

using namespace carttest;
using codescan::ScanAction;

// QFETCH and addColumn carry values through Qt's meta-type system, so the enum has to be declared
// to it. The macro specialises a Qt template and therefore stands at global scope, outside the
// unnamed namespace below.
Q_DECLARE_METATYPE(codescan::ScanAction)

namespace {

// One token goes into the preferences, the socket and the calls to the test server, so the resets,
// the armed phone results and the app itself all speak of the same session.
const QString kScanToken = QStringLiteral("code-scan-test");

// Builds a row through the same JSON reader the list model offers, so odd field types go through
// real parsing. A row the reader refuses comes back as a null pointer.
StockRow scanRow(ordered_json json) {
    auto read = StockListDatum::fromJson(json);
    return read ? std::make_shared<StockListDatum>(std::move(read).value()) : nullptr;
}

// The rows of the matching tables, in list order. Row 0 has neither barcode nor SKU; rows 1
// and 2 both answer "00123" (1 by SKU-00123, 2 by barcode) so list order decides.
QList<StockRow> matchingRows() {
    // Beyond the ids, the tracking fields decide the action: Dal has one batch, Rice two, and Oil
    // is batch tracked with none. Loose has neither stock_id nor product_id and leads to
    // missingId, while Salt has only a product_id, which is enough to be added.
    const ordered_json rows = ordered_json::array({
        {{"stock_id", 1}, {"product_name", "Blank"}, {"barcode", ""}, {"sku", ""}},
        {{"stock_id", 2}, {"product_name", "Pens"}, {"sku", "SKU-00123"}},
        {{"stock_id", 3}, {"product_name", "Ink"}, {"barcode", "00123"}},
        {{"stock_id", 4}, {"product_name", "Tea"}, {"barcode", "8901234567890"}, {"sku", "tea-1"}},
        {{"stock_id", 5},
         {"product_name", "Phone"},
         {"tracking_type", "imei_serial"},
         {"barcode", "PH-1"},
         {"imei", ordered_json::array({{{"id", 1}, {"imei_number", "3566-1"}}})}},
        {{"stock_id", 6},
         {"product_name", "Dal"},
         {"tracking_type", "batch"},
         {"barcode", "DAL"},
         {"batches", ordered_json::array({cartBatch(61, 4, 90)})}},
        {{"stock_id", 7},
         {"product_name", "Rice"},
         {"tracking_type", "batch"},
         {"barcode", "RICE"},
         {"batches", ordered_json::array({cartBatch(71, 4, 90), cartBatch(72, 4, 95)})}},
        {{"stock_id", 8}, {"product_name", "Oil"}, {"tracking_type", "batch"}, {"barcode", "OIL"}},
        {{"product_name", "Loose"}, {"barcode", "LOOSE"}},
        {{"product_id", 9010}, {"product_name", "Salt"}, {"barcode", "SALT"}},
    });
    QList<StockRow> list;
    // The JSON array order becomes the list order. The rules take the first match, so moving a row
    // above can change the expected product.
    for (const ordered_json &row : rows) {
        list << scanRow(row);
    }
    return list;
}

// Bill rows on the test server: Tea and Soap by barcode, Rice with three batches, Dal with
// one batch (expired in the variant) and a serial Phone.
ordered_json billRows(bool dalExpired = false) {
    // Works on its own list of rows, so a changed barcode or the expired Dal never leaks into the
    // next call. The ids used here are the ones the tests look up again with cartRow().
    ordered_json rows = cartRows();
    for (ordered_json &row : rows) {
        // The default 0 covers a row without a stock_id: it equals none of the ids below, and the
        // row stays as it is.
        if (row.value("stock_id", 0) == 101) {
            row["barcode"] = "8901234567890";
        } else if (row.value("stock_id", 0) == 102) {
            row["barcode"] = "4006381333931";
        } else if (row.value("stock_id", 0) == 103) {
            row["barcode"] = "RICE-1";
        } else if (row.value("stock_id", 0) == 106) {
            row["barcode"] = "PHONE-1";
        }
    }
    // Dal gets an id of its own, 107, and a single batch. The expired flag is the only thing that
    // differs between the two variants, so a different quantity after a scan can come only from
    // it.
    rows.push_back({{"stock_id", 107},
                    {"product_id", 5107},
                    {"product_name", "Dal"},
                    {"tracking_type", "batch"},
                    {"sale_price", "90"},
                    {"barcode", "DAL-1"},
                    {"units", ordered_json::array({cartUnit(1, "pc", 1, 90, 70, true)})},
                    {"batches", ordered_json::array({cartBatch(1071, 5, 90, dalExpired)})}});
    return rows;
}

// The folder comes from the environment. If the variable is unset the path starts at "/scanner/",
// the picture loads as null, and the isNull() check in the camera test reports it.
QString scannerFixture(const char *name) {
    return qEnvironmentVariable("TANDIRO_FIXTURES") + QStringLiteral("/scanner/") +
           QLatin1String(name);
}

}  // namespace

// Holds what outlives a single test: the window, its layout and the record of opened sheets.
// Editors are made by open() and removed by close() within each test, while the business state
// lives in the app container and is refilled by init().
class CodeScanTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Top-level window that hosts the editors. The notice host is looked up by this window, so
    // snack bar texts are read from it and not from an editor.
    QWidget m_window;
    // Created in initTestCase() with the window as its parent, which then owns it.
    QVBoxLayout *m_windowLayout = nullptr;
    QStringList m_sheets;  // "batch <name>" / "serial <name>" as opened

    // Reads the provider from the app container, so the tests look at the same cart rows that the
    // scans change.
    AddBusinesProvider *business() { return appContainer().read(addBusinesProvider); }

    // Makes an editor and waits until it has started and been laid out. The window is resized
    // first because the width picks the scan path: the tests use 420 for the camera and 1280 for
    // the phone. Returns null if the factory gives another type, if the startup signal does not
    // come within 8 seconds, or if the layout does not settle.
    InvoiceCreateBill *open(int width) {
        m_window.resize(width, 900);
        auto *editor = qobject_cast<InvoiceCreateBill *>(makeInvoiceCreateBill({}));
        if (editor == nullptr) {
            return nullptr;
        }
        m_windowLayout->addWidget(editor);
        // The spy counts only signals sent after it is made, and wait() needs a new one while it
        // runs the event loop. It is therefore set up before control goes back to that loop.
        QSignalSpy started(editor, &InvoiceCreateBill::startupFinished);
        if (!started.wait(8000) || !widgetwaits::laidOut(editor)) {
            return nullptr;
        }
        return editor;
    }

    // Deletes the editor at once and not through deleteLater(), so its widgets and timers are gone
    // before the next test puts another editor into the same layout.
    void close(InvoiceCreateBill *editor) {
        m_windowLayout->removeWidget(editor);
        delete editor;
    }

    QString snackBar() { return NoticeHost::forWindow(&m_window)->currentSnackBarText(); }

    // Saves a picture for a person to look at. No test reads it back, and the results of mkpath()
    // and save() do not decide whether a test passes.
    void shoot(QWidget *widget, const QString &name) {
        QDir().mkpath(QStringLiteral(TANDIRO_BILLING_SHOTS));
        widget->grab().save(QStringLiteral(TANDIRO_BILLING_SHOTS "/") + name + ".png");
    }

    // Finds the box by its object name, so renaming "scannerBox" makes this return null.
    static SaleScannerBox *boxOf(InvoiceCreateBill *editor) {
        return editor->findChild<SaleScannerBox *>(QStringLiteral("scannerBox"));
    }

private Q_SLOTS:
    // Runs once before all tests. The preferences go to a temporary folder, so the user's own are
    // left alone. The token is set before the socket connects, and the screens and hooks are in
    // place before the first editor is made.
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        PrefStore::init(m_dir.filePath("preferences.json"));
        PrefUtils::setToken(kScanToken);
        SocketManager::instance().setAuthToken(kScanToken);
        SocketIoClient *socket = SocketManager::instance().socket();
        socket->connect();
        // qWaitFor() keeps the event loop running, which the socket needs to finish connecting.
        // Without a connection in 5 seconds the setup fails and none of the tests run.
        QVERIFY(QTest::qWaitFor([socket] { return socket->connected(); }, 5000));
        registerBillingScreens();
        installSaleScanWiring();
        SaleBillHooks &hooks = saleBillHooks();
        // These hooks replace the real sheets. Scanning Rice leaves "batch Rice" in m_sheets, and
        // no dialog opens that a test would have to close.
        hooks.openBatchSheet = [this](QWidget *, const StockRow &row) {
            m_sheets << QStringLiteral("batch ") + row->product_name.value_or(QString());
        };
        hooks.openSerialSheet = [this](QWidget *, const StockRow &row) {
            m_sheets << QStringLiteral("serial ") + row->product_name.value_or(QString());
        };
        m_windowLayout = new QVBoxLayout(&m_window);
        // With no margins the editor spans the whole window, so the width given to open() is the
        // width it lays itself out for.
        m_windowLayout->setContentsMargins(0, 0, 0, 0);
        m_window.show();
    }

    // Qt Test calls this before each test function and before each data row. The server is reset
    // first and the cart loaded last, so every case begins with an empty sheet record and freshly
    // loaded rows.
    void init() {
        cataloguetest::reset(kScanToken);
        call(HttpMethod::post, QStringLiteral("test/phonescan/reset"),
             ordered_json{{"token", kScanToken.toStdString()}});
        call(HttpMethod::post, QStringLiteral("test/scanbill/reset"),
             ordered_json{{"token", kScanToken.toStdString()}});
        m_sheets.clear();
        QVERIFY(loadCart(*business(), kScanToken, billRows()));
    }

    // --- The two rules, on a plain list.

    void saleRule_data() {
        // The column names and types must be the same as in the QFETCH lines of saleRule(),
        // otherwise the fetch fails at run time.
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("product");  // empty: no row
        QTest::addColumn<ScanAction>("action");
        QTest::addColumn<QString>("message");
        QTest::newRow("barcode") << "8901234567890"
                                 << "Tea" << ScanAction::addQuantity << "Tea added successfully";
        QTest::newRow("SKU in another case, blanks around")
            << "  TEA-1 "
            << "Tea" << ScanAction::addQuantity << "Tea added successfully";
        QTest::newRow("sku- form: the first of SKU-00123 and 00123")
            << "sku-00123 "
            << "Pens" << ScanAction::addQuantity << "Pens added successfully";
        QTest::newRow("bare number reaches the SKU- row too")
            << "00123"
            << "Pens" << ScanAction::addQuantity << "Pens added successfully";
        // The code is in lower case and the barcode is PH-1, so the sale rule ignores case for
        // barcodes too. Nothing has been added yet when a sheet opens, hence the empty message.
        QTest::newRow("serial row, one serial") << "ph-1"
                                                << "Phone" << ScanAction::openSerial << "";
        QTest::newRow("one batch") << "DAL"
                                   << "Dal" << ScanAction::addToBatch << "Dal added successfully";
        QTest::newRow("two batches") << "RICE"
                                     << "Rice" << ScanAction::openBatch << "";
        QTest::newRow("no batch") << "OIL"
                                  << "Oil" << ScanAction::openBatch << "";
        // The message repeats the code as scanned, "loose", and not the product name "Loose".
        QTest::newRow("no ids") << "loose"
                                << "Loose" << ScanAction::missingId
                                << "Product ID missing for: loose";
        QTest::newRow("product id only")
            << "SALT"
            << "Salt" << ScanAction::addQuantity << "Salt added successfully";
        QTest::newRow("no match") << "777"
                                  << "" << ScanAction::noMatch << "No match for scanned code: 777";
        // The blank row never matches, not even a blank code.
        QTest::newRow("blank") << "   "
                               << "" << ScanAction::noMatch << "No match for scanned code: ";
        // With the prefix taken off nothing is left, and that must not match row 0, whose barcode
        // and SKU are both empty.
        QTest::newRow("only the prefix")
            << "SKU-"
            << "" << ScanAction::noMatch << "No match for scanned code: SKU-";
    }
    // A missing row is compared as an empty product name. The message is built from the trimmed
    // code, so "  TEA-1 " still gives a clean text and a blank code ends right after the colon.
    void saleRule() {
        QFETCH(QString, code);
        QFETCH(QString, product);
        QFETCH(ScanAction, action);
        QFETCH(QString, message);
        const codescan::ScanMatch match = codescan::saleScanMatch(matchingRows(), code);
        QVERIFY(!match.error);
        QCOMPARE(match.row ? match.row->product_name.value_or(QString()) : QString(), product);
        QCOMPARE(match.action, action);
        QCOMPARE(codescan::scanMessage(match, code.trimmed()), message);
    }

    // A barcode stored as a JSON number matches by its digits; one of another kind is passed
    // by (the row still matches by SKU), and neither stops the rows after it.
    void aBarcodeThatIsNoTextStopsNoScan() {
        QList<StockRow> rows = matchingRows();
        // Both odd rows go in front of the others, so a scan for DAL has to get past them before
        // it reaches Dal at index 7.
        rows.insert(0, scanRow({{"stock_id", 99}, {"product_name", "Odd"}, {"barcode", 8904242}}));
        rows.insert(1, scanRow({{"stock_id", 98},
                                {"product_name", "Listed"},
                                {"barcode", ordered_json::array({"x"})},
                                {"sku", "LST"}}));
        for (const QString &code :
             {QStringLiteral("DAL"), QStringLiteral("8904242"), QStringLiteral("lst")}) {
            const codescan::ScanMatch sale = codescan::saleScanMatch(rows, code);
            // Checks the error flag and the row before the lines below dereference the match. The
            // code is printed on failure, because the loop would not show which of the three it
            // was.
            QVERIFY2(!sale.error && sale.row, qPrintable(code));
        }
        QCOMPARE(codescan::saleScanMatch(rows, QStringLiteral("DAL")).row->product_name,
                 QStringLiteral("Dal"));
        QCOMPARE(codescan::saleScanMatch(rows, QStringLiteral("8904242")).row->stock_id, 99);
        QCOMPARE(codescan::saleScanMatch(rows, QStringLiteral("lst")).row->stock_id, 98);
        QCOMPARE(codescan::purchaseScanMatch(rows, QStringLiteral("8904242")).row->stock_id, 99);
        QCOMPARE(codescan::purchaseScanMatch(rows, QStringLiteral("DAL")).row->product_name,
                 QStringLiteral("Dal"));
    }

    void purchaseRule_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("product");
        QTest::addColumn<ScanAction>("action");
        // The purchase rule trims blanks but then compares exactly. "00123" therefore finds Ink by
        // its barcode, where the sale rule takes Pens from SKU-00123 one row earlier.
        QTest::newRow("barcode, blanks around") << " 00123\t"
                                                << "Ink" << ScanAction::addQuantity;
        QTest::newRow("SKU exactly") << "SKU-00123"
                                     << "Pens" << ScanAction::addQuantity;
        QTest::newRow("no SKU- normalising") << "sku-00123"
                                             << "" << ScanAction::noMatch;
        QTest::newRow("case counts") << "TEA-1"
                                     << "" << ScanAction::noMatch;
        QTest::newRow("serial") << "PH-1"
                                << "Phone" << ScanAction::openSerial;
        // A purchase picks its batch even when there is one.
        QTest::newRow("one batch") << "DAL"
                                   << "Dal" << ScanAction::openBatch;
        QTest::newRow("two batches") << "RICE"
                                     << "Rice" << ScanAction::openBatch;
        QTest::newRow("no match") << "777"
                                  << "" << ScanAction::noMatch;
        QTest::newRow("blank") << "  "
                               << "" << ScanAction::noMatch;
    }
    // Checks only the row and the action. The texts of a purchase scan are covered by
    // purchaseScanActs().
    void purchaseRule() {
        QFETCH(QString, code);
        QFETCH(QString, product);
        QFETCH(ScanAction, action);
        const codescan::ScanMatch match = codescan::purchaseScanMatch(matchingRows(), code);
        QCOMPARE(match.row ? match.row->product_name.value_or(QString()) : QString(), product);
        QCOMPARE(match.action, action);
    }

    // Through the business state: a plain row gets a unit, a batch row its sheet.
    void purchaseScanActs() {
        business()->setBillMode(3);
        // The purchase scan gets its sheets as an argument and not from the sale hooks. The order
        // matters: the serial callback comes first, then the batch one. Both write into the same
        // record as the hooks.
        const codescan::PurchaseScanSheets sheets{
            [this](const StockRow &row) { m_sheets << "serial " + *row->product_name; },
            [this](const StockRow &row) { m_sheets << "batch " + *row->product_name; }};
        QCOMPARE(
            codescan::applyPurchaseScan(*business(), QStringLiteral(" 8901234567890 "), sheets),
            QStringLiteral("Tea added successfully"));
        QCOMPARE(cartRow(*business(), 101)->qtyController, QStringLiteral("1"));
        // An empty text means that nothing was added: the batch sheet takes over from here. The
        // last check of this test confirms that Dal stays at 0.
        QCOMPARE(codescan::applyPurchaseScan(*business(), QStringLiteral("DAL-1"), sheets),
                 QString());
        QCOMPARE(codescan::applyPurchaseScan(*business(), QStringLiteral("nothing"), sheets),
                 QStringLiteral("No match for scanned code: nothing"));
        // Exactly one entry shows that neither the plain Tea scan nor the code without a match
        // opened a sheet.
        QCOMPARE(m_sheets, QStringList{QStringLiteral("batch Dal")});
        QCOMPARE(cartRow(*business(), 107)->qtyController, QStringLiteral("0"));
    }

    // --- The sale editor.

    // A code picture fed the way camera frames go: the item gets one more unit, the
    // vibration comes, and with the sound missing only the sound is left out. The same
    // picture again inside the lock adds nothing.
    void cameraCodeAddsTheItem() {
        InvoiceCreateBill *editor = open(420);
        QVERIFY(editor);
        SaleScannerBox *box = boxOf(editor);
        QVERIFY(box);
        shoot(box, QStringLiteral("scanner-box-inactive"));
        // This test depends on the sound file being absent. Adding it to the assets makes this
        // line fail, and the silent case would then need another setup.
        QVERIFY(!QFileInfo::exists(AppPaths::asset(QStringLiteral("assets/audio/scansound.mp3"))));
        QVERIFY(!editor->codeScan()->_beepReady());

        QTest::mouseClick(box->activateButton(), Qt::LeftButton);
        QVERIFY(editor->codeScan()->_scannerActive());
        auto *view = qobject_cast<ScanBoxCameraView *>(box->cameraView());
        QVERIFY(view);
        QVERIFY(!box->activateButton()->isVisible());

        // The haptics counter is static and keeps running across tests, so only the difference to
        // this value means anything.
        const int pulses = Haptics::mediumCount();
        const QImage picture(scannerFixture("ean13.png"));
        QVERIFY(!picture.isNull());
        view->controller().feedFrame(picture);
        // The shared row is fetched once and read again later. Its quantity changes in place, so
        // the pointer shows each new value.
        const StockRow tea = cartRow(*business(), 101);
        // The frame may be decoded later than feedFrame() returns, so the quantity is polled while
        // the event loop runs.
        QTRY_COMPARE(tea->qtyController, QStringLiteral("1"));
        QCOMPARE(snackBar(), QStringLiteral("Tea added successfully"));
        QCOMPARE(Haptics::mediumCount(), pulses + 1);
        QVERIFY(widgetwaits::drawn(box));
        shoot(box, QStringLiteral("scanner-box-active"));

        // Real timers run in this test, so the second frame must arrive within 1.2 seconds of the
        // first code for the lock to hold it back.
        view->controller().feedFrame(picture);
        QTest::qWait(300);  // the same code again adds nothing: a bounded look
        QCOMPARE(tea->qtyController, QStringLiteral("1"));
        close(editor);
    }

    // The 1.2 s lock: dropped codes do not extend it; a code after it is taken. The idle
    // timer runs from the last detection or accepted code.
    void lockAndIdleFollowTheClock() {
        InvoiceCreateBill *editor = open(420);
        QVERIFY(editor);
        SaleCodeScan *scan = editor->codeScan();
        // The scan takes ownership of the manual clock, while the raw pointer stays here to move
        // time forward. It is installed before the first code, so every timer below starts on this
        // clock.
        auto owned = std::make_unique<ManualTimers>();
        ManualTimers *clock = owned.get();
        scan->setTimers(std::move(owned));
        const StockRow tea = cartRow(*business(), 101);

        scan->_handleScannedCode(QStringLiteral("8901234567890"));
        QCOMPARE(tea->qtyController, QStringLiteral("1"));
        clock->advance(std::chrono::milliseconds(500));
        scan->_handleScannedCode(QStringLiteral("4006381333931"));  // dropped
        // 500 + 699 = 1199 ms, one short of the lock's end. Had the code dropped at 500 ms
        // restarted the lock, it would last until 1700 ms and the check at 1300 ms would fail.
        clock->advance(std::chrono::milliseconds(699));
        QVERIFY(scan->_scanLocked());
        clock->advance(std::chrono::milliseconds(101));  // 1.3 s after the first
        QVERIFY(!scan->_scanLocked());
        scan->_handleScannedCode(QStringLiteral("8901234567890"));
        QCOMPARE(tea->qtyController, QStringLiteral("2"));
        // Soap at 0 shows that the code sent during the lock was thrown away and not kept for
        // later.
        QCOMPARE(cartRow(*business(), 102)->qtyController, QStringLiteral("0"));

        QTest::mouseClick(boxOf(editor)->activateButton(), Qt::LeftButton);
        QVERIFY(scan->_scannerActive());
        // The camera was switched on at 1300 ms and 29 seconds pass without a code. If the next
        // detection did not restart the idle timer, the camera would go off 1 second later.
        clock->advance(std::chrono::milliseconds(29000));
        scan->onCameraCode(QStringLiteral("nothing-here"));  // a detection restarts it
        QCOMPARE(snackBar(), QStringLiteral("No match for scanned code: nothing-here"));
        // 29999 ms after the detection the camera is still on, and the single millisecond that
        // follows completes the 30 seconds. The view is then removed and the activate button
        // returns.
        clock->advance(std::chrono::milliseconds(29999));
        QVERIFY(scan->_scannerActive());
        clock->advance(std::chrono::milliseconds(1));
        QVERIFY(!scan->_scannerActive());
        QVERIFY(!boxOf(editor)->cameraView());
        QVERIFY(boxOf(editor)->activateButton()->isVisible());

        // The editor's close cancels both timers; a code after it changes nothing.
        scan->_handleScannedCode(QStringLiteral("8901234567890"));
        QCOMPARE(tea->qtyController, QStringLiteral("3"));
        // An accepted code starts both the lock and the idle timer, even while the camera is off,
        // which makes two.
        QCOMPARE(clock->pendingCount(), std::size_t(2));
        // Closes only the scan while its editor still exists, so the pending timers can be counted
        // and a late code tried before the editor is deleted.
        scan->close();
        QCOMPARE(clock->pendingCount(), std::size_t(0));
        scan->_handleScannedCode(QStringLiteral("8901234567890"));
        QCOMPARE(tea->qtyController, QStringLiteral("3"));
        close(editor);
    }

    // What each kind of row does in the editor; an expired single batch still beeps and
    // tells, but the business state leaves its quantity.
    void rowKindsInTheEditor_data() {
        QTest::addColumn<bool>("dalExpired");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("snack");
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<qint64>("stockId");
        QTest::addColumn<QString>("quantity");
        // The quantity column tells a sheet from an added unit: rows that open a sheet stay at 0.
        // The lower-case "phone-1" also shows that the editor uses the case-blind sale rule.
        QTest::newRow("serial") << false << "phone-1"
                                << ""
                                << "serial Phone" << qint64(106) << "0";
        QTest::newRow("several batches") << false << "RICE-1"
                                         << ""
                                         << "batch Rice" << qint64(103) << "0";
        QTest::newRow("one batch") << false << "DAL-1"
                                   << "Dal added successfully"
                                   << "" << qint64(107) << "1";
        // Same code and same message as the row above, with only the quantity differing. The text
        // therefore does not prove that a unit was added.
        QTest::newRow("one expired batch") << true << "DAL-1"
                                           << "Dal added successfully"
                                           << "" << qint64(107) << "0";
    }
    void rowKindsInTheEditor() {
        QFETCH(bool, dalExpired);
        QFETCH(QString, code);
        QFETCH(QString, snack);
        QFETCH(QString, sheet);
        QFETCH(qint64, stockId);
        QFETCH(QString, quantity);
        // Loads the cart again over the one from init(), because the expired flag differs by data
        // row. It comes before open() so that the editor starts with these rows.
        QVERIFY(loadCart(*business(), kScanToken, billRows(dalExpired)));
        InvoiceCreateBill *editor = open(420);
        QVERIFY(editor);
        const int pulses = Haptics::mediumCount();
        editor->codeScan()->_handleScannedCode(code);
        // Joining gives an empty string when no sheet opened, so one comparison covers both the
        // wrong sheet and an unexpected one.
        QCOMPARE(m_sheets.join(','), sheet);
        // The snack bar is checked only where a text is expected. Rows that open a sheet say
        // nothing about it.
        if (!snack.isEmpty()) {
            QCOMPARE(snackBar(), snack);
        }
        // Each kind of row in the table gives one vibration, also when a sheet opens or the
        // quantity stays the same.
        QCOMPARE(Haptics::mediumCount(), pulses + 1);
        QCOMPARE(cartRow(*business(), stockId)->qtyController, quantity);
        close(editor);
    }

    // A wide window asks the phone; the server answers and the phone sends a result of
    // another request first, then one of ours. Only ours reaches the bill (the other would
    // have added Soap and taken the lock).
    void phoneScanOnAWideWindow() {
        // The results are armed before the click, so the server has them ready when the request
        // arrives. The entry with its own request_id is the foreign one, and the entry without an
        // id is the one meant for our request.
        call(HttpMethod::post, QStringLiteral("test/scanbill/arm"),
             ordered_json{{"token", kScanToken.toStdString()},
                          {"results", ordered_json::array({{{"request_id", "someone-else"},
                                                            {"barcode", "4006381333931"}},
                                                           {{"barcode", "8901234567890"}}})}});
        InvoiceCreateBill *editor = open(1280);
        QVERIFY(editor);
        QTest::mouseClick(boxOf(editor)->activateButton(), Qt::LeftButton);
        QVERIFY(!editor->codeScan()->_scannerActive());  // no camera on a wide layout
        const StockRow tea = cartRow(*business(), 101);
        QTRY_COMPARE_WITH_TIMEOUT(tea->qtyController, QStringLiteral("1"), 5000);
        QCOMPARE(snackBar(), QStringLiteral("Tea added successfully"));
        QTest::qWait(200);  // nothing more is to be added: a bounded look
        QCOMPARE(cartRow(*business(), 102)->qtyController, QStringLiteral("0"));
        // The server's own record confirms that one click sent one request to the phone.
        const ordered_json seen = call(HttpMethod::get, QStringLiteral("test/phonescan/seen"),
                                       ordered_json{{"token", kScanToken.toStdString()}});
        QCOMPARE(seen["opens"].size(), 1u);
        close(editor);
        // The business state outlives the editor, so its scan is closed here separately.
        business()->closeScan();
    }
};

// The macro creates the QApplication that the widgets need. Since the Q_OBJECT class lives in this
// .cpp, its moc code is included below, after the class is complete.
QTEST_MAIN(CodeScanTest)
#include "test_code_scan.moc"
