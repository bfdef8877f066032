/*
 * Runs the restaurant floor inside a real window against a test server and checks it from three
 * sides: the widgets shown, the floor's state, and the requests the server recorded under this
 * run's token. Sign-in, socket, navigator and business list are set up once and shared by the
 * tests. A typical test posts a floor fixture, opens the floor, clicks widgets found by object
 * name and waits for the answers. Before each test the navigator returns to its root page and the
 * recorded snacks are cleared; afterwards unused server scripts are dropped. Request counts
 * outlive a single step, so tests compare them with a number taken earlier or start from a reset.
 */
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>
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
#include "dashboard/NewInvoiceDashboard.h"
#include "floor/FloorTestSupport.h"
#include "home/HomeRoutes.h"
#include "restaurant/floor/FloorSheets.h"
#include "restaurant/floor/RestroTable.h"
#include "restaurant/floor/RestroTableState.h"
#include "shared/BusinessTestSupport.h"
#include "shared/CatalogueTestSupport.h"
#include "shared/CommonTestSupport.h"
#include "shared/RestaurantTestSupport.h"
#include "shared/WidgetWaits.h"
#include "state/AddBusinesProvider.h"
#include "state/restaurant/RestaurantProvider.h"
#include "ui/Navigator.h"
#include "ui/NavigatorKey.h"
#include "ui/PanelNavigationProvider.h"
#include "ui/ScreenRegistry.h"

using nlohmann::ordered_json;

// The restaurant floor opened from the dashboard and from the registry, driven by clicks
// against the test server's restaurant, stock and switch routes.
class FloorScreenTest : public QObject {
    Q_OBJECT

    QWidget m_window;
    // Owned by m_window as its child widget, hence the plain pointer; it is set in initTestCase.
    Navigator *m_navigator = nullptr;
    // New for each run. The server files scripts and recorded requests under it, so one run does
    // not see another's.
    QString m_token;
    // Collects what the app shows the user, such as snacks. It is created after sign-in and
    // emptied before each test.
    std::unique_ptr<commontest::ScreenRecorder> m_recorder;

    // The providers are fetched from the app's container at each call, so the tests work on the
    // shared instances and keep no pointers of their own.
    AddBusinesProvider *business() { return appContainer().read(addBusinesProvider); }
    RestaurantProvider *restaurant() { return appContainer().read(restaurantProvider); }
    PanelNavigationProvider *panel() { return appContainer().read(panelNavProvider); }
    // Runs what the last step queued; no time passes.
    static void settle() { widgetwaits::runQueued(); }

    // Counts the requests recorded for the route since the last restauranttest::reset of this
    // token. Polling it is how the tests notice that a click reached the server.
    int seenCount(const QString &route) { return int(restauranttest::seen(m_token, route).size()); }

    // The snack texts in the order shown since init, leaving out the other kinds of entry the
    // recorder holds.
    QStringList snacks() const {
        QStringList texts;
        for (const auto &shown : m_recorder->shown()) {
            if (shown.what == QLatin1String("snack")) {
                texts << shown.text;
            }
        }
        return texts;
    }

    void resetPanel() {
        // The clock jumps by a million units at each reading, so two panel steps never share a
        // moment however fast the clicks come. The counter is static and runs on from test to
        // test, so time does not go back when the clock is set again.
        panel()->setClock([] {
            static std::int64_t now = 0;
            return now += 1'000'000;
        });
        panel()->reset();
        // Leaves the root page in place and runs the queued work after each pop, so a closed page
        // is dealt with before the next one goes.
        while (m_navigator->count() > 1) {
            m_navigator->pop();
            settle();
        }
        settle();
    }

    // A floor on the window's navigator, made as the openers make it.
    RestroTable *openFloor(std::optional<int> tab = std::nullopt, int width = 1280) {
        // The window gets its width before the floor exists, since the width decides which tabs
        // and panes the floor shows. Null comes back when the registry made no RestroTable; a
        // floor still loading after the wait is returned all the same.
        m_window.resize(width, 900);
        auto *floor = qobject_cast<RestroTable *>(
            ScreenRegistry::make(ScreenKey::RestroTable{tab}, "floor test"));
        if (floor == nullptr) {
            return nullptr;
        }
        // The builder hands over the floor already made, so the page shows the very object the
        // test goes on to inspect.
        m_navigator->pushPage(QStringLiteral("floor"), [floor](QWidget *) { return floor; });
        waitLoaded(floor);
        return floor;
    }

