/*
 * Drives a whole restaurant order through real widgets in one window: a guest is picked on the
 * floor, dishes are added, a note is typed, and the kitchen order goes to a test server and on to
 * a printer. The slots share one signed-in session, window, navigator and snack recorder, set up
 * once; init() closes the pages and clears the saved printers before each slot runs. A slot loads
 * its tables and switches first, then opens the floor and picks a guest, because the order view
 * exists only after that. Results are read where they end up: in the requests the server recorded,
 * the bytes at a loopback listener, the snack texts, the stored preferences and the visible
 * labels.
 */
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QUuid>
#include <QVBoxLayout>

#include "boot/AppScreens.h"
#include "boot/SettingsProviderSeams.h"
#include "core/base/AppPaths.h"
#include "core/container/ProviderContainer.h"
#include "core/i18n/TranslationProvider.h"
#include "core/preferences/PrefStore.h"
#include "core/preferences/PrefUtils.h"
#include "core/realtime/SocketIoClient.h"
#include "core/realtime/SocketManager.h"
#include "core/shell/NativeChannels.h"
#include "dashboard/NewInvoiceDashboard.h"
#include "engine/BinaryMessenger.h"
#include "engine/ChannelNames.h"
#include "floor/FloorTestSupport.h"
#include "home/HomeRoutes.h"
#include "printerscreens/RolePrinterPickerSheet.h"
#include "printing/NetworkPrinter.h"
#include "printing/PrinterDiscovery.h"
#include "printing/PrinterProbe.h"
#include "printing/SavedPrintersStore.h"
#include "restaurant/floor/RestroTable.h"
#include "restaurant/floor/RestroTableState.h"
#include "restaurant/floor/TakeOrderView.h"
#include "shared/BusinessTestSupport.h"
#include "shared/CatalogueTestSupport.h"
#include "shared/CommonTestSupport.h"
#include "shared/FakePlatformChannel.h"
#include "shared/RestaurantTestSupport.h"
#include "shared/WidgetWaits.h"
#include "state/AddBusinesProvider.h"
#include "state/CommonProvider.h"
#include "state/restaurant/RestaurantProvider.h"
#include "ui/Navigator.h"
#include "ui/NavigatorKey.h"
#include "ui/PanelNavigationProvider.h"
#include "ui/Responsive.h"
#include "ui/ScreenRegistry.h"

using nlohmann::ordered_json;

namespace {

// The kitchen printer on loopback; it can be switched off and on again on its port.
class KitchenListener {
public:
    // Port 0 lets the system pick a free port. It is kept in m_port because QTcpServer reports
    // port 0 once it is closed, and on() has to come back on the very port that was handed to the
    // app.
    KitchenListener() {
        QVERIFY(m_server.listen(QHostAddress::LocalHost, 0));
        m_port = m_server.serverPort();
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            // One newConnection signal may stand for several waiting peers, so the queue is
            // drained until it gives null. The sockets are children of m_server and go away with
            // it.
            while (QTcpSocket *peer = m_server.nextPendingConnection()) {
                QObject::connect(peer, &QTcpSocket::readyRead,
                                 [this, peer] { received += peer->readAll(); });
            }
        });
    }
    // Still valid after off(), since it reads the remembered number and not the server's.
    quint16 port() const { return m_port; }
    // Stops listening, so new connections to the port are refused; bytes already collected in
    // received stay.
    void off() { m_server.close(); }
    // False if the port was taken by someone else in the meantime, so the caller has to check it.
    bool on() { return m_server.listen(QHostAddress::LocalHost, m_port); }

    // All bytes of all connections since construction, never cleared: a contains() check also sees
    // earlier tickets. Declared before m_server so that it outlives the sockets whose handlers
    // append to it.
    QByteArray received;

private:
    QTcpServer m_server;
    quint16 m_port = 0;
};

// The request body as the app wrote it, numbers and key order included.
ordered_json rawBody(const ordered_json &request) {
    // The "raw" entry is the body as text, parsed here a second time. ordered_json keeps the keys
    // in the order written, and a number written with a decimal point stays a float, which the
    // type checks rely on. A request without "raw" gives an empty object; malformed text throws.
    return ordered_json::parse(request.value("raw", std::string("{}")));
}

}  // namespace

// Order taking from the floor: the menu, the steppers, the kitchen order with its note,
// the ticket on a loopback printer and the printer sheets, driven by clicks and keys
// against the test server's restaurant, stock and switch routes.
class TakeOrderScreenTest : public QObject {
    Q_OBJECT

    QWidget m_window;
    // Set by initTestCase() and used by resetPanel() before each test, so nothing may push a page
    // earlier than that.
    Navigator *m_navigator = nullptr;
    // Names this run at the test server: the scripted replies, the floor fixtures and the recorded
    // requests are all looked up by it.
    QString m_token;
    // Collects what the app shows, over a whole test. A text expected a second time needs a
    // clear() first, or the earlier one satisfies the check.
    std::unique_ptr<commontest::ScreenRecorder> m_recorder;

    AddBusinesProvider *business() { return appContainer().read(addBusinesProvider); }
    RestaurantProvider *restaurant() { return appContainer().read(restaurantProvider); }
    PanelNavigationProvider *panel() { return appContainer().read(panelNavProvider); }
    // Runs what the last step queued; no time passes.
    static void settle() { widgetwaits::runQueued(); }

    // Asks the server afresh on each call, so it can be polled. Index 0 is the first send since
    // useOrderFloor(), and a send the server refused is counted too.
    ordered_json kots() { return restauranttest::seen(m_token, QStringLiteral("kot")); }

    // The texts of the snack entries since the last clear(), in the order shown; other kinds of
    // entries are left out.
    QStringList snacks() const {
        QStringList texts;
        for (const auto &shown : m_recorder->shown()) {
            if (shown.what == QLatin1String("snack")) {
                texts << shown.text;
            }
        }
        return texts;
    }

    // Several widgets can carry the same name, for instance a hidden page below the current one,
    // so the first visible match wins. Null means none is visible, even if a hidden one exists.
    template <typename T = QWidget>
    T *find(const QString &name) {
        for (T *w : m_window.findChildren<T *>(name)) {
            if (w->isVisible()) {
                return w;
            }
        }
        return nullptr;
    }

    // The shown label's text, empty while none is shown.
    QString labelText(const QString &name) {
        const QLabel *label = find<QLabel>(name);
        return label != nullptr ? label->text() : QString();
    }

