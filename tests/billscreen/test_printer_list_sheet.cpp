/*
 * Drives the Bluetooth printer sheet inside a shown Navigator window, with a scripted link
 * standing in for the Bluetooth hardware. For each row init() installs fresh preferences, link and
 * window, open() shows the sheet and waits until it has loaded, and the test then compares what
 * the link was asked, what was stored and what the sheet shows. The link belongs to the
 * BluetoothPrinterLink instance slot, and the test keeps a borrowed pointer to script it. Answers
 * of a sheet shown through open() collect in m_answers, so an empty list there means that the
 * sheet has not answered.
 */
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include "billdispatch/support/DispatchTestSupport.h"
#include "billview/view/BillInvoiceScreenState.h"
#include "billview/view/PrinterListSheet.h"
#include "core/preferences/PrefStore.h"
#include "core/theme/AppFonts.h"
#include "printing/support/PrintingTestSupport.h"
#include "shared/WidgetWaits.h"
#include "ui/Navigator.h"
#include "ui/NavigatorKey.h"

namespace {

// A link whose connects answer as scripted: answers[i] is what the i-th connect says,
// holds[i] whether the connection is still there when it is checked.
class ScriptedBluetoothLink final : public BluetoothPrinterLink {
public:
    bool on = true;
    QList<BluetoothDevice> paired;
    QList<bool> answers;
    QList<bool> holds;
    // The addresses in the order of the connects; the size doubles as the index of the next
    // scripted answer.
    QStringList asked;
    QString connectedTo;
    QByteArray written;

    void isOn(Completion<bool> done) override { done(on); }
    void pairedDevices(Completion<QList<BluetoothDevice>> done) override { done(paired); }
    bool isConnected() const override { return !connectedTo.isEmpty(); }
    void disconnect(Completion<> done) override {
        connectedTo.clear();
        done();
    }
    // The index is taken before the address is appended, so the first connect reads answers[0]. A
    // connect past the end of the script is refused, and without an entry in holds the connection
    // follows the answer. With answers {true} and holds {false} the connect reports success while
    // isConnected() is false straight after: this is how a failing check is played.
    void connect(const QString &address, Completion<bool> done) override {
        const qsizetype i = asked.size();
        asked << address;
        const bool answer = answers.value(i, false);
        connectedTo = holds.value(i, answer) ? address : QString();
        done(answer);
    }
    // The bytes of several calls pile up, so a receipt sent in pieces can be judged as a whole.
    // They are kept even without a connection; just the answer tells the caller that there was
    // none.
    void writeBytes(const QByteArray &bytes, Completion<bool> done) override {
        written += bytes;
        done(isConnected());
    }
};

const BluetoothDevice kKitchen{QStringLiteral("Kitchen BT-58"),
                               QStringLiteral("AA:BB:CC:00:00:01")};
const BluetoothDevice kHeadset{QStringLiteral("Headset"), QStringLiteral("AA:BB:CC:00:00:02")};
// Without a name it stays off the list, yet it can still be connected by its address, which a row
// of connecting_data() relies on.
const BluetoothDevice kNameless{QString(), QStringLiteral("AA:BB:CC:00:00:03")};
const BluetoothDevice kCounter{QStringLiteral("Counter RPP02N"),
                               QStringLiteral("AA:BB:CC:00:00:04")};

// The check's wait is long beside the rest, so that a check too many shows in the time
// even on a loaded machine.
constexpr PrinterListSheet::Delays kTestDelays{10, 1000, 50};

}  // namespace

// The test table stores its cells through Qt's meta-type system, and the answers and holds columns
// are of this type.
Q_DECLARE_METATYPE(QList<bool>)

class PrinterListSheetTest : public QObject {
    Q_OBJECT

    std::unique_ptr<PrintingPrefs> m_prefs;
    std::unique_ptr<Navigator> m_nav;
    // Borrowed from the instance slot: set in init(), and not to be used once cleanup() has
    // emptied the slot.
    ScriptedBluetoothLink *m_link = nullptr;
    QList<std::optional<QString>> m_answers;
    std::unique_ptr<QObject> m_row;

