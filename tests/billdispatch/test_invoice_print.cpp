/*
 * Drives invoice printing from the bill screen state through to the bytes a printer receives.
 * Before each test, init() replaces the outside world: a loopback TCP printer, a fake Bluetooth
 * link, fresh preferences and a table of replaced services. The tests then start a print, operate
 * the sheets that open, and check snack bars, stored preferences and received jobs. Everything is
 * asynchronous, so a completion callback sets a flag while a wait runs the event loop. Several of
 * the replacements are process-wide, which is why cleanup() has to put them back.
 */
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QToolButton>
#include <QtTest>

#include "billdispatch/support/DispatchTestSupport.h"
#include "billview/view/BillInvoiceScreenState.h"
#include "billview/view/InvoiceWifiPickerSheet.h"
#include "core/preferences/PrefStore.h"
#include "core/theme/AppFonts.h"
#include "printerscreens/RolePrinterPickerSheet.h"
#include "printing/NetworkPrinter.h"
#include "printing/PrinterProbe.h"
#include "printing/RolePrinterResolver.h"
#include "printing/support/PrintingTestSupport.h"
#include "shared/WidgetWaits.h"
#include "ui/NavRoute.h"
#include "ui/Navigator.h"
#include "ui/NavigatorKey.h"
#include "ui/ScreenNotices.h"

using namespace dispatchtest;

namespace {

const QString kPrintBill = QStringLiteral("4201");
const QString kSent = QStringLiteral("Invoice sent to printer ✓");

// The tiles share one object name, so the "type" property tells them apart. QFAIL returns from
// this helper only: the test is marked failed, but the caller carries on to its next line.
void clickTile(QWidget *sheet, const QString &type) {
    const auto tiles = sheet->findChildren<QWidget *>(QStringLiteral("printerTypeTile"));
    for (QWidget *tile : tiles) {
        if (tile->property("type").toString() == type) {
            QTest::mouseClick(tile, Qt::LeftButton);
            return;
        }
    }
    QFAIL(qPrintable("no tile " + type));
}

void saveShot(QWidget *widget, const QString &name) {
    QVERIFY(widgetwaits::settled(widget));  // past the sheet's entrance
    QDir().mkpath(QStringLiteral("shots"));
    // Grabs the whole window, so the page behind the sheet is in the picture too. The path is
    // relative to the working directory, and the result of save() is ignored, so an unwritable
    // folder does not fail a test.
    widget->window()->grab().save(QStringLiteral("shots/") + name + QStringLiteral(".png"));
}

}  // namespace

class InvoicePrintTest : public QObject {
    Q_OBJECT

    std::unique_ptr<PrintingPrefs> m_prefs;
    std::unique_ptr<Navigator> m_nav;
    // Set by the page builder in init(). The page belongs to the navigator's widget tree, so the
    // pointer is stale once cleanup() resets m_nav.
    QWidget *m_view = nullptr;
    BillInvoiceScreenState *m_state = nullptr;
    std::unique_ptr<LoopbackPrinter> m_printer;
    // Borrowed: init() hands the object over to BluetoothPrinterLink and keeps this pointer to set
    // reachable addresses and read what was written. Not to be used after cleanup() installs
    // nullptr.
    FakeBluetoothLink *m_link = nullptr;
    BillInvoiceServices m_services;
    int m_regularPrints = 0;
    // Hosts in the order the picker asked for them, including those answered without a socket.
    QStringList m_probed;
    // Answers the printer list. It is looked up at each call, so a test may replace it after
    // makeView() has run.
    std::function<void(Completion<std::optional<QString>>)> m_printerList;

    // Puts m_services in force and points m_state at a new state on the same page. A test that
    // changes m_services calls this again afterwards; init() has already run it once with the
    // default table.
    void makeView() {
        BillInvoiceServices::set(m_services);
        m_state = new BillInvoiceScreenState(m_view, {kPrintBill, {}, {}, false, {}, {}, {}});
        // A new view starts without a bill; the print tests want it loaded.
        QVERIFY(loadBillInto(*m_state));
    }