    // A null widget fails the test here, but QVERIFY returns from this helper alone and the caller
    // runs on. Queued work is run before returning, so the effects of the click that need no
    // waiting can be read at once.
    void click(QWidget *widget) {
        QVERIFY(widget != nullptr);
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
        settle();
    }

    // The rows of a card on screen; -1 while it is not there.
    int choices(const QString &card) {
        // Telling -1 from 0 keeps a missing card apart from a card without rows. With the three
        // variants of group 31 listed, for example, the result is 3.
        QWidget *w = find(card);
        return w ? int(w->findChildren<QLabel *>(QStringLiteral("ChoiceLabel")).size()) : -1;
    }

    // Clicks the named widget once it is on screen (rebuilt rows show on the next turn).
    void tap(const QString &name) {
        (void)QTest::qWaitFor([&] { return find(name) != nullptr; }, 10000);
        // Looked up again after the wait, since a rebuild may have replaced the widget. If the
        // wait ran out this is null and click() records the failure, which is why the wait's own
        // result is dropped.
        click(find(name));
    }

    // The named order view once it is on screen and laid out; null if it never comes.
    TakeOrderView *shownView(const QString &name) {
        // Filled by the waiting lambda itself, so the widget found by the last poll is the one
        // returned.
        TakeOrderView *view = nullptr;
        (void)QTest::qWaitFor([&] { return (view = find<TakeOrderView>(name)) != nullptr; }, 10000);
        // A view that appears but does not finish its layout also counts as missing, since a click
        // at the centre of an unplaced widget would prove nothing.
        return view != nullptr && widgetwaits::laidOut(view) ? view : nullptr;
    }

    bool waitFor(const QString &name, int ms = 5000) {
        return QTest::qWaitFor([&] { return find(name) != nullptr; }, ms);
    }

    void shot(const QString &name) {
        // The folder comes from a compile definition of the build. It is created on demand, and
        // mkpath() also succeeds when it is already there.
        const QString dir = QStringLiteral(TANDIRO_FLOOR_SHOTS);
        QDir().mkpath(dir);
        // Waits for the window to be painted first, so that the picture does not catch a
        // half-built sheet.
        QVERIFY(widgetwaits::drawn(&m_window));
        m_window.grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
    }

    // Scripts the switches at the server under "735", the same key init() resets, so they do not
    // leak into the next test. The app's own settings are not touched; they follow from its next
    // request.
    void useSwitches(const QString &fixture) {
        QVERIFY(commontest::script(QStringLiteral("735"), QStringLiteral("pos_settings"),
                                   QStringLiteral("common/") + fixture));
    }

    // The floor, labels and kitchen view of these tests, loaded afresh.
    void useOrderFloor() {
        // The server is reset first, which empties the recorded sends, then given its fixtures,
        // and only then does the app reload. In another order the app could load the tables of the
        // previous test.
        restauranttest::reset(m_token);
        QVERIFY(commontest::call(HttpMethod::post, QStringLiteral("test/restaurant/floor"),
                                 {{"token", m_token.toStdString()},
                                  {"tables", "restaurant/order_floor.json"},
                                  {"labels", "restaurant/order_labels.json"},
                                  {"kitchen", "restaurant/order_kitchen.json"}})
                    .value("status", false));
        // Empty until loadBusinesses() has run in initTestCase().
        const QString id = business()->selectedBusinessId();
        // Counts replies, not successes, since the flag passed in is ignored. All three loads
        // write to this local by reference, so the function has to wait for them before it
        // returns.
        int done = 0;
        restaurant()->RestroTableList(id, nullptr, true, Completion<bool>([&](bool) { ++done; }));
        restaurant()->KitchenDisplayList(id, true, Completion<bool>([&](bool) { ++done; }));
        restaurant()->Foodmenu_labels(id, nullptr, Completion<bool>([&](bool) { ++done; }));
        QVERIFY(QTest::qWaitFor([&done] { return done == 3; }, 5000));
    }

    // Preferences outlive a test, so a printer left over would be used silently where a sheet is
    // expected. The last three keys are the older single-printer ones, which the connection sheets
    // write as well.
    void clearPrinters() {
        for (const char *key : {"saved_printers_list", "active_printer_id", "printer_role_kot",
                                "saved_printer_type", "saved_printer_ip", "saved_printer_mac"}) {
            PrefStore::remove(QString::fromLatin1(key));
        }
    }

    // Of the addresses, the tests fill the first for WiFi and the second for Bluetooth. With
    // forKot false the printer is saved but has no kitchen role, which is what makes the app ask
    // for one.
    void savePrinter(const QString &name, const QString &type,
                     const SavedPrintersStore::Addresses &a, bool forKot) {
        bool done = false;
        SavedPrintersStore::upsert(
            name, type, a, Completion<SavedPrinter>([&](const SavedPrinter &p) {
                // The role refers to the printer's id, which is known only once the upsert has
                // completed, so the second write is chained inside the first one's completion.
                // done is then set by the inner one.
                if (forKot) {
                    SavedPrintersStore::setRolePrinterId(QStringLiteral("kot"), p.id,
                                                         Completion<>([&done] { done = true; }));
                } else {
                    done = true;
                }
            }));
        QVERIFY(QTest::qWaitFor([&done] { return done; }, 3000));
    }

    // The floor on a window of that width; on a wide one the guest's order pane goes on
    // the navigator too, as the shell shows it beside the floor.
    RestroTable *openFloor(int width) {
        // The width decides between the two layouts: the tests use 1280 for the floor with a
        // separate order pane and 400 for the narrow one with tabs. Set before the floor is made,
        // so it is built at its final size.
        m_window.resize(width, 900);
        auto *floor = qobject_cast<RestroTable *>(
            ScreenRegistry::make(ScreenKey::RestroTable{std::nullopt}, "take order test"));
        // The wait that follows needs both flags: tables from an earlier load may already count as
        // loaded while a reload is still running, and rows clicked then could be replaced.
        m_navigator->pushPage(QStringLiteral("floor"), [floor](QWidget *) { return floor; });
        (void)QTest::qWaitFor(
            [floor] { return floor->state().tablesLoaded() && !floor->state().loadingTables(); },
            8000);
        (void)widgetwaits::laidOut(floor);
        // Returned even when a wait ran out; the guest row is then missing and the click in
        // pickGuest() reports the failure.
        return floor;
    }