    bool waitLoaded(RestroTable *floor) {
        // Both flags are needed: tables from an earlier load may already be there while a new load
        // is still running.
        return QTest::qWaitFor(
            [floor] { return floor->state().tablesLoaded() && !floor->state().loadingTables(); },
            8000);
    }

    // Searches the whole window by object name and gives null when nothing of that name and type
    // exists. Names carry the record's id, as in "TableUnlink:1", so a test can aim at one table
    // or guest.
    template <typename T = QWidget>
    T *find(const QString &name) {
        return m_window.findChild<T *>(name);
    }

    // Clicks the middle of the widget and runs what that queued, so the next line sees the result.
    // A null widget fails the test but returns from this helper alone; the caller carries on.
    void click(QWidget *widget) {
        QVERIFY(widget != nullptr);
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
        settle();
    }

    // Saves a picture of the window for a person to look at; nothing compares it. The directory is
    // a string literal set at build time, and the window must have been drawn before it is
    // grabbed.
    void shot(const QString &name) {
        const QString dir = QStringLiteral(TANDIRO_FLOOR_SHOTS);
        QDir().mkpath(dir);
        QVERIFY(widgetwaits::drawn(&m_window));
        m_window.grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
    }

    // Puts a fixture on the server and loads it into the provider, so a floor opened next finds
    // its tables already held. The reset clears the recorded requests, and the load adds one for
    // the table list, so take a count to compare with after this call.
    void useFloor(const QString &fixture) {
        restauranttest::reset(m_token);
        // A reply without a status field counts as refused.
        QVERIFY(
            commontest::call(HttpMethod::post, QStringLiteral("test/restaurant/floor"),
                             {{"token", m_token.toStdString()}, {"tables", fixture.toStdString()}})
                .value("status", false));
        // Set when the load has ended, whether or not it succeeded; the flag it reports is ignored
        // here.
        bool done = false;
        restaurant()->RestroTableList(business()->selectedBusinessId(), nullptr, true,
                                      Completion<bool>([&done](bool) { done = true; }));
        QVERIFY(QTest::qWaitFor([&done] { return done; }, 5000));
    }

    // The names on the cards now showing, where a merged group gives one joined name such as "T3 +
    // T7". They are sorted, so a comparison does not depend on where the cards were placed.
    QStringList cardNames(RestroTable *floor) {
        QStringList names;
        for (QLabel *label :
             floor->floorView()->findChildren<QLabel *>(QStringLiteral("TableName"))) {
            // Cards can exist while hidden, so a label counts only if it would be visible whenever
            // the floor is.
            if (label->isVisibleTo(floor)) {
                names << label->text();
            }
        }
        names.sort();
        return names;
    }

private Q_SLOTS:
    void initTestCase() {
        // The token comes first because the socket, the scripts and the requests that follow all
        // go by it.
        m_token = floortest::startSignedIn(QStringLiteral("floor-"),
                                           QStringLiteral("more/businesses.json"),
                                           QStringLiteral("restaurant/menu_stock.json"));
        QVERIFY(!m_token.isEmpty());
        m_recorder = std::make_unique<commontest::ScreenRecorder>();
        // The token has to be set before the socket connects.
        SocketManager::instance().setAuthToken(m_token);
        SocketIoClient *own = SocketManager::instance().socket();
        own->connect();
        QVERIFY(QTest::qWaitFor([own] { return own->connected(); }, 5000));

        // The navigator is kept and checked in one step; null means the window was never exposed.
        QVERIFY((m_navigator = floortest::mountNavigator(m_window)) != nullptr);
        QVERIFY(floortest::loadBusinesses(*business()));
        // Loading the list also selects a business. The tests and cleanup name 735 outright, so a
        // fixture with another first choice has to fail here, not later.
        QCOMPARE(business()->selectedBusinessId(), QStringLiteral("735"));
    }

    void init() {
        // The panel is emptied before the recorder, so a message shown while old pages close is
        // not counted for the next test.
        resetPanel();
        m_recorder->clear();
    }

    // What a failed test scripted and left unused (a switch, a slow table list, a stock
    // page) would meet the next test; the floor and menu each test set up stay.
    void cleanup() {
        // The settings script is filed under the business id, as removingGuests sets it; the other
        // two are filed under the token.
        commontest::reset(QStringLiteral("735"));
        commontest::resetCountedFor("restaurant", m_token);
        commontest::resetCountedFor("catalogue", m_token);
    }