    // Runs one print to its end.
    void printOnce(bool forceAsk = false) {
        bool over = false;
        m_state->_handlePrint(forceAsk, [&] { over = true; });
        // The wait runs the event loop, which lets sockets, timers and sheets make progress. On a
        // timeout QVERIFY leaves only this helper, so the calling test still runs its next checks.
        QVERIFY(QTest::qWaitFor([&] { return over; }, 15000));
    }

private Q_SLOTS:
    void initTestCase() {
        // With TANDIRO_BIN unset the variable reads as an empty string and the path becomes
        // /data/assets/fonts. A failure here makes Qt Test skip all the test functions.
        QVERIFY(AppFonts::loadFaces(qEnvironmentVariable("TANDIRO_BIN") +
                                    QStringLiteral("/data/assets/fonts")) > 0);
        // Long durations keep a snack bar up until the test has read it, even after a slow print.
        setNoticeDurations({60000, 60000, 60000});
    }

    void init() {
        m_prefs = std::make_unique<PrintingPrefs>();
        RolePrinterPickerSheet::install();
        auto link = std::make_unique<FakeBluetoothLink>();
        // Must come before the move below, which leaves the local pointer null.
        m_link = link.get();
        BluetoothPrinterLink::setInstanceForTests(std::move(link));
        m_printer = std::make_unique<LoopbackPrinter>();
        QVERIFY(m_printer->listening());
        NetworkPrinter::setPort(m_printer->port());

        m_nav = std::make_unique<Navigator>();
        m_nav->setKey(navigatorKey);
        m_nav->resize(900, 700);
        // The builder stores the page in m_view as it returns it. This is the only route while no
        // sheet or dialog is open, so a count() of 1 later means that everything above the bill
        // has closed.
        m_nav->pushPage("/",
                        [this](QWidget *parent) { return m_view = new QLabel("bill", parent); });
        m_nav->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_nav.get()));

        m_regularPrints = 0;
        m_probed.clear();
        // By default the list is dismissed without a choice.
        m_printerList = [](Completion<std::optional<QString>> done) { done(std::nullopt); };
        m_services = {};
        // Answers with the default the caller passes in, so no permission is switched explicitly
        // on or off.
        m_services.isPermissionIdOn = [](qint64, bool defaultValue) { return defaultValue; };
        m_services.invoiceSettings = [] { return std::optional<InvoiceSettingData>(); };
        m_services.paymentAccounts = [] { return QList<PaymentMethodResult>(); };
        m_services.printRegular = [this](BillInvoiceScreenState &, const BillDetailsModel &,
                                         Completion<bool> done) {
            ++m_regularPrints;
            done(true);
        };
        // Goes through the member instead of holding a fixed answer, so
        // bluetoothPrinterSwitchedOff can swap the list without building a new state.
        m_services.showPrinterList = [this](QWidget *, Completion<std::optional<QString>> done) {
            m_printerList(done);
        };
        // The scan stays on loopback: the own address is 127.0.0.23 and only 127.0.0.1
        // is really probed.
        m_services.wifiAddress = [] { return std::optional<QString>("127.0.0.23"); };
        // Empty, so the addresses of the machine running the tests cannot influence which subnet
        // is scanned.
        m_services.interfaceAddresses = [] { return QStringList(); };
        m_services.probe = [this](const QString &host, quint16 port, int timeoutMs,
                                  Completion<bool> open) {
            m_probed << host;
            if (host == QStringLiteral("127.0.0.1")) {
                // Loopback goes to the real probe with the port and timeout the picker chose;
                // other hosts are answered "closed" within the call, so a scan of 254 hosts
                // finishes quickly.
                BillInvoiceServices::defaults().probe(host, port, timeoutMs, open);
            } else {
                open(false);
            }
        };
        // Last, because it passes on the table filled in above.
        makeView();
    }

    // Qt Test runs this after a failed test as well, so no replacement leaks into the next one.
    // The navigator goes first, taking its pages down while the services, link and printer they
    // may use still exist.
    void cleanup() {
        m_nav.reset();
        BillInvoiceServices::set({});
        BluetoothPrinterLink::setInstanceForTests(nullptr);
        RolePrinterResolver::setPicker({});
        NetworkPrinter::setPort(NetworkPrinter::kDefaultPort);
        m_printer.reset();
        m_prefs.reset();
    }

    // No printer saved: the kind of printer, the Wi-Fi picker, a typed loopback address.
    // The receipt goes there, and the next print goes there without asking.
    void typedAddressPrintsAndIsRemembered() {
        bool over = false;
        m_state->_handlePrint(false, [&] { over = true; });
        QWidget *kinds = nullptr;
        // The assignment in the predicate is intended: a null pointer keeps the wait going, and
        // the first non-null one ends it and stays in the variable. The other sheet waits work the
        // same way.
        QVERIFY(QTest::qWaitFor([&] { return kinds = shownSheet("choosePrinterType"); }));
        saveShot(kinds, QStringLiteral("choose_printer_type"));
        clickTile(kinds, QStringLiteral("wifi"));

        QWidget *picker = nullptr;
        QVERIFY(QTest::qWaitFor([&] { return picker = shownSheet("invoiceWifiPicker"); }));
        auto *field = picker->findChild<QLineEdit *>(QStringLiteral("ipField"));
        auto *connect = picker->findChild<QPushButton *>(QStringLiteral("connectAndPrint"));
        // Blanks only must be refused, with the sheet left open for another try.
        QTest::keyClicks(field, QStringLiteral("   "));
        QTest::mouseClick(connect, Qt::LeftButton);
        QCOMPARE(snackBarOf(m_view), QStringLiteral("Valid IP address daalein"));
        QVERIFY(shownSheet("invoiceWifiPicker"));

        field->setText(QStringLiteral(" 127.0.0.1 "));
        saveShot(picker, QStringLiteral("wifi_picker"));
        QTest::mouseClick(connect, Qt::LeftButton);
        QVERIFY(QTest::qWaitFor([&] { return over; }, 15000));
        // The sending side can be done before the listening side has read everything, so both the
        // job count and the job's content are polled.
        QTRY_COMPARE(m_printer->jobs().size(), 1);
        QTRY_VERIFY(isWholeReceipt(m_printer->jobs()[0]));
        QCOMPARE(snackBarOf(m_view), kSent);
        QCOMPARE(PrefStore::getString("saved_printer_ip"), std::optional<QString>("127.0.0.1"));
        QCOMPARE(PrefStore::getString("saved_printer_type"), std::optional<QString>("wifi"));
        // Besides the two plain preference keys, the address becomes an entry in the printer list,
        // and the invoice role holds that entry's id.
        const QList<SavedPrinter> saved = savedPrinters();
        QCOMPARE(saved.size(), 1);
        QCOMPARE(saved[0].name, QStringLiteral("WiFi Printer (127.0.0.1)"));
        QCOMPARE(PrefStore::getString(SavedPrintersStore::roleKey("invoice")),
                 std::optional<QString>(saved[0].id));

        printOnce();
        QVERIFY(!shownSheet("choosePrinterType"));
        QTRY_COMPARE(m_printer->jobs().size(), 2);
        // Compares byte for byte, which holds only while nothing in the receipt differs from one
        // print to the next.
        QTRY_COMPARE(m_printer->jobs()[1], m_printer->jobs()[0]);
    }

    // A found printer: the scan covers the /24 of the own address on the printer port, the
    // entry is saved, assigned to the invoice role and printed to at once.
    void pickingAFoundPrinterPrintsThere() {
        bool over = false;
        // Starts at the Wi-Fi step with no address, so the printer-type sheet is skipped.
        // Dereferencing loadedBill() relies on makeView() having loaded the bill.
        m_state->_handleWifiPrint(*m_state->loadedBill(), std::nullopt, [&] { over = true; });
        QWidget *picker = nullptr;
        QVERIFY(QTest::qWaitFor([&] { return picker = shownSheet("invoiceWifiPicker"); }));
        QWidget *entry = nullptr;
        QVERIFY(QTest::qWaitFor(
            [&] { return entry = picker->findChild<QWidget *>(QStringLiteral("printerEntry")); }));
        QCOMPARE(m_probed.size(), 254);
        QCOMPARE(m_probed.first(), QStringLiteral("127.0.0.1"));
        QCOMPARE(m_probed.last(), QStringLiteral("127.0.0.254"));
        QCOMPARE(entry->findChild<QLabel *>("entryTitle")->text(),
                 QStringLiteral("Network Printer (127.0.0.1)"));
        // The label is expected to read 9100 whatever port init() gave NetworkPrinter.
        QCOMPARE(entry->findChild<QLabel *>("entrySubtitle")->text(),
                 QStringLiteral("127.0.0.1:9100"));
        QTest::mouseClick(entry, Qt::LeftButton);
        QVERIFY(QTest::qWaitFor([&] { return over; }, 15000));
        QTRY_COMPARE(m_printer->jobs().size(), 1);
        QTRY_VERIFY(isWholeReceipt(m_printer->jobs()[0]));
        // The id is made of the kind and the address, so it can be predicted here.
        QCOMPARE(PrefStore::getString(SavedPrintersStore::roleKey("invoice")),
                 std::optional<QString>("wifi:127.0.0.1"));
    }

    // Printers answer in their own order; refresh cannot start a second scan; answers after
    // the sheet closed change nothing.
    void scanListsPrintersInAnswerOrder() {
        // Keeps the unanswered completions, so the test decides when and in which order those
        // hosts answer.
        QList<std::pair<QString, Completion<bool>>> pending;
        m_services.wifiAddress = [] { return std::optional<QString>("10.0.5.23"); };
        m_services.probe = [&](const QString &host, quint16, int timeoutMs, Completion<bool> open) {
            QCOMPARE(timeoutMs, 600);
            m_probed << host;
            if (host.endsWith(".7") || host.endsWith(".9") || host.endsWith(".11")) {
                pending.append({host, open});  // these answer when the test says
            } else {
                open(false);
            }
        };
        // Builds a state under the changed services; the one from init() was made with the
        // loopback table.
        makeView();
        bool dismissed = false;
        m_state->_showInvoiceWifiPickerSheet([] { QFAIL("nothing was picked"); },
                                             [&] { dismissed = true; });
        QWidget *sheet = nullptr;
        QVERIFY(QTest::qWaitFor([&] { return sheet = shownSheet("invoiceWifiPicker"); }));
        auto *picker = qobject_cast<InvoiceWifiPickerSheet *>(sheet);
        QTRY_COMPARE(pending.size(), 3);
        QCOMPARE(m_probed.size(), 254);
        QVERIFY(m_probed.contains("10.0.5.1") && m_probed.contains("10.0.5.254"));
        // 251 hosts have answered and three have not, so the scan still counts as running.
        QVERIFY(picker->scanning());
        QVERIFY(!picker->findChild<QToolButton *>("refresh")->isEnabled());
        QCOMPARE(picker->findChild<QLabel *>("emptyText")->text(),
                 QStringLiteral("Scanning network..."));
        // Calls scan() directly, past the disabled button. The unchanged count shows that scan()
        // itself refuses to run twice.
        picker->scan();
        QCOMPARE(m_probed.size(), 254);

        // Probes go out in ascending order, so pending[0] is .7, pending[1] is .9 and pending[2]
        // is .11. Answering index 1 before 0 must give .9, then .7, not numeric order.
        pending[1].second(true);  // .9 first
        pending[0].second(true);
        QCOMPARE(picker->found(), QStringList({"10.0.5.9", "10.0.5.7"}));
        NavRoute::of(sheet)->close();
        QVERIFY(QTest::qWaitFor([&] { return dismissed; }));
        pending[2].second(true);  // after the close: no change, no crash
        QVERIFY(!shownSheet("invoiceWifiPicker"));
    }

    void ownAddressChoosesTheSubnet_data() {
        QTest::addColumn<QString>("wifi");
        QTest::addColumn<QStringList>("interfaces");
        QTest::addColumn<QString>("first");  // empty: no scan
        QTest::newRow("wifi") << "10.0.5.23" << QStringList{"192.168.1.4"} << "10.0.5.1";
        QTest::newRow("ethernet only")
            << "" << QStringList{"127.0.0.1", "172.20.1.9", "192.168.1.4"} << "172.20.1.1";
        QTest::newRow("public only") << "" << QStringList{"127.0.0.1", "8.8.4.4"} << "";
        QTest::newRow("not four parts") << "10.0.5" << QStringList{} << "";
    }
    void ownAddressChoosesTheSubnet() {
        QFETCH(QString, wifi);
        QFETCH(QStringList, interfaces);
        QFETCH(QString, first);
        const auto own = InvoiceWifiPickerSheet::ownAddress(
            wifi.isEmpty() ? std::nullopt : std::optional<QString>(wifi), interfaces);
        // No own address and an own address that yields no targets both count as "no scan", so a
        // row does not say which of the two functions turned the input down.
        const QStringList targets =
            own ? InvoiceWifiPickerSheet::probeTargets(*own) : QStringList();
        QCOMPARE(targets.isEmpty() ? QString() : targets.first(), first);
        QCOMPARE(targets.size(), first.isEmpty() ? 0 : 254);
    }

    // Without an own address the sheet says so and scans nothing.
    // The picker's own probe is the printing layer's: the tests' guard turns a real
    // address away before any socket, loopback is still reached.
    void thePickerProbeIsTheGuardedOne() {
        // The counter runs on across tests, so only the difference is checked.
        const int before = PrinterProbe::refusals();
        // The optional separates "not answered yet" from "answered false", which a plain bool
        // could not.
        std::optional<bool> far;
        BillInvoiceServices::defaults().probe(QStringLiteral("192.168.1.77"), 9100, 600,
                                              [&far](bool open) { far = open; });
        QVERIFY(QTest::qWaitFor([&] { return far.has_value(); }, 2000));
        QCOMPARE(*far, false);
        QCOMPARE(PrinterProbe::refusals(), before + 1);
        QTcpServer listener;
        // Without a port argument the system picks a free one. The connection is completed by the
        // listening socket itself, so nothing here needs to accept it.
        QVERIFY(listener.listen(QHostAddress::LocalHost));
        std::optional<bool> near;
        BillInvoiceServices::defaults().probe(QStringLiteral("127.0.0.1"), listener.serverPort(),
                                              600, [&near](bool open) { near = open; });
        QVERIFY(QTest::qWaitFor([&] { return near.has_value(); }, 2000));
        QCOMPARE(*near, true);
    }

    void noOwnAddressSaysNotConnected() {
        m_services.wifiAddress = [] { return std::optional<QString>(); };
        // Neither entry is usable: one is loopback, the other public.
        m_services.interfaceAddresses = [] { return QStringList{"127.0.0.1", "8.8.4.4"}; };
        makeView();
        m_state->_showInvoiceWifiPickerSheet([] {});
        QWidget *sheet = nullptr;
        QVERIFY(QTest::qWaitFor([&] { return sheet = shownSheet("invoiceWifiPicker"); }));
        QTRY_COMPARE(snackBarOf(m_view), QStringLiteral("Not connected to WiFi."));
        QVERIFY(m_probed.isEmpty());
        // The text must not be stuck at "Scanning network..." when no scan took place.
        QCOMPARE(sheet->findChild<QLabel *>("emptyText")->text(),
                 QStringLiteral("No printer found. Enter IP Manually or Refresh."));
    }

    // A refused connection shows its text, with the progress dialog gone.
    void refusedConnectionShowsItsText() {
        // Overrides the port from init() with one nobody listens on, so the connection is refused
        // instead of timing out.
        NetworkPrinter::setPort(closedLoopbackPort());
        upsertPrinter("Counter top", "wifi", {.ip = "127.0.0.1", .mac = {}, .sysName = {}});
        printOnce();
        QCOMPARE(snackBarOf(m_view),
                 QStringLiteral("Printer not reachable at 127.0.0.1. Please reconnect in Printer "
                                "Settings."));
        // Only the bill page may remain. Polled, since a dialog can take a moment to go after the
        // print has reported its end.
        QTRY_COMPARE(m_nav->count(), 1);
    }

    // The only saved printer is used without asking and becomes the invoice printer; with
    // forceAsk a dismissed picker prints nothing and offers no other sheet.
    void rolePrinterResolution() {
        upsertPrinter("Only one", "wifi", {.ip = "127.0.0.1", .mac = {}, .sysName = {}});
        printOnce();
        QTRY_COMPARE(m_printer->jobs().size(), 1);
        QCOMPARE(PrefStore::getString(SavedPrintersStore::roleKey("invoice")),
                 std::optional<QString>("wifi:127.0.0.1"));

        // A second entry gives the picker a real choice, while the invoice role already points at
        // the first.
        upsertPrinter("Second", "wifi", {.ip = "127.0.0.2", .mac = {}, .sysName = {}});
        // Stands in for the picker sheet and reports a dismissal at once; cleanup() removes it.
        RolePrinterResolver::setPicker(
            [](QObject *, const std::optional<QString> &, const QList<SavedPrinter> &,
               const QString &,
               Completion<std::optional<SavedPrinter>> chosen) { chosen(std::nullopt); });
        printOnce(true);
        QVERIFY(!shownSheet("choosePrinterType"));
        // Still the one job from the first print: a dismissed picker must not fall back to the
        // printer already assigned.
        QCOMPARE(m_printer->jobs().size(), 1);
    }

    // "Change Printer & Print" with no printer saved has nothing to choose from: the printer
    // settings open, where one is added.
    void changePrinterWithNoneSavedOpensTheSettings() {
        // A plain label stands in for the settings screen; its object name is what the check below
        // looks for.
        m_nav->setNamedRoutes({{QStringLiteral("PrinterSettingsScreen"), [](QWidget *parent) {
                                    auto *page = new QLabel(QStringLiteral("settings"), parent);
                                    page->setObjectName(QStringLiteral("PrinterSettingsScreen"));
                                    return page;
                                }}});
        // The print reports its end while the settings page is still open, so it does not wait for
        // the user to come back.
        printOnce(true);
        QTRY_VERIFY(m_nav->topRoute() && m_nav->topRoute()->content() &&
                    m_nav->topRoute()->content()->objectName() ==
                        QStringLiteral("PrinterSettingsScreen"));
        QCOMPARE(m_printer->jobs().size(), 0);
        QCOMPARE(m_regularPrints, 0);
    }

    // A network printer saved without an address takes saved_printer_ip, and without that
    // opens the picker.
    void networkPrinterWithoutAddress_data() {
        QTest::addColumn<QString>("savedIp");
        QTest::addColumn<bool>("picker");
        QTest::newRow("saved_printer_ip") << "127.0.0.1" << false;
        QTest::newRow("none") << "" << true;
    }
    void networkPrinterWithoutAddress() {
        QFETCH(QString, savedIp);
        QFETCH(bool, picker);
        if (!savedIp.isEmpty()) {
            PrefStore::setString("saved_printer_ip", savedIp);
        }
        // No address at all, so the entry alone cannot be printed to.
        const SavedPrinter bare =
            upsertPrinter("Bare", "wifi", {.ip = {}, .mac = {}, .sysName = {}});
        // Storing the role is asynchronous; settle() sees it through before the print starts,
        // which then finds this printer assigned.
        settle([](const QString &id,
                  Completion<> done) { SavedPrintersStore::setRolePrinterId("invoice", id, done); },
               bare.id);
        // Started without a completion and not through printOnce(): in the "none" row the picker
        // stays open, so waiting for an end would time out.
        m_state->_handlePrint();
        if (picker) {
            QVERIFY(QTest::qWaitFor([] { return shownSheet("invoiceWifiPicker") != nullptr; }));
            QCOMPARE(m_printer->jobs().size(), 0);
        } else {
            QTRY_COMPARE(m_printer->jobs().size(), 1);
            QVERIFY(!shownSheet("invoiceWifiPicker"));
        }
    }

    // The other kinds of the printer-type sheet: the kind is kept, no printer is assigned.
    void otherPrinterKinds_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("regularPrints");
        QTest::addColumn<QString>("snack");
        QTest::newRow("regular") << "regular" << 1 << "";
        QTest::newRow("usb") << "usb" << 0
                             << "Please connect your USB printer in Printer Settings first.";
    }
    void otherPrinterKinds() {
        QFETCH(QString, type);
        QFETCH(int, regularPrints);
        QFETCH(QString, snack);
        for (int round = 0; round < 2; ++round) {  // the next print asks again
            bool over = false;
            m_state->_handlePrint(false, [&] { over = true; });
            QWidget *kinds = nullptr;
            QVERIFY(QTest::qWaitFor([&] { return kinds = shownSheet("choosePrinterType"); }));
            clickTile(kinds, type);
            QVERIFY(QTest::qWaitFor([&] { return over; }));
        }
        // Two rounds: the "regular" row expects 2 calls, the "usb" row 0.
        QCOMPARE(m_regularPrints, 2 * regularPrints);
        QCOMPARE(snackBarOf(m_view), snack);
        QCOMPARE(PrefStore::getString("saved_printer_type"), std::optional<QString>(type));
        // With no role assigned, the kind stored above is not enough to skip the question, which
        // is why the second round sees the sheet again.
        QCOMPARE(PrefStore::getString(SavedPrintersStore::roleKey("invoice")),
                 std::optional<QString>());
    }

    // A saved Bluetooth printer that is switched off: the message and the list; the one
    // picked there becomes the invoice printer and prints.
    void bluetoothPrinterSwitchedOff() {
        upsertPrinter("Old BT", "bluetooth", {.ip = {}, .mac = "11:11", .sysName = {}});
        // Only 22:22 can be connected to, so the saved printer at 11:11 fails.
        m_link->reachable = {QStringLiteral("22:22")};
        int listShown = 0;
        m_printerList = [&](Completion<std::optional<QString>> done) {
            ++listShown;
            // Checked inside the callback because the message has to be up already when the list
            // opens; by the end of the print another one has replaced it.
            QCOMPARE(snackBarOf(m_view),
                     QStringLiteral("Saved printer unavailable. Please select a printer."));
            // The list connects first and reports the address afterwards, so the print that
            // follows finds the link connected.
            BluetoothPrinterLink::instance().connect("22:22", [done](bool) { done("22:22"); });
        };
        printOnce();
        QCOMPARE(m_link->connectAsked.first(), QStringLiteral("11:11"));
        QCOMPARE(listShown, 1);
        QVERIFY(isWholeReceipt(m_link->written));
        QCOMPARE(snackBarOf(m_view), kSent);
        // 22:22 was not saved beforehand; picking it has to assign the role under its own id.
        QCOMPARE(PrefStore::getString(SavedPrintersStore::roleKey("invoice")),
                 std::optional<QString>("bluetooth:22:22"));
    }

    // What a print without a loaded bill and a USB printer the system lacks say.
    void nothingToPrintOn() {
        // Deletion waits for the event loop, so the old state goes during a later wait. The new
        // one is built by hand because makeView() would load the bill.
        m_state->deleteLater();
        m_state = new BillInvoiceScreenState(m_view, {kPrintBill, {}, {}, false, {}, {}, {}});
        printOnce();
        QCOMPARE(snackBarOf(m_view), QStringLiteral("Invoice data not loaded yet"));

        // With the bill loaded into the same state, the print gets past the first message and as
        // far as choosing a printer.
        QVERIFY(loadBillInto(*m_state));
        // The system name matches no installed printer, and as the only saved entry it is used
        // without asking.
        upsertPrinter("Till", "usb", {.ip = {}, .mac = {}, .sysName = "No Such Printer"});
        printOnce();
        QCOMPARE(snackBarOf(m_view),
                 QStringLiteral("USB printer not found. Check cable / OTG and try again."));
    }
};

// Supplies main() with the application object the widgets need. The .moc include has to follow
// because the Q_OBJECT class is defined in a source file, not in a header.
QTEST_MAIN(InvoicePrintTest)
#include "test_invoice_print.moc"