    // Gives the order view that belongs to the layout: on a narrow floor the view inside it, on a
    // wide one the pane the floor has put on the panel's stack.
    TakeOrderView *pickGuest(RestroTable *floor, qint64 guestId) {
        (void)QTest::qWaitFor(
            [&] { return find(QStringLiteral("GuestRow:") + QString::number(guestId)); }, 5000);
        // The click both selects the guest and, on a wide window, puts the order page on the
        // panel, so the stack is read after it.
        click(find(QStringLiteral("GuestRow:") + QString::number(guestId)));
        if (!Responsive::isMobile(floor)) {
            for (const PanelPage &page : panel()->stack()) {
                if (page.name == QLatin1String("RestroTakeOrder") && page.screen) {
                    // Held weakly: should the panel delete the page before the navigator asks for
                    // it, the factory gives null and not a dangling pointer.
                    QPointer<QWidget> pane = page.screen;
                    m_navigator->pushPage(QStringLiteral("pane"),
                                          [pane](QWidget *) { return pane.data(); });
                }
            }
            // The two layouts name their view differently, so waiting for the wrong name would run
            // into the timeout.
            return shownView(QStringLiteral("RestroOrderPane"));
        }
        return shownView(QStringLiteral("TakeOrderView"));
    }

    // Returns right after the send button is clicked, while the request may still be under way;
    // callers wait for the server's record, a sheet or a snack. An empty note types nothing and
    // leaves the field blank.
    void sendWithNote(const QString &note) {
        tap(QStringLiteral("SendToKot"));
        QVERIFY(waitFor(QStringLiteral("KotNoteSheet")));
        auto *field = find<QPlainTextEdit>(QStringLiteral("KotNoteField"));
        QVERIFY(field != nullptr);
        QTest::keyClicks(field, note);
        tap(QStringLiteral("KotNoteSend"));
    }

    void resetPanel() {
        // Each reading of the clock is 1'000'000 later than the one before: the first gives
        // 1'000'000, the second 2'000'000. No two panel actions share a time, however fast the
        // test clicks, and the static counter keeps it from running backwards between tests.
        panel()->setClock([] {
            static std::int64_t now = 0;
            return now += 1'000'000;
        });
        panel()->reset();
        // The bottom page is the navigator's own and stays. Queued work is run after each pop, so
        // one page has finished closing before the next goes.
        while (m_navigator->count() > 1) {
            m_navigator->pop();
            settle();
        }
        settle();
    }

private Q_SLOTS:
    // The order counts: the sign-in yields the token, the socket needs it before connecting, and
    // the stock request needs the business id that loadBusinesses() selects.
    void initTestCase() {
        m_token =
            floortest::startSignedIn(QStringLiteral("kot-"), QStringLiteral("more/businesses.json"),
                                     QStringLiteral("restaurant/order_menu.json"));
        QVERIFY(!m_token.isEmpty());
        RolePrinterPickerSheet::install();
        // Set before any test can scan, so that probing stays on this machine and never reaches
        // the network it is attached to.
        PrinterProbe::setLoopbackOnly(true);
        m_recorder = std::make_unique<commontest::ScreenRecorder>();
        // Has to come before connect(), since the connection is made with the token set at that
        // moment.
        SocketManager::instance().setAuthToken(m_token);
        SocketIoClient *own = SocketManager::instance().socket();
        own->connect();
        // Waiting here keeps the connection time out of the first test's own timeouts.
        QVERIFY(QTest::qWaitFor([own] { return own->connected(); }, 5000));

        QVERIFY((m_navigator = floortest::mountNavigator(m_window)) != nullptr);
        QVERIFY(floortest::loadBusinesses(*business()));
        // The dishes are loaded once for the whole run. useOrderFloor() reloads tables, kitchen
        // and labels, but not these.
        bool menu = false;
        business()->getStock_list(false, QStringLiteral("2"), business()->selectedBusinessId(),
                                  nullptr, Completion<bool>([&menu](bool) { menu = true; }));
        QVERIFY(QTest::qWaitFor([&menu] { return menu; }, 5000));
    }

    // The pages are closed before the recorder is cleared, so a snack raised while closing does
    // not count for the next test. The printer port is not put back, so a test that connects to a
    // printer sets its own.
    void init() {
        resetPanel();
        m_recorder->clear();
        clearPrinters();
        // Also drops the lambdas of the previous test, one of which refers to a local list that no
        // longer exists.
        PrinterDiscovery::setEnvironment({});
        commontest::reset(QStringLiteral("735"));
    }