    // The dashboard's "Tables" tile opens the floor at the panel root, with the fixture's
    // merged tables as one card; T2 and T3 are split off it by clicks.
    void tablesTileOpensTheFloorAndUnmerges() {
        // No fixture is posted here, so the floor is the one the server has after a reset.
        restauranttest::reset(m_token);
        // With no tables held, opening the floor has to fetch them.
        restaurant()->tables().clear();
        auto *dashboard = qobject_cast<NewInvoiceDashboard *>(
            ScreenRegistry::make(ScreenKey::NewInvoiceDashboard{true}, "floor test"));
        QVERIFY(dashboard != nullptr);
        m_navigator->pushPage(QStringLiteral("dashboard"),
                              [dashboard](QWidget *) { return dashboard; });
        // The page must be visible and past its loading state before the tile is there to be
        // clicked.
        QVERIFY(QTest::qWaitFor(
            [dashboard] {
                return dashboard->isVisible() &&
                       dashboard->page() == NewInvoiceDashboard::Page::content;
            },
            8000));
        click(dashboard->findChild<QWidget *>(QStringLiteral("QuickAction:tables")));
        // The tile does not push a page on the navigator; it places the screen in the panel, where
        // the test picks it up by name.
        QVERIFY(panel()->modulePage() && panel()->modulePage()->name == "RestroTable");
        auto *floor = qobject_cast<RestroTable *>(panel()->modulePage()->screen.data());
        QVERIFY(floor != nullptr);
        // The panel's screen is put on the test's own navigator, which lays it out in the window
        // so it can load and be clicked.
        m_navigator->pushPage(QStringLiteral("floor"), [floor](QWidget *) { return floor; });
        QVERIFY(waitLoaded(floor));
        QTRY_COMPARE(cardNames(floor), QStringList{QStringLiteral("T1 + T2 + T3")});
        // Taken once the first load is done, so the reload after the split must bring exactly one
        // more.
        const int tableLoads = seenCount(QStringLiteral("tablelist"));

        // The merged card goes by table 1's id, while the sheet it opens lists the tables that can
        // be split off.
        click(find(QStringLiteral("TableUnlink:1")));
        auto *sheet = find<FloorSheets::TickListContent>(QStringLiteral("TickListSheet"));
        QVERIFY(sheet != nullptr);
        // Nothing is ticked yet, so there is nothing to send. The button has to stay off until a
        // row is chosen.
        QVERIFY(!sheet->actionButton()->isEnabled());
        click(find(QStringLiteral("TickRow:2")));
        click(find(QStringLiteral("TickRow:3")));
        QVERIFY(sheet->actionButton()->isEnabled());
        click(sheet->actionButton());
        QLabel *message = nullptr;
        // The confirmation may take a while to appear. The condition assigns the label on each
        // try, so the pointer is set when the wait ends.
        QTRY_VERIFY_WITH_TIMEOUT(
            (message = find<QLabel>(QStringLiteral("ConfirmMessage"))) != nullptr, 10000);
        QCOMPARE(message->text(), QStringLiteral("Split T2, T3 off from T1 + T2 + T3?"));
        click(find(QStringLiteral("ConfirmSheetConfirm")));
        QVERIFY(
            QTest::qWaitFor([this] { return seenCount(QStringLiteral("unmerge")) == 1; }, 5000));
        const ordered_json unmerges = restauranttest::seen(m_token, QStringLiteral("unmerge"));
        // The request is sent as form parts, not as a JSON body. Joining name and value checks the
        // order of the parts too, and both ticked tables travel in one request as "2,3".
        QStringList parts;
        for (const ordered_json &part : unmerges[0]["parts"]) {
            parts << commontest::text(part["name"]) + QLatin1Char('=') +
                         commontest::text(part["value"]);
        }
        QCOMPARE(parts, (QStringList{QStringLiteral("business_id=735"),
                                     QStringLiteral("merge_table_id=2,3")}));
        // Exactly one reload follows the split; a second would push the count past the expected
        // one.
        QVERIFY(QTest::qWaitFor(
            [&] { return seenCount(QStringLiteral("tablelist")) == tableLoads + 1; }, 5000));
        shot(QStringLiteral("floor-1280-fixture"));
    }