    // Returns the sheet once it has loaded, or nullptr if that takes longer than the five seconds
    // qWaitFor allows by default, so callers have to check the pointer. The wait also keeps the
    // event loop running meanwhile.
    PrinterListSheet *open() {
        // Tied to this row: a sheet of an earlier row that closes late answers nobody.
        PrinterListSheet::show(m_nav.get(),
                               Completion<std::optional<QString>>(
                                   m_row.get(), [this](const std::optional<QString> &address) {
                                       m_answers << address;
                                   }));
        PrinterListSheet *sheet = nullptr;
        const bool ready = QTest::qWaitFor([&] {
            sheet = m_nav->findChild<PrinterListSheet *>();
            return sheet && !sheet->loading();
        });
        return ready ? sheet : nullptr;
    }

    QStringList listed(const PrinterListSheet *sheet) const {
        QStringList names;
        for (const BluetoothDevice &device : sheet->devices()) {
            names << device.name;
        }
        return names;
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(AppFonts::loadFaces(qEnvironmentVariable("TANDIRO_BIN") +
                                    QStringLiteral("/data/assets/fonts")) > 0);
        PrinterListSheet::setDelaysForTests(kTestDelays);
    }

    void init() {
        m_prefs = std::make_unique<PrintingPrefs>();
        // The raw pointer has to be taken before the move hands the link over. The instance is in
        // place before a sheet can ask for it.
        auto link = std::make_unique<ScriptedBluetoothLink>();
        m_link = link.get();
        // Printers and other devices alternate, so a list that keeps the paired order but drops
        // the others reads Kitchen, Counter.
        m_link->paired = {kKitchen, kHeadset, kNameless, kCounter};
        BluetoothPrinterLink::setInstanceForTests(std::move(link));
        m_answers.clear();
        m_row = std::make_unique<QObject>();
        m_nav = std::make_unique<Navigator>();
        m_nav->setKey(navigatorKey);
        m_nav->resize(440, 800);
        m_nav->show();
        // The tests check visibility and click with the mouse, which needs a window that is really
        // shown.
        QVERIFY(QTest::qWaitForWindowExposed(m_nav.get()));
    }

    // The order matters: first the completion's context goes, so that a sheet closed with the
    // navigator cannot add to m_answers; then the navigator with its sheets, while the link is
    // still there for them; the preferences go last.
    void cleanup() {
        m_row.reset();
        m_nav.reset();
        BluetoothPrinterLink::setInstanceForTests(nullptr);
        m_prefs.reset();
    }