    // From the dashboard's "Tables" tile: T1, Guest 1, a chip, two dishes, the note, then
    // with no printer saved "WiFi / Network Printer", the scan over 127.0.0.x, "Enter IP
    // Manually", the loopback address and "Connect": the ticket prints there.
    void tilesToTicketOnALoopbackPrinter() {
        useOrderFloor();
        useSwitches(QStringLiteral("pos_settings_kot_print.json"));
        KitchenListener printer;
        NetworkPrinter::setPort(printer.port());
        // The scan's own address is forced onto loopback: 127.0.0.1 to .254 are probed.
        QStringList probed;
        PrinterDiscovery::Environment environment;
        environment.ownAddress = [] {
            return std::optional<QString>(QStringLiteral("127.0.0.37"));
        };
        environment.targets = [&probed](const QString &own) {
            const std::optional<QStringList> hosts = PrinterDiscovery::hostsOfSubnet(own);
            probed = hosts.value_or(QStringList());
            return hosts;
        };
        PrinterDiscovery::setEnvironment(environment);

        // Wide, so that the order view comes as a separate pane, which pickGuest() then puts on
        // the navigator.
        m_window.resize(1280, 900);
        auto *dashboard = qobject_cast<NewInvoiceDashboard *>(
            ScreenRegistry::make(ScreenKey::NewInvoiceDashboard{true}, "take order test"));
        m_navigator->pushPage(QStringLiteral("dashboard"),
                              [dashboard](QWidget *) { return dashboard; });
        QVERIFY(QTest::qWaitFor(
            [dashboard] {
                return dashboard->isVisible() &&
                       dashboard->page() == NewInvoiceDashboard::Page::content;
            },
            8000));
        click(dashboard->findChild<QWidget *>(QStringLiteral("QuickAction:tables")));
        // The tile hands the floor to the panel as its module page. The test takes the same widget
        // from there and shows it on its own navigator, so the floor under test is the one the
        // dashboard opened.
        auto *floor = qobject_cast<RestroTable *>(panel()->modulePage()->screen.data());
        QVERIFY(floor != nullptr);
        m_navigator->pushPage(QStringLiteral("floor"), [floor](QWidget *) { return floor; });
        QVERIFY(QTest::qWaitFor([floor] { return floor->state().tablesLoaded(); }, 8000));
        // 51 is Guest 1 at table 1, as the header check confirms.
        TakeOrderView *view = pickGuest(floor, 51);
        QVERIFY(view != nullptr);
        QTRY_VERIFY(find<QLabel>(QStringLiteral("TakeOrderHeader")) != nullptr);
        QVERIFY(find<QLabel>(QStringLiteral("TakeOrderHeader"))
                    ->text()
                    .contains(QStringLiteral("T1 (Guest 1)")));

        tap(QStringLiteral("MenuChip:1"));  // Mains: the biryani and the tikka
        QTRY_VERIFY(find(QStringLiteral("UnitsCard:40")) != nullptr);
        // Group 31 belongs to chip 2; its absence shows that the chip really filters.
        QVERIFY(find(QStringLiteral("VariantsCard:31")) == nullptr);
        // Three biryanis are in the kitchen: its stepper counts them, plus adds one.
        QTRY_COMPARE(labelText(QStringLiteral("Count:21")), QStringLiteral("3"));
        // The label adds kitchen and pending units: 3 already sent plus 1 new gives 4.
        tap(QStringLiteral("Plus:21"));
        QTRY_COMPARE(labelText(QStringLiteral("Count:21")), QStringLiteral("4"));
        // The part after the slash is the unit: stock 40 in unit 1, the same unit_id that is
        // checked in the request further down.
        tap(QStringLiteral("Add:40/1"));  // Chicken Tikka, Half
        QTRY_VERIFY(find(QStringLiteral("Count:40/1")) != nullptr);
        // 3 biryanis in the kitchen, 1 pending and 1 half tikka make 5. The total covers the same
        // units: 4 at 180 plus 180 for the half is 900, so what is already in the kitchen is
        // priced in.
        QTRY_COMPARE(labelText(QStringLiteral("OrderCount")), QStringLiteral("5 Item Selected"));
        QTRY_COMPARE(labelText(QStringLiteral("OrderTotal")),
                     QStringLiteral("Total: ₹") + QString::number(4 * 180 + 180));
        shot(QStringLiteral("take-order-1280"));

        sendWithNote(QStringLiteral("less oil"));
        QVERIFY(QTest::qWaitFor([this] { return kots().size() == 1; }, 5000));
        QVERIFY(waitFor(QStringLiteral("KotPrinterTypeSheet")));
        shot(QStringLiteral("kot-connect-printer"));
        tap(QStringLiteral("KotPrinterType:wifi"));
        QVERIFY(waitFor(QStringLiteral("KotWifiSheet")));
        QVERIFY(waitFor(QStringLiteral("KotWifiRow:127.0.0.1"), 3000));
        // The list was filled by the wrapper when the sheet began its scan, so it can be compared
        // once the sheet shows a row.
        QCOMPARE(probed.size(), 254);
        QCOMPARE(probed.first(), QStringLiteral("127.0.0.1"));
        QCOMPARE(probed.last(), QStringLiteral("127.0.0.254"));
        shot(QStringLiteral("kot-wifi-sheet"));
        tap(QStringLiteral("KotWifiManual"));
        QVERIFY(waitFor(QStringLiteral("KotWifiDialog")));
        // No dot: refused, the dialog stays.
        QTest::keyClicks(find(QStringLiteral("KotWifiAddress")), QStringLiteral("127001"));
        tap(QStringLiteral("KotWifiConnect"));
        QVERIFY(snacks().contains(QStringLiteral("Enter a valid IP address")));
        QVERIFY(find(QStringLiteral("KotWifiDialog")) != nullptr);
        // keyClicks() appends to what the field holds, so the refused text has to go first.
        find<QLineEdit>(QStringLiteral("KotWifiAddress"))->clear();
        QTest::keyClicks(find(QStringLiteral("KotWifiAddress")), QStringLiteral("127.0.0.1"));
        shot(QStringLiteral("kot-wifi-dialog"));
        tap(QStringLiteral("KotWifiConnect"));
        // Stands for the end of the ticket. The checks on received below do not wait, so they rely
        // on their lines having arrived before this text.
        QVERIFY(
            QTest::qWaitFor([&printer] { return printer.received.contains("Powered by"); }, 8000));
        QTRY_VERIFY(snacks().contains(QStringLiteral("KOT printed successfully")));
        // Both parts share one line of 48 characters: "Table: T1" has 9, "Name: Guest 1" has 13,
        // and 26 spaces fill the gap.
        QVERIFY(printer.received.contains(QByteArray("Table: T1") + QByteArray(26, ' ') +
                                          QByteArray("Name: Guest 1")));
        // One and not four: the ticket carries only the newly sent unit, not the three the kitchen
        // already has.
        QVERIFY(printer.received.contains("1 x Veg Biryani\n"));
        QVERIFY(printer.received.contains("1 x Chicken Tikka (Half)\n"));
        QVERIFY(printer.received.contains("NOTE: less oil\n"));
        QVERIFY(printer.received.contains("KOT No: KOT-1\n"));
        // init() removed these keys, so the values can only come from the connection made in this
        // test.
        QCOMPARE(PrefStore::getString(QStringLiteral("saved_printer_ip")),
                 std::optional<QString>(QStringLiteral("127.0.0.1")));
        QCOMPARE(PrefStore::getString(QStringLiteral("saved_printer_type")),
                 std::optional<QString>(QStringLiteral("wifi")));

        // The body as sent: the note as description, the lines in their key order.
        const ordered_json sent = rawBody(kots()[0]);
        QCOMPARE(commontest::text(sent["description"]), QStringLiteral("less oil"));
        QCOMPARE(sent["items"].size(), 2u);
        // Checked on the raw body because the kind of number matters: rate and qty are written as
        // floats even when whole, ids as integers, and status as the text "2".
        QVERIFY(sent["items"][0]["rate"].is_number_float());
        QVERIFY(sent["items"][0]["qty"].is_number_float());
        QVERIFY(sent["items"][0]["stock_id"].is_number_integer());
        QVERIFY(sent["items"][0]["status"] == "2");
        QVERIFY(sent["items"][1]["unit_id"] == 1);
        // Lower case in the request, while the ticket prints "Half" for the same unit.
        QVERIFY(sent["items"][1]["unit_name"] == "half");
        // Read from the second line because it has a unit, so the unit keys show up in the order
        // too.
        QStringList keys;
        for (auto it = sent["items"][1].begin(); it != sent["items"][1].end(); ++it) {
            keys << QString::fromStdString(it.key());
        }
        QCOMPARE(keys.join(QLatin1Char(',')),
                 QStringLiteral("client_item_id,stock_id,unit_id,unit_short_name,unit_name,status,"
                                "rate,total_amount,product_name,qty,iskot_allow"));
        // The pending lines are gone; the sent ones count as in the kitchen.
        QTRY_COMPARE(labelText(QStringLiteral("Count:21")), QStringLiteral("4"));
        // The count stays at 4 because the sent unit moved from pending to the kitchen; the empty
        // order shows that it is not held in both places.
        QVERIFY(floor->state()._getGuestOrder(QStringLiteral("1"), 51).isEmpty());
    }