    // An empty table gets "Guest - A" at once, selected; two tables merge through the link
    // icon, the sheet's check boxes and "Merge".
    void seatAGuestAndMerge() {
        useFloor(QStringLiteral("restaurant/floor_two_tables.json"));
        RestroTable *floor = openFloor();
        QVERIFY(floor != nullptr);
        // No sheet asks for a name: the click opens the session straight away with the label the
        // rules give an empty table.
        click(find(QStringLiteral("AddGuest:11")));
        QVERIFY(QTest::qWaitFor([this] { return seenCount(QStringLiteral("session/open")) == 1; },
                                5000));
        const ordered_json open =
            restauranttest::seen(m_token, QStringLiteral("session/open"))[0]["body"];
        QCOMPARE(commontest::text(open["guest_label"]), QStringLiteral("Guest - A"));
        QCOMPARE(commontest::text(open["guest_count"]), QStringLiteral("1"));
        // The guest is selected once the server has answered, so this has to wait as well. The
        // table's key is its id as text, "11".
        QVERIFY(QTest::qWaitFor([floor] { return floor->state().selectedGuestId().has_value(); },
                                5000));
        QCOMPARE(floor->state().selectedTableKey(), std::optional<QString>(QStringLiteral("11")));
        // On a wide window the guest opens the order pane beside the floor.
        QVERIFY(floor->state()._isOrderPaneOpen());
        // Closing the pane on the panel also drops the guest selection, which leaves the floor
        // ready for the merge.
        panel()->pop();
        QVERIFY(QTest::qWaitFor([floor] { return !floor->state().selectedGuestId(); }, 3000));

        click(find(QStringLiteral("TableLink:11")));
        auto *sheet = find<FloorSheets::TickListContent>(QStringLiteral("TickListSheet"));
        QVERIFY(sheet != nullptr);
        QVERIFY(!sheet->actionButton()->isEnabled());
        // Table 12 is the one ticked and table 11 the one whose link icon was clicked. The request
        // keeps the two roles apart, as the checks below show.
        click(find(QStringLiteral("TickRow:12")));
        click(sheet->actionButton());
        QVERIFY(QTest::qWaitFor([this] { return seenCount(QStringLiteral("merge")) == 1; }, 5000));
        const ordered_json merge =
            restauranttest::seen(m_token, QStringLiteral("merge"))[0]["body"];
        QCOMPARE(commontest::text(merge["current_table_id"]), QStringLiteral("11"));
        QCOMPARE(commontest::text(merge["merge_table_id"]), QStringLiteral("12"));
        // The joined name appears after the tables are read again, so seeing it proves the reload
        // and the grouping together.
        QVERIFY(QTest::qWaitFor(
            [&] {
                return cardNames(floor) == QStringList{QStringLiteral("Table - A + Table - B")};
            },
            5000));
        // The group is one table now: nothing is left to merge it with.
        settle();
        click(find(QStringLiteral("TableLink:11")));
        auto *again = find<FloorSheets::TickListContent>(QStringLiteral("TickListSheet"));
        QVERIFY(again != nullptr);
        // The sheet still opens, but with a note in place of rows and its button off.
        QCOMPARE(find<QLabel>(QStringLiteral("SheetEmpty"))->text(),
                 QStringLiteral("No other tables available to merge"));
        QVERIFY(!again->actionButton()->isEnabled());
        click(find(QStringLiteral("TickCancel")));
        // Still the one merge from before: cancelling sends nothing.
        QCOMPARE(seenCount(QStringLiteral("merge")), 1);
    }