    void keywordFilter_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("printer");
        QTest::newRow("bt- inside") << "Kitchen BT-58" << true;
        QTest::newRow("headset") << "Headset" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("blanks") << "   " << false;
        QTest::newRow("brand, upper case") << "  XPRINTER XP-58 " << true;
        QTest::newRow("model prefix") << "MTP-II" << true;
        // The keyword may stand anywhere in the name: "Compose" contains "pos", so this box counts
        // as a printer.
        QTest::newRow("pos inside a word") << "Compose Box" << true;
        QTest::newRow("speaker") << "JBL Flip 5" << false;
    }
    void keywordFilter() {
        QFETCH(QString, name);
        QFETCH(bool, printer);
        // The address is the same for each row, so the name alone decides the outcome.
        QCOMPARE(PrinterListSheet::_isPrinter({name, QStringLiteral("00:11")}), printer);
    }

    void listing_data() {
        QTest::addColumn<QString>("saved");
        QTest::addColumn<bool>("linkConnected");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<bool>("marked");
        QTest::newRow("nothing saved")
            << "" << false << QStringList{"Kitchen BT-58", "Counter RPP02N"} << false;
        // A saved printer that is still paired narrows the list to itself. The blanks around the
        // address show that the stored value is trimmed before it is compared.
        QTest::newRow("saved and connected")
            << " AA:BB:CC:00:00:04 " << true << QStringList{"Counter RPP02N"} << true;
        QTest::newRow("saved, link idle")
            << "AA:BB:CC:00:00:04" << false << QStringList{"Counter RPP02N"} << false;
        // The saved address is not among the paired ones, so the whole printer list comes back. No
        // row is marked either, although the link is connected to that address.
        QTest::newRow("saved but no longer paired")
            << "AA:BB:CC:00:00:09" << true << QStringList{"Kitchen BT-58", "Counter RPP02N"}
            << false;
    }
    void listing() {
        QFETCH(QString, saved);
        QFETCH(bool, linkConnected);
        QFETCH(QStringList, names);
        QFETCH(bool, marked);
        // With nothing saved the preference stays unset rather than holding an empty string.
        if (!saved.isEmpty()) {
            PrefStore::setString(QStringLiteral("saved_printer_mac"), saved);
        }
        if (linkConnected) {
            m_link->connectedTo = saved.trimmed();
        }
        PrinterListSheet *sheet = open();
        QVERIFY(sheet);
        QCOMPARE(listed(sheet), names);
        // Lets queued work finish before the labels are read; the device list above comes from the
        // sheet itself, not from its labels.
        widgetwaits::runQueued();
        bool connectedShown = false;
        for (const QLabel *label : sheet->findChildren<QLabel *>()) {
            connectedShown = connectedShown || label->text() == QStringLiteral("Connected");
        }
        QCOMPARE(connectedShown, marked);
        if (saved.isEmpty()) {
            m_nav->grab().save(QStringLiteral("printer_list_sheet.png"));
        }
    }

    // Connecting: attempts, the waits between them, what is stored and what the user sees.
    void connecting_data() {
        // The lower time bounds add up the waits a correct run has to go through. An upper bound
        // of 60000 sets no real limit, as the waits in connecting() give up after 10000 ms.
        QTest::addColumn<bool>("on");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QList<bool>>("answers");
        QTest::addColumn<QList<bool>>("holds");
        QTest::addColumn<int>("attempts");
        QTest::addColumn<int>("minMs");
        QTest::addColumn<int>("maxMs");
        QTest::addColumn<QString>("error");  // empty: connected
        QTest::addColumn<QString>("storedName");
        const int check = kTestDelays.beforeCheckMs;
        const int between = kTestDelays.betweenAttemptsMs;
        QTest::newRow("first attempt") << true << kCounter.address << QList<bool>{true}
                                       << QList<bool>{true} << 1 << check << 60000 << ""
                                       << "Counter RPP02N";
        // The first connect is accepted but does not hold, so its check fails. The time therefore
        // covers a check, the wait between attempts and a second check.
        QTest::newRow("check fails, second connects")
            << true << kCounter.address << QList<bool>{true, true} << QList<bool>{false, true} << 2
            << check + between + check << 60000 << ""
            << "Counter RPP02N";
        // A refused connect must go on without the check's wait. The upper bound leaves half a
        // check, 500 ms, as slack, so one check too many, at 1000 ms, breaks it.
        QTest::newRow("first refused, second connects")
            << true << kCounter.address << QList<bool>{false, true} << QList<bool>{false, true} << 2
            << between + check << between + check + check / 2 << ""
            << "Counter RPP02N";
        QTest::newRow("no name: stored under its address")
            << true << kNameless.address << QList<bool>{true} << QList<bool>{true} << 1 << check
            << 60000 << "" << kNameless.address;
        // The link would accept, but with Bluetooth off it must not even be asked, hence 0
        // attempts.
        QTest::newRow("bluetooth off")
            << false << kCounter.address << QList<bool>{true} << QList<bool>{true} << 0 << 0
            << 60000 << "Please turn on Bluetooth"
            << "";
        // Three waits for three attempts: the last refusal is followed by a wait as well before
        // the error shows.
        QTest::newRow("three refusals")
            << true << kCounter.address << QList<bool>{false, false, false}
            << QList<bool>{false, false, false} << 3 << 3 * between << 60000
            << "Failed to connect after retries"
            << "";
    }
    void connecting() {
        QFETCH(bool, on);
        QFETCH(QString, address);
        QFETCH(QList<bool>, answers);
        QFETCH(QList<bool>, holds);
        QFETCH(int, attempts);
        QFETCH(int, minMs);
        QFETCH(int, maxMs);
        QFETCH(QString, error);
        QFETCH(QString, storedName);
        m_link->on = on;
        m_link->answers = answers;
        m_link->holds = holds;
        // The script is set before the sheet opens, as loading may already ask the link. The sheet
        // has to load its list even with Bluetooth off.
        PrinterListSheet *sheet = open();
        QVERIFY(sheet);
        QElapsedTimer clock;
        clock.start();
        sheet->_connect(address);
        if (error.isEmpty()) {
            QTRY_COMPARE_WITH_TIMEOUT(m_answers.size(), 1, 10000);
            // Read straight after the answer, so that the comparisons below do not count as
            // connecting time.
            const qint64 elapsed = clock.elapsed();
            QCOMPARE(m_answers.first(), std::optional<QString>(address));
            QVERIFY2(elapsed >= minMs && elapsed < maxMs, qPrintable(QString::number(elapsed)));
            QCOMPARE(PrefStore::getString(QStringLiteral("saved_printer_mac")),
                     std::optional<QString>(address));
            const QList<SavedPrinter> printers = savedPrinters();
            QCOMPARE(printers.size(), 1);
            QCOMPARE(printers.first().name, storedName);
            QCOMPARE(printers.first().type, QStringLiteral("bluetooth"));
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(!sheet->loading(), 10000);
            // Also catches a sheet that stops loading too early: after three refusals it may not
            // be done before 3 * between has passed.
            QVERIFY(clock.elapsed() >= minMs);
            // The reason is on the sheet, which stays open with its list.
            QCOMPARE(sheet->errorText(), error);
            auto *shown = sheet->findChild<QLabel *>(QStringLiteral("connectError"));
            QVERIFY(shown);
            QTRY_VERIFY(shown->isVisible());
            QCOMPARE(shown->text(), error);
            QVERIFY(m_answers.isEmpty());
            QCOMPARE(listed(sheet), (QStringList{"Kitchen BT-58", "Counter RPP02N"}));
            // The optional must be empty: a failed connect may not leave even an empty address
            // stored.
            QVERIFY(!PrefStore::getString(QStringLiteral("saved_printer_mac")));
            QVERIFY(savedPrinters().isEmpty());
            if (attempts == 3) {
                m_nav->grab().save(QStringLiteral("printer_list_failed.png"));
            }
        }
        // Holds for success and failure alike, so a missing retry is caught as well as one too
        // many.
        QCOMPARE(m_link->asked.size(), attempts);
    }

    // The bill view's Bluetooth path: the printer picked on the list becomes the invoice
    // role's printer and gets the receipt.
    void billViewPrintsOnPickedPrinter() {
        // Without holds each accepted connection also stays up. Three connects are accepted; a
        // fourth would be refused.
        m_link->answers = {true, true, true};
        QWidget *view = nullptr;
        m_nav->pushPage("/",
                        [&view](QWidget *parent) { return view = new QLabel("bill", parent); });
        QTRY_VERIFY(view && view->isVisible());
        BillInvoiceServices::set({});
        BillInvoiceArgs args;
        args.billId = QStringLiteral("4301");
        auto *state = new BillInvoiceScreenState(view, args);
        QVERIFY(dispatchtest::loadBillInto(*state));
        bool done = false;
        // This sheet is opened by the bill view and not by open(), so its outcome shows through
        // done and not in m_answers.
        state->_showPrinterListAndPrint(*state->loadedBill(), [&done] { done = true; });
        PrinterListSheet *sheet = nullptr;
        QTRY_VERIFY((sheet = m_nav->findChild<PrinterListSheet *>()) && !sheet->loading());
        QPushButton *connect = nullptr;
        // The rows are told apart by their address property, since the button's name is the same
        // in each. If no row matches, connect stays null and the check below stops the test.
        for (QWidget *row : sheet->findChildren<QWidget *>(QStringLiteral("deviceRow"))) {
            if (row->property("address").toString() == kCounter.address) {
                connect = row->findChild<QPushButton *>(QStringLiteral("connect"));
            }
        }
        QVERIFY(connect);
        // Goes through the button itself, unlike connecting(), which calls _connect() directly.
        QTest::mouseClick(connect, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(done, 15000);
        QVERIFY(dispatchtest::isWholeReceipt(m_link->written));
        Awaited<std::optional<QString>> role;
        SavedPrintersStore::getRolePrinterId(QStringLiteral("invoice"), role.completion());
        role.wait();
        // The role holds the kind and the address joined by a colon:
        // "bluetooth:AA:BB:CC:00:00:04".
        QCOMPARE(role.value(),
                 std::optional<QString>(QStringLiteral("bluetooth:") + kCounter.address));
    }
};

// Widgets need a QApplication, which this macro sets up.
QTEST_MAIN(PrinterListSheetTest)
#include "test_printer_list_sheet.moc"