    // A printer that is off opens "KOT print failed"; "Retry" prints once it is back;
    // "Change Printer" opens the type sheet; "Skip", a Bluetooth printer and a dismissed
    // picker end without a paper copy.
    void printFailuresAndRecovery() {
        useOrderFloor();
        useSwitches(QStringLiteral("pos_settings_kot_print.json"));
        KitchenListener printer;
        NetworkPrinter::setPort(printer.port());
        // Switched off only after the port was handed over, so the app connects to a port where
        // nobody answers, and the same port can come back later.
        printer.off();
        // Saved with the kitchen role, so the send goes straight to printing and asks for no
        // printer type.
        savePrinter(QStringLiteral("Kitchen"), QStringLiteral("wifi"),
                    {QStringLiteral("127.0.0.1"), std::nullopt, std::nullopt}, true);
        RestroTable *floor = openFloor(1280);
        QVERIFY(pickGuest(floor, 51) != nullptr);

        tap(QStringLiteral("Plus:21"));
        sendWithNote(QString());
        QVERIFY(waitFor(QStringLiteral("KotPrintFailed"), 8000));
        QVERIFY(
            find<QLabel>(QStringLiteral("KotPrintError"))
                ->text()
                .startsWith(QStringLiteral("Could not connect to the WiFi printer (127.0.0.1)")));
        shot(QStringLiteral("kot-print-failed"));
        // Only the listener changes here. The retry uses the same saved printer and the ticket
        // already built, with no second send needed from the user.
        QVERIFY(printer.on());
        tap(QStringLiteral("KotPrintRetry"));
        QVERIFY(
            QTest::qWaitFor([&printer] { return printer.received.contains("Powered by"); }, 8000));
        QTRY_VERIFY(snacks().contains(QStringLiteral("KOT printed successfully")));
        QVERIFY(!printer.received.contains("NOTE: "));  // a blank note prints none

        // Off again: "Change Printer" then "Skip Printing" comes back to the dialog.
        printer.off();
        // Cleared so that the messages of the first send cannot satisfy the checks of the second.
        m_recorder->clear();
        tap(QStringLiteral("Plus:21"));
        sendWithNote(QStringLiteral("x"));
        QVERIFY(waitFor(QStringLiteral("KotPrintFailed"), 8000));
        tap(QStringLiteral("KotPrintChange"));
        QVERIFY(waitFor(QStringLiteral("KotPrinterTypeSheet")));
        // Skipping in the type sheet does not settle the failed print; it leads back to the
        // failure dialog, whose own skip button ends the matter.
        tap(QStringLiteral("KotPrinterType:skip"));
        QVERIFY(waitFor(QStringLiteral("KotPrintFailed"), 8000));
        tap(QStringLiteral("KotPrintSkip"));
        QTRY_VERIFY(snacks().contains(QStringLiteral("KOT sent to kitchen (not printed)")));

        // Bluetooth: refused at once, no connection tried.
        clearPrinters();
        // The WiFi printer and its role were cleared first, so the kitchen role now points to this
        // one alone.
        savePrinter(QStringLiteral("BT"), QStringLiteral("bluetooth"),
                    {std::nullopt, QStringLiteral("AA:BB:CC:DD:EE:FF"), std::nullopt}, true);
        tap(QStringLiteral("Plus:21"));
        sendWithNote(QString());
        QVERIFY(waitFor(QStringLiteral("KotPrintFailed"), 3000));
        QCOMPARE(
            find<QLabel>(QStringLiteral("KotPrintError"))->text(),
            QStringLiteral("Bluetooth printers are not supported on desktop. Use WiFi or USB."));
        tap(QStringLiteral("KotPrintSkip"));

        // Two printers, none for the kitchen: a dismissed picker prints nothing, no dialog.
        clearPrinters();
        // Neither printer gets the kitchen role, and with two to choose from the app opens the
        // role picker. Nothing listens at these addresses, and nothing needs to.
        savePrinter(QStringLiteral("A"), QStringLiteral("wifi"),
                    {QStringLiteral("127.0.0.2"), std::nullopt, std::nullopt}, false);
        savePrinter(QStringLiteral("B"), QStringLiteral("wifi"),
                    {QStringLiteral("127.0.0.3"), std::nullopt, std::nullopt}, false);
        // The Bluetooth case ended with the same "not printed" message that is expected below, so
        // the old one has to go first.
        m_recorder->clear();
        tap(QStringLiteral("Plus:21"));
        sendWithNote(QString());
        QTRY_VERIFY(m_window.findChild<RolePrinterPickerSheet *>() != nullptr);
        // The picker is found by its type, and the key goes to it directly, whatever holds the
        // focus.
        QTest::keyClick(m_window.findChild<RolePrinterPickerSheet *>(), Qt::Key_Escape);
        QTRY_VERIFY(snacks().contains(QStringLiteral("KOT sent to kitchen (not printed)")));
        QVERIFY(find(QStringLiteral("KotPrintFailed")) == nullptr);
    }