    // The floor's status, filters, search, the list switch and the pictures.
    void statusesFiltersAndSearch() {
        useFloor(QStringLiteral("restaurant/floor_statuses.json"));
        // The choice of view is a saved preference, so it is set before the floor opens and the
        // test does not depend on what an earlier one left.
        PrefUtils::setIsGridView(true);
        RestroTable *floor = openFloor();
        QVERIFY(floor != nullptr);
        QTRY_COMPARE(cardNames(floor).size(), 7);  // 3 and 7 are one card
        QVERIFY(cardNames(floor).contains(QStringLiteral("T3 + T7")));
        auto *seats =
            find(QStringLiteral("TableCard:3"))->findChild<QLabel *>(QStringLiteral("TableSeats"));
        QVERIFY(seats->text().contains(QStringLiteral("5/6 seated")));  // 1 + 1 + 2 + 1 of 4 + 2
        shot(QStringLiteral("floor-1280"));

        // The chip goes by the status shown, not by whether anyone is seated: T3 + T7 has five
        // seats taken and still drops out.
        click(find(QStringLiteral("FloorChip:occupied")));
        QTRY_COMPARE(cardNames(floor), QStringList{QStringLiteral("T2")});
        click(find(QStringLiteral("FloorChip:all")));
        // The text typed is no part of the card's name "T3 + T7", so the search has to look at
        // more than table names.
        QTest::keyClicks(find(QStringLiteral("FloorSearch")), QStringLiteral("ravi"));
        QTRY_COMPARE(cardNames(floor), QStringList{QStringLiteral("T3 + T7")});
        find<QLineEdit>(QStringLiteral("FloorSearch"))->clear();
        QTRY_COMPARE(cardNames(floor).size(), 7);

        // A notice that changes nothing keeps the cards.
        const int built = floor->floorView()->cardsBuilt();
        // The signal is sent with the data unchanged. The view must notice that and keep its
        // cards, which the counter of cards built proves.
        Q_EMIT restaurant()->changed();
        QTest::qWait(60);  // no card is to be made again: a bounded look
        QCOMPARE(floor->floorView()->cardsBuilt(), built);

        // The switch changes the saved preference as well as the view, so both are checked.
        click(find(QStringLiteral("FloorViewToggle")));
        QVERIFY(!PrefUtils::getIsGridView());
        QTRY_VERIFY(find(QStringLiteral("TableCard:2"))
                        ->findChild<QLabel *>(QStringLiteral("StatusBadge")));
        shot(QStringLiteral("floor-1280-list"));
        // Waits until the window really has the new size, because a picture taken earlier would
        // show the old layout.
        QVERIFY(widgetwaits::resizedTo(&m_window, QSize(400, 800)));
        floor->floorView()->refresh();
        shot(QStringLiteral("floor-400-list"));
        // Switching back also leaves the preference on grid for the tests that follow.
        click(find(QStringLiteral("FloorViewToggle")));
        QVERIFY(PrefUtils::getIsGridView());
        shot(QStringLiteral("floor-400"));
        m_window.resize(1280, 900);
    }

    // The three refusals in their order, then the delete by session id; a refused delete
    // keeps the guest selected.
    void removingGuests() {
        useFloor(QStringLiteral("restaurant/floor_statuses.json"));
        QVERIFY(commontest::script(QStringLiteral("735"), QStringLiteral("pos_settings"),
                                   QStringLiteral("common/pos_settings_guest_delete_off.json")));
        RestroTable *floor = openFloor();
        QVERIFY(floor != nullptr);
        RestroTableState &state = floor->state();
        // Each of these three clicks is refused for a different reason: guest 21 has asked for the
        // bill, guest 31 has a KOT sent, and guest 32 gets an unsent item two lines further on.
        click(find(QStringLiteral("GuestRemove:21")));
        click(find(QStringLiteral("GuestRemove:31")));
        // Guest 32 must be selected first, since a quantity change goes to the selected guest.
        state.select(QStringLiteral("3"), 32);
        state._changeQty(business()->stockList().first(), 1);
        click(find(QStringLiteral("GuestRemove:32")));
        // Comparing the whole list checks the order and that no other snack came between. Guest 32
        // has no name to show, so the message just says "Guest".
        QCOMPARE(
            snacks(),
            (QStringList{
                QStringLiteral(
                    "Cannot delete Asha. Bill has already been requested for this guest."),
                QStringLiteral("Cannot delete Guest - A. A KOT has already been sent for this "
                               "guest. Please settle the bill first."),
                QStringLiteral("Cannot delete Guest. This guest has items in the order. Please "
                               "clear them first.")}));
        // The refusals are decided in the app, so no request may have reached the server.
        QCOMPARE(seenCount(QStringLiteral("guestdelete")), 0);

        // Refused by the server: the selection and the order stay.
        state.select(QStringLiteral("3"), 33);
        // The answer is scripted before the click: the request goes through, but its body says the
        // delete failed.
        QVERIFY(restauranttest::script(
            m_token, QStringLiteral("guestdelete"),
            {.body = ordered_json{{"success", false}, {"message", "Busy"}}}));
        click(find(QStringLiteral("GuestRemove:33")));
        QCOMPARE(find<QLabel>(QStringLiteral("ConfirmMessage"))->text(),
                 QStringLiteral("Remove Guest - C"));
        click(find(QStringLiteral("ConfirmSheetConfirm")));
        QVERIFY(QTest::qWaitFor([this] { return seenCount(QStringLiteral("guestdelete")) == 1; },
                                5000));
        // The request carries the session id 133, not the guest id 33 that the button is named by.
        QCOMPARE(commontest::text(restauranttest::seen(
                     m_token, QStringLiteral("guestdelete"))[0]["params"]["id"]),
                 QStringLiteral("133"));
        // The tables may be loading again after the refusal, so the selection is checked when that
        // is over; it has to survive new table data.
        QVERIFY(waitLoaded(floor));
        QTRY_COMPARE(state.selectedGuestId(), std::optional<qint64>(33));
        // The unsent order of guest 32, made before the refused delete of guest 33, is still held
        // under its key of table and guest.
        QVERIFY(state.guestOrders().contains(
            RestroTableState::_getGuestOrderKey(QStringLiteral("3"), 32)));
    }

    // The rename changes the guest in place.
    void renamingAGuest() {
        useFloor(QStringLiteral("restaurant/floor_statuses.json"));
        RestroTable *floor = openFloor();
        QVERIFY(floor != nullptr);
        click(find(QStringLiteral("GuestEdit:81")));
        auto *name = find<QLineEdit>(QStringLiteral("GuestName"));
        QVERIFY(name != nullptr);
        // The field starts with the current label. It is cleared first, because typed keys would
        // otherwise be added to "Walk-in".
        QCOMPARE(name->text(), QStringLiteral("Walk-in"));
        name->clear();
        QTest::keyClicks(name, QStringLiteral("Mehta"));
        click(find(QStringLiteral("GuestSave")));
        QVERIFY(QTest::qWaitFor([this] { return seenCount(QStringLiteral("session/open")) == 1; },
                                5000));
        // Renaming uses the same route as seating a guest; the id in the body says which guest is
        // meant.
        QCOMPARE(commontest::text(restauranttest::seen(
                     m_token, QStringLiteral("session/open"))[0]["body"]["id"]),
                 QStringLiteral("81"));
        // Read through the state and not the sheet, to show that the held table itself has
        // changed. The answer arrives later, hence the retry.
        QTRY_COMPARE(floor->state()._resolve(QStringLiteral("8"))->guests[0].guest_label,
                     std::optional<QString>(QStringLiteral("Mehta")));
    }

    // The opener's tab, the tabs by width, the spinner on the first load only.
    void tabsAndLoading() {
        useFloor(QStringLiteral("restaurant/floor_statuses.json"));
        // Both counts are taken after useFloor, whose own load is already among the table
        // requests.
        const int kitchen = seenCount(QStringLiteral("kitchen-display"));
        const int tablesBefore = seenCount(QStringLiteral("tablelist"));
        RestroTable *running = openFloor(1);
        QVERIFY(running != nullptr);
        QCOMPARE(running->state().miniTab(), QStringLiteral("running"));
        QCOMPARE(running->views()->currentWidget()->objectName(), QStringLiteral("RunningView"));
        // Opened on the running tab, as the notification opens it: no kitchen load yet, and
        // the tables were held already, so none is asked for.
        QCOMPARE(seenCount(QStringLiteral("kitchen-display")), kitchen);
        QCOMPARE(seenCount(QStringLiteral("tablelist")), tablesBefore);
        // The running tab is already current, yet clicking it is what starts the kitchen load.
        click(find(QStringLiteral("MiniTab:running")));
        QVERIFY(QTest::qWaitFor(
            [&] { return seenCount(QStringLiteral("kitchen-display")) == kitchen + 1; }, 5000));
        // Wide: "order" without a guest changes nothing.
        QCOMPARE(running->tabs().size(), 2);
        // A wide floor has two tabs and no "order" among them, because the order has its own pane;
        // asking for it by name must neither switch the tab nor open that pane.
        running->state()._switchMiniTab(QStringLiteral("order"));
        QCOMPARE(running->state().miniTab(), QStringLiteral("running"));
        QVERIFY(!running->state()._isOrderPaneOpen());
        // The first floor goes before the second opens, so that requests counted later come from
        // one floor.
        m_navigator->pop();
        settle();

        // The value 3 picks no special tab here; the floor opens on its usual one.
        RestroTable *other = openFloor(3);
        QCOMPARE(other->state().miniTab(), QStringLiteral("floor"));
        // The limit lies between these widths: 449 has three tabs and 450 has two.
        m_window.resize(449, 800);
        QTRY_COMPARE(other->tabs().size(), 3);
        m_window.resize(450, 800);
        QTRY_COMPARE(other->tabs().size(), 2);
        m_window.resize(1280, 900);

        // A forced load keeps the floor on screen.
        QVERIFY(restauranttest::script(m_token, QStringLiteral("tablelist"), {.delayMs = 2000}));
        // The scripted delay of two seconds keeps this load running while the spinner is checked a
        // tenth of a second later. Waiting for it to finish afterwards keeps it out of the counts
        // below.
        other->state()._loadTables(true);
        QTest::qWait(100);  // the spinner is not to cover the floor: a bounded look
        QVERIFY(other->views()->currentWidget() != other->spinner());
        QVERIFY(waitLoaded(other));

        // Another business: the tables and the kitchen once.
        const int tables = seenCount(QStringLiteral("tablelist"));
        const int kitchenNow = seenCount(QStringLiteral("kitchen-display"));
        // A copy, because the selection is about to change and this business is needed to switch
        // back.
        const MybusinessDatum first = *business()->selectedBusiness();
        // Takes the first listed business with another id; choosing the same one again would be no
        // change to react to.
        for (const MybusinessDatum &listed : business()->businessList()) {
            if (listed.business_id != first.business_id) {
                business()->setSelectedBusiness(listed);
                break;
            }
        }
        // The open floor reacts to the switch by itself. The counts have to rise by exactly one,
        // so loading twice for one switch shows up as a failure.
        QTRY_COMPARE_WITH_TIMEOUT(seenCount(QStringLiteral("tablelist")), tables + 1, 15000);
        QTRY_COMPARE_WITH_TIMEOUT(seenCount(QStringLiteral("kitchen-display")), kitchenNow + 1,
                                  15000);
        business()->setSelectedBusiness(first);
        // The next test starts from the first business's tables.
        QTRY_COMPARE_WITH_TIMEOUT(seenCount(QStringLiteral("tablelist")), tables + 2, 15000);
        // The switch back may load the kitchen too; waiting here keeps a late answer from reaching
        // the next test.
        QTRY_VERIFY_WITH_TIMEOUT(!restaurant()->isKitchenLoading(), 15000);
    }