    // The send: different client ids, a refusal keeps the lines, a reply without data still
    // puts the items on the bill, only drinks print nothing, the sent sheet with switch 1
    // off, a dismissed or blank note, a guest without a session.
    void sendingRules() {
        useOrderFloor();
        useSwitches(QStringLiteral("pos_settings_kot_print.json"));
        RestroTable *floor = openFloor(1280);
        RestroTableState &state = floor->state();
        QVERIFY(pickGuest(floor, 51) != nullptr);

        // Dismissed note: nothing sent, the line stays.
        tap(QStringLiteral("Plus:21"));
        // Done by hand and not through sendWithNote(), because the note sheet has to stay open for
        // the Escape key.
        tap(QStringLiteral("SendToKot"));
        QVERIFY(waitFor(QStringLiteral("KotNoteSheet")));
        QTest::keyClick(find(QStringLiteral("KotNoteField")), Qt::Key_Escape);
        QTRY_VERIFY(find(QStringLiteral("KotNoteSheet")) == nullptr);
        QCOMPARE(kots().size(), 0u);
        // The one line is the biryani added above; table "1" and guest 51 are the key of the
        // pending order.
        QCOMPARE(state._getGuestOrder(QStringLiteral("1"), 51).size(), 1);

        // Refused by the server: the line stays, nothing printed or shown.
        QVERIFY(restauranttest::script(
            m_token, QStringLiteral("kot"),
            {.body = ordered_json{{"success", false}, {"message", "Kitchen closed"}}}));
        // Sends the line left over from the dismissed note; nothing was added in between.
        sendWithNote(QStringLiteral("first"));
        // The server records the refused request as well, so the next send is number 2 and stands
        // at index 1.
        QVERIFY(QTest::qWaitFor([this] { return kots().size() == 1; }, 5000));
        QTRY_VERIFY(snacks().contains(QStringLiteral("Kitchen closed")));
        QTest::qWait(200);  // no printer question is to follow: a bounded look
        QCOMPARE(state._getGuestOrder(QStringLiteral("1"), 51).size(), 1);
        QVERIFY(find(QStringLiteral("KotPrinterTypeSheet")) == nullptr);
        // The flag has to fall after a refusal too, as the kept line must be open to another try.
        QVERIFY(!state.sendingKot());

        // Only drinks: sent, cleared, "no printable items", no sheet. The reply has no data:
        // the water still shows on the guest's bill.
        tap(QStringLiteral("Minus:21"));
        // The minus above took the refused biryani out, so the water is the only line left. A
        // single printable dish would produce a ticket and spoil the case.
        tap(QStringLiteral("MenuChip:3"));
        QTRY_VERIFY(find(QStringLiteral("Add:50")) != nullptr);
        tap(QStringLiteral("Add:50"));
        QVERIFY(
            restauranttest::script(m_token, QStringLiteral("kot"),
                                   {.body = ordered_json{{"success", true}, {"message", "ok"}}}));
        // Three spaces count as no note: the body checked below has no description key at all, not
        // an empty one.
        sendWithNote(QStringLiteral("   "));
        QVERIFY(QTest::qWaitFor([this] { return kots().size() == 2; }, 5000));
        QTRY_VERIFY(snacks().contains(QStringLiteral("KOT sent to kitchen (no printable items)")));
        QVERIFY(find(QStringLiteral("KotPrinterTypeSheet")) == nullptr);
        QTRY_COMPARE(labelText(QStringLiteral("Count:50")), QStringLiteral("1"));
        QVERIFY(state._getGuestOrder(QStringLiteral("1"), 51).isEmpty());
        const ordered_json blank = rawBody(kots()[1]);
        QVERIFY(!blank.contains("description"));  // a blank note sends none
        // 0 marks a line that is sent to the kitchen but left off the printed ticket.
        QVERIFY(blank["items"][0]["iskot_allow"] == 0);

        // Switch 1 off: the sent sheet; its "Change KOT Printer" opens the role picker.
        useSwitches(QStringLiteral("pos_settings_kot_quiet.json"));
        // Saved without the kitchen role, so the picker has something to offer and choosing it
        // makes a visible change.
        savePrinter(QStringLiteral("Bar printer"), QStringLiteral("wifi"),
                    {QStringLiteral("127.0.0.5"), std::nullopt, std::nullopt}, false);
        tap(QStringLiteral("Plus:50"));
        sendWithNote(QStringLiteral("no ice"));
        QVERIFY(waitFor(QStringLiteral("KotSentSheet")));
        QTRY_COMPARE(labelText(QStringLiteral("KotSentTicket")),
                     QStringLiteral("Ticket #KOT-1 • Sent Just Now"));
        // The guest has two waters by now, one from the previous send; the sheet lists the one
        // just sent.
        QTRY_COMPARE(labelText(QStringLiteral("KotSentCount")), QStringLiteral("1 ITEMS"));
        QTRY_COMPARE(labelText(QStringLiteral("KotSentLine")),
                     QStringLiteral("Mineral Water (1x)"));
        shot(QStringLiteral("kot-sent-sheet"));
        tap(QStringLiteral("KotChangePrinter"));
        QTRY_VERIFY(m_window.findChild<RolePrinterPickerSheet *>() != nullptr);
        auto *picker = m_window.findChild<RolePrinterPickerSheet *>();
        // One printer is saved at this point, so the first tile is the bar printer's.
        QWidget *tile = picker->findChild<QWidget *>(QStringLiteral("printerTile"));
        QVERIFY(tile != nullptr);
        click(tile);
        QTRY_VERIFY(snacks().contains(QStringLiteral("KOT printer: Bar printer")));

        // Two sends never share a client item id.
        const ordered_json first = rawBody(kots()[1]);
        // Index 0 is the refused send, 1 the drinks, 2 the quiet one. Both bodies compared hold
        // the same water, so the product cannot be what makes the ids differ.
        const ordered_json second = rawBody(kots()[2]);
        QVERIFY(first["items"][0]["client_item_id"] != second["items"][0]["client_item_id"]);
        QCOMPARE(commontest::text(second["description"]), QStringLiteral("no ice"));

        // A guest without a session sends nothing.
        state.select(QStringLiteral("2"), 61);
        settle();
        // Gives the guest a pending line, so that the refusal below is due to the missing session
        // and not to an empty order.
        state._changeQty(business()->stockList().first(), 1);
        settle();
        const int sends = int(kots().size());
        // Calls the send directly, past the note sheet. The refusal is decided before any request,
        // so its snack can be checked without waiting.
        state._sendKOT(QStringLiteral("x"));
        QVERIFY(snacks().contains(QStringLiteral("No active session for this guest/table")));
        QTest::qWait(200);  // nothing is to be sent: a bounded look
        QCOMPARE(int(kots().size()), sends);
    }