    // The floor's menu is the restaurant's dishes even after the shop's items were loaded.
    void menuLoadsTheDishes() {
        // The scripts are cleared first so that the shop's list, not the restaurant's menu,
        // answers the first request.
        cataloguetest::reset(m_token);
        QVERIFY(cataloguetest::script(
            m_token, QStringLiteral("stock_list"),
            {.body = nullptr, .fixture = QStringLiteral("stock/stock_list.json")}));
        bool done = false;
        // Loads the shop's items with "1", so the provider holds a list that is filled but of the
        // wrong kind. A floor that checked only for an empty list would load nothing and fail
        // below.
        business()->getStock_list(false, QStringLiteral("1"), business()->selectedBusinessId(),
                                  nullptr, Completion<bool>([&done](bool) { done = true; }));
        QVERIFY(QTest::qWaitFor([&done] { return done; }, 5000));
        QVERIFY(!business()->stockList().isEmpty());
        QVERIFY(cataloguetest::script(m_token, QStringLiteral("stock_list"),
                                      {.body = nullptr,
                                       .fixture = QStringLiteral("restaurant/menu_stock.json"),
                                       .times = 0}));
        RestroTable *floor = openFloor();
        QVERIFY(floor != nullptr);
        // The type and the loading flag are both checked, so the test does not go on while the
        // list is still on its way.
        QVERIFY(QTest::qWaitFor(
            [this] {
                return business()->stockListPosType() == QLatin1String("2") &&
                       !business()->stockListLoading();
            },
            5000));
        const ordered_json seen = cataloguetest::seen(m_token, QStringLiteral("stock_list"));
        // The last request is the floor's own, and it has to have asked for type "2".
        QCOMPARE(commontest::text(seen.back()["query"]["pos_type"]), QStringLiteral("2"));
        // A second opening loads nothing.
        const int loads = int(seen.size());
        // The provider outlives the closed floor and already holds the dishes, so the next floor
        // has no reason to ask again.
        m_navigator->pop();
        openFloor();
        QTest::qWait(300);  // nothing is to be loaded: a bounded look
        QCOMPARE(int(cataloguetest::seen(m_token, QStringLiteral("stock_list")).size()), loads);
    }

    // Pending lines: the settlement guard, stepping to nothing, and the move sheet.
    void orderLines() {
        useFloor(QStringLiteral("restaurant/floor_statuses.json"));
        RestroTable *floor = openFloor();
        QVERIFY(floor != nullptr);
        // The first dish is taken from this list next, so it must have arrived.
        QTRY_VERIFY(!business()->stockList().isEmpty());
        RestroTableState &state = floor->state();
        const StockRow dish = business()->stockList().first();  // row 12, two units

        state.select(QStringLiteral("2"), 21);  // need_settlement "1"
        // The guard stops the change before a line is made: the snack appears and guest 21's order
        // stays empty.
        state._changeQty(dish, 1);
        QVERIFY(snacks().contains(
            QStringLiteral("Bill already sent to settlement. Settle the bill to continue.")));
        QVERIFY(state._getGuestOrder(QStringLiteral("2"), 21).isEmpty());

        state.select(QStringLiteral("3"), 31);
        // Three steps on the plain dish and one on its second unit make two lines, three of (12,
        // no unit) and one of (12, 6). The counts are not added together although the dish is the
        // same.
        state._changeQty(dish, 1);
        state._changeQty(dish, 1);
        state._changeQty(dish, 1);
        state._changeUnitQty(dish, dish->units.at(1), 1);
        const restro::GuestOrder order = state._getGuestOrder(QStringLiteral("3"), 31);
        QCOMPARE(order.value(restro::OrderLineKey{12, std::nullopt}), 3);
        QCOMPARE(order.value(restro::OrderLineKey{12, 6}), 1);
        // The label joins the dish's name with the tidied unit name, so a line can be told from
        // the plain dish.
        QCOMPARE(state._resolveOrderLineKey(restro::OrderLineKey{12, 6})->label,
                 QStringLiteral("Paneer Tikka (Plate Half)"));
        // Changing the second unit's quantity leaves the first unit as the one marked selected on
        // the dish.
        QVERIFY(dish->units.at(0).selected);

        // Moving 4 of 3 is refused; 1 goes to the guest chosen.
        state._openMoveItem(dish, 3);
        // The sheet was opened with 3, the quantity of the plain line, and that is the most that
        // can be moved.
        auto *qty = find<QLineEdit>(QStringLiteral("MoveQty"));
        QVERIFY(qty != nullptr);
        qty->clear();
        QTest::keyClicks(qty, QStringLiteral("4"));
        click(find(QStringLiteral("MoveButton")));
        QVERIFY(snacks().contains(QStringLiteral("Invalid quantity")));
        // A refused move changes nothing and leaves the sheet open, so the same field is used
        // again for the second try.
        QCOMPARE(state._getGuestOrder(QStringLiteral("3"), 31)
                     .value(restro::OrderLineKey{12, std::nullopt}),
                 3);
        auto *target = find<QComboBox>(QStringLiteral("MoveTarget"));
        target->setCurrentIndex(1);  // Guest - C
        // The refused 4 is still in the field and has to go before the new number is typed.
        qty->clear();
        QTest::keyClicks(qty, QStringLiteral("1"));
        click(find(QStringLiteral("MoveButton")));
        // One plate has changed hands: 3 - 1 = 2 stay with guest 31 and guest 33, who had none,
        // gets 1.
        QCOMPARE(state._getGuestOrder(QStringLiteral("3"), 31)
                     .value(restro::OrderLineKey{12, std::nullopt}),
                 2);
        QCOMPARE(state._getGuestOrder(QStringLiteral("3"), 33)
                     .value(restro::OrderLineKey{12, std::nullopt}),
                 1);

        // Stepping down to nothing removes the line; the guest's map stays.
        state._changeUnitQty(dish, dish->units.at(1), -1);
        // The unit line stood at one, so a step down brings it to zero and the key itself goes; no
        // line with a quantity of zero is kept.
        QVERIFY(
            !state._getGuestOrder(QStringLiteral("3"), 31).contains(restro::OrderLineKey{12, 6}));
        QVERIFY(state.guestOrders().contains(
            RestroTableState::_getGuestOrderKey(QStringLiteral("3"), 31)));

        // The guest's total: pending lines at the menu price, sent lines at their own, a
        // sent 0.4 plate at 120 as 48 and the cancelled line not at all.
        QCOMPARE(state._getGuestBillTotal(QStringLiteral("3"), 31), Decimal::fromWhole(540));
        // The guard refused guest 21's only new line, so this total comes from sent lines alone.
        // Guest 31's total above still includes two unsent plates, what the move and the step down
        // left.
        QCOMPARE(state._getGuestBillTotal(QStringLiteral("2"), 21), Decimal::fromWhole(138));
    }
};

// The floor is made of widgets, so this test needs the full application object and a platform to
// draw on.
QTEST_MAIN(FloorScreenTest)
#include "test_floor_screen.moc"