    // The sheets' other roads: a typed address nobody answers, then the USB sheet over a
    // fake spooler, which prints the ticket there; each writes the older keys of its kind.
    void printerSheetsOtherRoads() {
        useOrderFloor();
        useSwitches(QStringLiteral("pos_settings_kot_print.json"));
        // Opened just to obtain a port number and closed again at once, so that connecting to it
        // is refused.
        KitchenListener nobody;
        NetworkPrinter::setPort(nobody.port());
        nobody.off();
        PrinterDiscovery::Environment none;
        // No own address means no subnet to scan: the sheet shows its empty state and the snack
        // reports the missing WiFi.
        none.ownAddress = [] { return std::optional<QString>(); };
        PrinterDiscovery::setEnvironment(none);
        RestroTable *floor = openFloor(1280);
        QVERIFY(pickGuest(floor, 51) != nullptr);

        tap(QStringLiteral("Plus:21"));
        sendWithNote(QString());
        QVERIFY(waitFor(QStringLiteral("KotPrinterTypeSheet")));
        tap(QStringLiteral("KotPrinterType:wifi"));
        QVERIFY(waitFor(QStringLiteral("KotWifiEmpty")));
        QTRY_VERIFY(snacks().contains(QStringLiteral("Not connected to WiFi.")));
        tap(QStringLiteral("KotWifiManual"));
        QVERIFY(waitFor(QStringLiteral("KotWifiDialog")));
        QTest::keyClicks(find(QStringLiteral("KotWifiAddress")), QStringLiteral("127.0.0.1"));
        tap(QStringLiteral("KotWifiConnect"));
        // The message reads 9100 although the connection went to the port given to setPort()
        // above.
        QTRY_VERIFY(
            snacks().contains(QStringLiteral("Could not reach 127.0.0.1:9100 — check IP & WiFi")));
        QTRY_VERIFY(snacks().contains(QStringLiteral("KOT sent to kitchen (not printed)")));
        // An address that could not be reached is not remembered; init() had removed the key.
        QVERIFY(!PrefStore::getString(QStringLiteral("saved_printer_ip")));

        engine::BinaryMessenger messenger;
        // The app keeps a plain pointer to this local object, so it is set back to null below
        // before the object goes out of scope.
        NativeChannels::setMessenger(&messenger);
        // Declared after the messenger it is attached to, so it is destroyed first.
        FakePlatformChannel spooler(&messenger, engine::channels::kPrintSpooler);
        spooler.answer(QStringLiteral("listPrinters"), engine::Json::array({"POS 80 Series"}));
        spooler.answer(QStringLiteral("rawPrint"), true);
        // Planted values of another connection kind, so that the checks at the end can see them
        // removed when USB is chosen.
        PrefStore::setString(QStringLiteral("saved_printer_ip"), QStringLiteral("10.0.0.9"));
        PrefStore::setString(QStringLiteral("saved_printer_mac"), QStringLiteral("AA"));
        m_recorder->clear();
        tap(QStringLiteral("Plus:21"));
        sendWithNote(QStringLiteral("usb"));
        QVERIFY(waitFor(QStringLiteral("KotPrinterTypeSheet")));
        tap(QStringLiteral("KotPrinterType:usb"));
        QVERIFY(waitFor(QStringLiteral("KotUsbRow:0")));
        shot(QStringLiteral("kot-usb-sheet"));
        tap(QStringLiteral("KotUsbRow:0"));
        QTRY_VERIFY(snacks().contains(QStringLiteral("KOT printed successfully")));
        // Only after the success message, since the print job still needs the channel until then.
        NativeChannels::setMessenger(nullptr);
        QCOMPARE(spooler.count(QStringLiteral("rawPrint")), 1);
        engine::Json job;
        // The fake lists every call, the printer listing included, so the print job is picked out
        // by its method name.
        for (const engine::MethodCall &call : spooler.calls) {
            if (call.method == QLatin1String("rawPrint")) {
                job = call.arguments;
            }
        }
        QVERIFY(job["printer"] == "POS 80 Series");
        // The ticket travels as base64 text inside the JSON arguments and has to be decoded before
        // its lines can be searched.
        QVERIFY(QByteArray::fromBase64(QByteArray::fromStdString(job["data"].get<std::string>()))
                    .contains("NOTE: usb\n"));
        QCOMPARE(PrefStore::getString(QStringLiteral("saved_printer_type")),
                 std::optional<QString>(QStringLiteral("usb")));
        QVERIFY(!PrefStore::getString(QStringLiteral("saved_printer_ip")));
        QVERIFY(!PrefStore::getString(QStringLiteral("saved_printer_mac")));
    }

    // On a narrow window: the empty view, the guest row, chips and search, the steppers'
    // refusals, the settlement banner, and the order status with its badges.
    void menuStepperAndStatus() {
        useOrderFloor();
        useSwitches(QStringLiteral("pos_settings_kot_print.json"));
        // At 400 wide the floor and the order are tabs of one screen, so the order tab can be
        // opened before any guest is picked.
        RestroTable *floor = openFloor(400);
        RestroTableState &state = floor->state();
        tap(QStringLiteral("MiniTab:order"));
        QTRY_VERIFY(find<QPushButton>(QStringLiteral("TakeOrderEmpty")) != nullptr);
        QCOMPARE(find<QPushButton>(QStringLiteral("TakeOrderEmpty"))->text(),
                 QStringLiteral("Select a table from Floor first"));
        // The empty view is itself a button: pressing it leads back to the floor tab, where a
        // guest can be chosen.
        tap(QStringLiteral("TakeOrderEmpty"));
        QTRY_COMPARE(state.miniTab(), QStringLiteral("floor"));

        QVERIFY(pickGuest(floor, 51) != nullptr);
        QCOMPARE(state.miniTab(), QStringLiteral("order"));
        QVERIFY(find(QStringLiteral("SwitchTable")) != nullptr);
        // The guest switch row: each guest with its seats, then "New Guest".
        QTRY_VERIFY(find<QPushButton>(QStringLiteral("GuestSwitch:51")) != nullptr);
        // A name, a middle dot and the seats, so "Guest 1 · 4p" would fit. On failure the real
        // text is printed.
        QVERIFY2(QRegularExpression(QStringLiteral("^.+ · \\d+p$"))
                     .match(find<QPushButton>(QStringLiteral("GuestSwitch:51"))->text())
                     .hasMatch(),
                 qPrintable(find<QPushButton>(QStringLiteral("GuestSwitch:51"))->text()));
        QVERIFY(find<QPushButton>(QStringLiteral("GuestSwitchNew")) != nullptr);
        QCOMPARE(find<QPushButton>(QStringLiteral("GuestSwitchNew"))->text(),
                 QStringLiteral("New Guest"));
        // Narrow: the list unless chosen otherwise.
        QVERIFY(!state._isMenuGrid());
        QVERIFY(find(QStringLiteral("MenuGrid")) == nullptr);

        // A chip and a search together.
        tap(QStringLiteral("MenuChip:2"));
        QTest::keyClicks(find(QStringLiteral("MenuSearch")), QStringLiteral("MED"));
        // One variant left: its group is one row, so a plain dish card.
        QTRY_VERIFY(find(QStringLiteral("DishCard:32")) != nullptr);
        QVERIFY(find(QStringLiteral("VariantsCard:31")) == nullptr);
        QVERIFY(find(QStringLiteral("DishCard:21")) == nullptr);
        find<QLineEdit>(QStringLiteral("MenuSearch"))->clear();
        // Without the search the group has its three variants back and is drawn as a variants card
        // again.
        QTRY_COMPARE(choices(QStringLiteral("VariantsCard:31")), 3);
        QTRY_COMPARE(labelText(QStringLiteral("FromPrice")), QStringLiteral("From ₹200"));
        QTest::keyClicks(find(QStringLiteral("MenuSearch")), QStringLiteral("zzz"));
        QTRY_VERIFY(find(QStringLiteral("MenuEmpty")) != nullptr);
        find<QLineEdit>(QStringLiteral("MenuSearch"))->clear();
        // The biryani is not under chip 2, so the filter has to be lifted before its stepper
        // shows.
        tap(QStringLiteral("MenuChip:all"));

        // Three biryanis in the kitchen, none pending: minus refuses.
        QTRY_VERIFY(find<QLabel>(QStringLiteral("Count:21")) != nullptr);
        QTRY_COMPARE(labelText(QStringLiteral("Count:21")), QStringLiteral("3"));
        // The move button belongs to pending units; the three in the kitchen do not bring it up.
        // It comes with the plus below and goes with the minus.
        QVERIFY(find(QStringLiteral("Move:21")) == nullptr);
        tap(QStringLiteral("Minus:21"));
        QVERIFY(snacks().contains(
            QStringLiteral("Already sent to kitchen — cancel it from the status badge instead")));
        QTRY_COMPARE(labelText(QStringLiteral("Count:21")), QStringLiteral("3"));
        tap(QStringLiteral("Plus:21"));
        QTRY_VERIFY(find(QStringLiteral("Move:21")) != nullptr);  // two guests at T1
        tap(QStringLiteral("Minus:21"));
        QTRY_VERIFY(find(QStringLiteral("Move:21")) == nullptr);

        // The order status: one badge for both lines of the biryani; "Mark Ready" moves
        // both in one request, and the ready badge offers only "Mark Served".
        tap(QStringLiteral("OrderStatusHeader"));
        QTRY_VERIFY(find(QStringLiteral("StatusBadge:In Kitchen")) != nullptr);
        auto *badge = find<QPushButton>(QStringLiteral("StatusBadge:In Kitchen"));
        // The badge adds up quantities, not lines: the two lines with ids 71 and 72 hold three
        // units together.
        QCOMPARE(badge->text(), QStringLiteral("● In Kitchen x3 ▾"));
        QCOMPARE(find<QPushButton>(QStringLiteral("StatusBadge:Cancelled"))->text(),
                 QStringLiteral("● Cancelled x1"));
        shot(QStringLiteral("take-order-400"));
        click(badge);
        QMenu *menu = nullptr;
        QTRY_VERIFY((menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) != nullptr);
        // The menu opens with nothing highlighted, so Down picks the first entry, "Mark Ready",
        // and Return runs it.
        QCOMPARE(menu->actions().size(), 2);
        QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Return);
        QVERIFY(QTest::qWaitFor(
            [this] {
                return restauranttest::seen(m_token, QStringLiteral("kot/bulk/update")).size() == 1;
            },
            5000));
        // Both ids travel in one comma-separated text, and status "3" is what turns the badge to
        // Ready.
        const ordered_json update =
            restauranttest::seen(m_token, QStringLiteral("kot/bulk/update"))[0]["body"];
        QCOMPARE(commontest::text(update["item_ids"]), QStringLiteral("71,72"));
        QCOMPARE(commontest::text(update["status"]), QStringLiteral("3"));
        QTRY_VERIFY(find(QStringLiteral("StatusBadge:Ready")) != nullptr);
        QCOMPARE(find<QPushButton>(QStringLiteral("StatusBadge:Ready"))->text(),
                 QStringLiteral("● Ready x3 ▾"));
        tap(QStringLiteral("StatusBadge:Ready"));
        QTRY_VERIFY((menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) != nullptr);
        QCOMPARE(menu->actions().size(), 1);
        QCOMPARE(menu->actions()[0]->text(), QStringLiteral("Mark Served"));
        // Closes the popup without choosing, as an open menu would swallow the clicks that follow.
        QTest::keyClick(menu, Qt::Key_Escape);
        // A temporary id is never sent.
        state.updateKitchenStatus({-4}, QStringLiteral("4"));
        QTest::qWait(200);  // nothing is to be sent: a bounded look
        // Still the one request from "Mark Ready": with -4 as the only id there is nothing left to
        // send.
        QCOMPARE(restauranttest::seen(m_token, QStringLiteral("kot/bulk/update")).size(), 1u);

        // Guest 2's bill is in settlement: plus refuses, the banner shows. The section
        // stays open across guests.
        tap(QStringLiteral("GuestSwitch:52"));
        QTRY_VERIFY(find(QStringLiteral("BillBanner")) != nullptr);
        QTRY_COMPARE(labelText(QStringLiteral("BillBanner")),
                     QStringLiteral("✓  Already sent to settlement"));
        // Guest 2 has no biryani yet, so the row offers the add button and not a stepper. The
        // refusal covers this first unit as well.
        tap(QStringLiteral("Add:21"));
        QVERIFY(snacks().contains(
            QStringLiteral("Bill already sent to settlement. Settle the bill to continue.")));
        tap(QStringLiteral("GuestSwitch:51"));
        QTRY_VERIFY(find(QStringLiteral("StatusBadge:Ready")) != nullptr);
        // Opened for guest 51 before the visit to guest 52, and still open on return.
        QVERIFY(state.orderStatusExpanded());

        // The list-or-grid switch lasts for the screen.
        tap(QStringLiteral("MenuViewToggle"));
        QTRY_VERIFY(find(QStringLiteral("MenuGrid")) != nullptr);
        // Takes the chosen grid through a much wider window and back, so the relayout runs with
        // the grid in place.
        QVERIFY(widgetwaits::resizedTo(&m_window, QSize(1100, 900)));
        m_window.resize(400, 800);
    }
};

// Supplies main() with a QApplication, which the widgets need. Since the Q_OBJECT class lives in
// this source file, its moc output has to be included after the class.
QTEST_MAIN(TakeOrderScreenTest)
#include "test_take_order_screen.moc"
