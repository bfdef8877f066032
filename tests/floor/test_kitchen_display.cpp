/*
 * Drives the kitchen display and the floor's running orders as a user would, with real clicks and
 * keys on widgets, against a test server that records each request. Before each test the pages of
 * the last one are popped, the server is given its fixture again and the provider's lists are
 * cleared. The tests then open a screen, act on it, and check both what the widgets show and what
 * the server received. Cards and replies arrive over several event loop turns, so most results are
 * polled, while short fixed waits are kept for things that must not happen. The window, navigator
 * and sign-in token are shared, so a test that changes the theme or the current business puts it
 * back.
 */
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTest>
#include <QThread>
#include <QUuid>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "boot/AppScreens.h"
#include "boot/SettingsProviderSeams.h"
#include "components/CardFace.h"
#include "core/base/AppPaths.h"
#include "core/container/AppGlobals.h"
#include "core/container/ProviderContainer.h"
#include "core/i18n/TranslationProvider.h"
#include "core/preferences/PrefStore.h"
#include "core/preferences/PrefUtils.h"
#include "core/theme/LiveTheme.h"
#include "dashboard/NewInvoiceDashboard.h"
#include "floor/FloorTestSupport.h"
#include "home/HomeRoutes.h"
#include "restaurant/floor/KitchenDisplayScreen.h"
#include "restaurant/floor/RestroTable.h"
#include "restaurant/floor/RestroTableState.h"
#include "restaurant/floor/RunningView.h"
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

namespace {

// Holds every restyle of the widgets it watches for a few milliseconds: the turn that
// restyles them runs as long as on a slow PC.
class SlowRestyle : public QObject {
public:
    // Counts the style changes that were held. The theme test requires it to be above zero, which
    // shows that the slowed turn really took place.
    int held = 0;

protected:
    // Sleeps in the GUI thread before the watched widget gets the event, so the time is spent
    // inside the turn that restyles it. The base class then lets the event through and the widget
    // still takes its new style.
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::StyleChange) {
            ++held;
            QThread::msleep(5);
        }
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

// The kitchen display opened from the dashboard's "Kitchen" action and the floor's running
// orders, both over the lanes-and-batches fixture of the test server, driven by clicks.
class KitchenDisplayTest : public QObject {
    Q_OBJECT

    QWidget m_window;
    // Set once in initTestCase and used by every test; resetPanel brings it back to its first
    // page.
    Navigator *m_navigator = nullptr;
    // Names this run's state on the test server. Resetting, scripting an answer and reading the
    // recorded requests all need it.
    QString m_token;

    AddBusinesProvider *business() { return appContainer().read(addBusinesProvider); }
    RestaurantProvider *restaurant() { return appContainer().read(restaurantProvider); }
    PanelNavigationProvider *panel() { return appContainer().read(panelNavProvider); }
    // Runs what the last step queued; no time passes.
    static void settle() { widgetwaits::runQueued(); }

    // The requests the server recorded for a route, oldest first: entry 0 is the first since the
    // reset in useKitchen, and the size is the number of requests so far.
    ordered_json seen(const QString &route) { return restauranttest::seen(m_token, route); }

    // The server is reset before the fixture is loaded, so recorded requests start again from
    // none. A failed check here fails init(), and Qt Test then skips the test function.
    void useKitchen() {
        restauranttest::reset(m_token);
        QVERIFY(commontest::call(HttpMethod::post, QStringLiteral("test/restaurant/floor"),
                                 {{"token", m_token.toStdString()},
                                  {"tables", "restaurant/floor_kitchen.json"},
                                  {"kitchen", "restaurant/kitchen_lanes.json"}})
                    .value("status", false));
        // The provider outlives a single test. Without this, a wait for sessions to be non-empty
        // would pass at once on the lists of the test before.
        restaurant()->kitchenSessions().clear();
        restaurant()->tables().clear();
    }

    void resetPanel() {
        // Every reading is 1,000,000 past the one before: 1000000, 2000000 and so on. The count is
        // static, so it goes on rising when a later test sets the clock again and two readings are
        // never equal.
        panel()->setClock([] {
            static std::int64_t now = 0;
            return now += 1'000'000;
        });
        panel()->reset();
        // The first page stays. What a pop queued is run before the next pop, so pages go one at a
        // time.
        while (m_navigator->count() > 1) {
            m_navigator->pop();
            settle();
        }
        settle();
    }

    // For steps that need the queued work done before the next line. The check for null lets a
    // button that was not found fail the test instead of crashing it.
    void click(QWidget *widget) {
        QVERIFY(widget != nullptr);
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
        settle();
    }

    // Waits until the window is drawn before grabbing it, so the picture shows the state just
    // checked. The folder is fixed when the test is built.
    void shot(const QString &name) {
        const QString dir = QStringLiteral(TANDIRO_FLOOR_SHOTS);
        QDir().mkpath(dir);
        QVERIFY(widgetwaits::drawn(&m_window));
        m_window.grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
    }

    // The dashboard's "Kitchen" action, clicked; the screen it opened, on the navigator.
    KitchenDisplayScreen *openFromDashboard(int width = 1280) {
        // The width is set before any screen is made, so the display is laid out for it from the
        // start: 1280 gives four columns, 420 gives one.
        m_window.resize(width, 900);
        auto *dashboard = qobject_cast<NewInvoiceDashboard *>(
            ScreenRegistry::make(ScreenKey::NewInvoiceDashboard{true}, "kitchen test"));
        // QVERIFY expands to a bare return and cannot be used in a function that returns a value.
        // Each failure here gives null instead, and the calling test checks for that.
        if (dashboard == nullptr) {
            return nullptr;
        }
        // The page builder hands over the dashboard made above, so the pointer kept here is the
        // widget that is shown.
        m_navigator->pushPage(QStringLiteral("dashboard"),
                              [dashboard](QWidget *) { return dashboard; });
        if (!QTest::qWaitFor(
                [dashboard] {
                    return dashboard->isVisible() &&
                           dashboard->page() == NewInvoiceDashboard::Page::content;
                },
                8000)) {
            return nullptr;
        }
        QWidget *tile = dashboard->findChild<QWidget *>(QStringLiteral("QuickAction:kitchen"));
        if (tile == nullptr) {
            return nullptr;
        }
        QTest::mouseClick(tile, Qt::LeftButton, {}, tile->rect().center());
        if (!QTest::qWaitFor(
                [this] {
                    return panel()->modulePage() &&
                           panel()->modulePage()->name == "KitchenDisplayScreen";
                },
                8000)) {
            return nullptr;
        }
        // The tile leaves its screen in the panel's module page. That same widget is pushed as a
        // page below, so the clicks of the tests reach the screen the dashboard action made.
        auto *screen = qobject_cast<KitchenDisplayScreen *>(panel()->modulePage()->screen.data());
        if (screen == nullptr) {
            return nullptr;
        }
        m_navigator->pushPage(QStringLiteral("kitchen"), [screen](QWidget *) { return screen; });
        // Cards are made a few at a turn: every one of them shown.
        if (!QTest::qWaitFor([screen] { return screen->hasLoaded() && cardsMade(screen); }, 8000)) {
            return nullptr;
        }
        return screen;
    }

    // Every group of the filter has its card shown.
    static bool cardsMade(KitchenDisplayScreen *screen) {
        // With no groups at all the answer is true, so before the first load this alone proves
        // nothing; openFromDashboard asks for hasLoaded() as well.
        for (const restro::KitchenOrderGroup &group : screen->groups()) {
            QWidget *card = screen->cardFor(restro::laneKey(group));
            if (card == nullptr || !card->isVisibleTo(screen)) {
                return false;
            }
        }
        return true;
    }

    // The button of the card whose lane key starts with the order and lane.
    QPushButton *laneButton(KitchenDisplayScreen *screen, const QString &keyStart) {
        // A key reads order, lane, ticket, note. "61_21_601_9601|pending|401" therefore picks one
        // ticket of K1, while stopping after "pending" would take the first of its two pending
        // cards. The lane is part of the key, so once a card moves on the old key finds nothing
        // and the button must be looked up again.
        for (const restro::KitchenOrderGroup &group : screen->groups()) {
            const QString key = restro::laneKey(group);
            if (key.startsWith(keyStart)) {
                QWidget *card = screen->cardFor(key);
                // Null also stands for a card that is not made yet, which lets the waits use the
                // result as a plain yes or no.
                return card ? card->findChild<QPushButton *>(QStringLiteral("KitchenCardButton"))
                            : nullptr;
            }
        }
        return nullptr;
    }

    // One text per card in the order of the groups, such as "K2 Mark Ready". Cards not made yet
    // are left out, so the list is short while a rebuild runs and callers poll it after a change.
    QStringList shownCards(KitchenDisplayScreen *screen) {
        QStringList cards;
        for (const restro::KitchenOrderGroup &group : screen->groups()) {
            QWidget *card = screen->cardFor(restro::laneKey(group));
            if (card && card->isVisibleTo(screen)) {
                cards << card->findChild<QLabel *>(QStringLiteral("KitchenCardTable"))->text() +
                             QLatin1Char(' ') +
                             card->findChild<QPushButton *>(QStringLiteral("KitchenCardButton"))
                                 ->text();
            }
        }
        return cards;
    }

    // The count is the total since the start of the test, not the number of new requests. It must
    // match exactly, so a surplus request makes the wait run out and fail.
    void waitForUpdates(int count) {
        QVERIFY(QTest::qWaitFor(
            [&] { return int(seen(QStringLiteral("kot/bulk/update")).size()) == count; }, 15000));
    }

private Q_SLOTS:
    // Signing in comes first because it gives the token the other steps and tests rely on. A
    // failure here stops the whole run, as no test could work without the navigator or the
    // business.
    void initTestCase() {
        m_token = floortest::startSignedIn(QStringLiteral("kitchen-"),
                                           QStringLiteral("restaurant/kitchen_business.json"),
                                           QStringLiteral("restaurant/menu_stock.json"));
        QVERIFY(!m_token.isEmpty());
        QVERIFY((m_navigator = floortest::mountNavigator(m_window)) != nullptr);
        QVERIFY(floortest::loadBusinesses(*business()));
        // The same id is expected later as the business_id of a status change.
        QCOMPARE(business()->selectedBusinessId(), QStringLiteral("7391"));
    }

    // Old pages are popped before the data is replaced, so no screen of the last test is still
    // open over lists that are being cleared.
    void init() {
        resetPanel();
        useKitchen();
    }

    // "Kitchen" opens the display: the fixture's six cards in four columns at 1280; the
    // lanes move on by their buttons, a double click sending one change.
    void kitchenTileOpensTheLanes() {
        const QPointer<KitchenDisplayScreen> screen = openFromDashboard();
        QVERIFY(screen != nullptr);
        QCOMPARE(screen->_columnCount(), 4);
        // The button names the next step of the lane: pending reads "Start Preparing", preparing
        // "Mark Ready", ready "Mark Served". K1 has three cards because its pending lines are on
        // two tickets and its ready lines form a lane of their own.
        QCOMPARE(shownCards(screen),
                 (QStringList{"K3 Start Preparing", "K6 Start Preparing", "K1 Start Preparing",
                              "K1 Start Preparing", "K1 Mark Served", "K2 Mark Ready"}));
        QVERIFY(screen->findChild<QLabel *>(QStringLiteral("KitchenCardNote")) != nullptr);
        shot(QStringLiteral("kitchen-1280-active"));
        // A reload that changes nothing (as after other devices' notices) keeps the cards.
        const int built = screen->cardsBuilt();
        // Set by the completion, so the checks below start only after the reload has ended.
        bool reloaded = false;
        restaurant()->KitchenDisplayList(business()->selectedBusinessId(), true,
                                         Completion<bool>([&reloaded](bool) { reloaded = true; }));
        QVERIFY(QTest::qWaitFor([&reloaded] { return reloaded; }, 15000));
        // Nothing to wait for: a card made again would come within a few turns (a bounded
        // look).
        QTest::qWait(100);
        QVERIFY(cardsMade(screen));
        // Counts cards made, not cards shown: a card replaced by an identical one would pass the
        // check above but raise this number.
        QCOMPARE(screen->cardsBuilt(), built);

        // Two clicks before the first change is answered: one request.
        QPushButton *start = laneButton(screen, QStringLiteral("62_23_603_9603|pending"));
        QVERIFY(start != nullptr);
        // Sent without click(), which would run queued work between the two presses and could show
        // the lane as busy before the second one.
        QTest::mouseClick(start, Qt::LeftButton, {}, start->rect().center());
        QTest::mouseClick(start, Qt::LeftButton, {}, start->rect().center());
        waitForUpdates(1);
        QTest::qWait(300);  // the second tap is to send nothing: a bounded look
        ordered_json updates = seen(QStringLiteral("kot/bulk/update"));
        QCOMPARE(updates.size(), std::size_t(1));
        // 6301 is the only line of K3's card, and "2" is the code that moves a pending lane to
        // preparing.
        QCOMPARE(commontest::text(updates[0]["body"]["item_ids"]), QStringLiteral("6301"));
        QCOMPARE(commontest::text(updates[0]["body"]["status"]), QStringLiteral("2"));
        QCOMPARE(commontest::text(updates[0]["body"]["business_id"]), QStringLiteral("7391"));
        // The reload shows the move: K3 is preparing now.
        QVERIFY(QTest::qWaitFor(
            [&] { return laneButton(screen, QStringLiteral("62_23_603_9603|preparing")); }, 15000));
        // A lane still marked as updating takes no press, so the next click has to wait until it
        // is free.
        QTRY_VERIFY(screen->updatingLanes().isEmpty());

        click(laneButton(screen, QStringLiteral("62_23_603_9603|preparing")));
        // Two in all: the move to preparing above and this one to ready, which carries "3".
        waitForUpdates(2);
        updates = seen(QStringLiteral("kot/bulk/update"));
        QCOMPARE(commontest::text(updates[1]["body"]["status"]), QStringLiteral("3"));
        QVERIFY(QTest::qWaitFor(
            [&] { return laneButton(screen, QStringLiteral("62_23_603_9603|ready")); }, 15000));

        // A lane of lines only this device knows (negative ids) sends nothing.
        click(laneButton(screen, QStringLiteral("62_26_606_9606|pending")));
        QTest::qWait(300);  // nothing is to be sent: a bounded look
        // K6's only line has the id -7, so the lane has no id to send and the total stays at two.
        QCOMPARE(seen(QStringLiteral("kot/bulk/update")).size(), std::size_t(2));
    }

    // Under "Ready" only ready cards show; marking one served sends "4" and brings the
    // filter back to "Active".
    void servedUnderReadyBringsBackActive() {
        const QPointer<KitchenDisplayScreen> screen = openFromDashboard(1280);
        QVERIFY(screen != nullptr);
        click(screen->findChild<QPushButton *>(QStringLiteral("KitchenChip:ready")));
        QCOMPARE(screen->filter(), QStringLiteral("ready"));
        // The filter changes at once, but the cards follow over later turns, so they are polled.
        QTRY_COMPARE(shownCards(screen), QStringList{"K1 Mark Served"});
        shot(QStringLiteral("kitchen-1280-ready"));
        click(laneButton(screen, QStringLiteral("61_21_601_9601|ready")));
        waitForUpdates(1);
        const ordered_json updates = seen(QStringLiteral("kot/bulk/update"));
        // A lane moves as a whole: both ready lines of K1 go in one request, their ids joined by a
        // comma.
        QCOMPARE(commontest::text(updates[0]["body"]["item_ids"]), QStringLiteral("6102,6109"));
        QCOMPARE(commontest::text(updates[0]["body"]["status"]), QStringLiteral("4"));
        QVERIFY(
            QTest::qWaitFor([&] { return screen->filter() == QLatin1String("active"); }, 15000));
        // Six cards less the one just served: K3, K6, the two pending ones of K1, and K2.
        QVERIFY(QTest::qWaitFor([&] { return shownCards(screen).size() == 5; }, 15000));

        // Under "Active" the filter stays.
        click(laneButton(screen, QStringLiteral("61_22_602_9602|preparing")));
        // The second change moves K2, the only preparing order, on to ready. This is also what
        // empties the "Preparing" filter further down.
        waitForUpdates(2);
        QTest::qWait(200);  // the filter is to stay: a bounded look
        QCOMPARE(screen->filter(), QStringLiteral("active"));

        click(screen->findChild<QPushButton *>(QStringLiteral("KitchenChip:pending")));
        // K3, K6 and K1's two tickets.
        QTRY_COMPARE(shownCards(screen).size(), 4);
        click(screen->findChild<QPushButton *>(QStringLiteral("KitchenChip:preparing")));
        // Polled because the cards go only when the reload after K2's change has arrived.
        QTRY_VERIFY(shownCards(screen).isEmpty());
        auto *empty = screen->findChild<QLabel *>(QStringLiteral("KitchenEmpty"));
        QVERIFY(empty != nullptr);
        QTRY_VERIFY(empty->isVisibleTo(screen));
        QCOMPARE(empty->text(), QStringLiteral("No orders in this stage"));
    }

    // A change the server refuses frees the lane: the button reads its text again and a
    // second press sends again.
    void aRefusedChangeFreesTheLane() {
        const QPointer<KitchenDisplayScreen> screen = openFromDashboard(1280);
        QVERIFY(screen != nullptr);
        // The 300 ms delay leaves the change unanswered long enough for the wait below to catch
        // the "Updating..." text.
        QVERIFY(restauranttest::script(
            m_token, QStringLiteral("kot/bulk/update"),
            {.body = ordered_json{{"success", false}, {"message", "No"}}, .delayMs = 300}));
        // The ticket is part of the key here because K1 has two pending cards and only one of them
        // is to be pressed.
        QPushButton *start = laneButton(screen, QStringLiteral("61_21_601_9601|pending|401"));
        click(start);
        QVERIFY(QTest::qWaitFor(
            [&] {
                // Looked up again at each poll: the card can be made anew while waiting, and a
                // kept pointer would then be stale.
                QPushButton *b = laneButton(screen, QStringLiteral("61_21_601_9601|pending|401"));
                return b && b->text() == QLatin1String("Updating...");
            },
            5000));
        shot(QStringLiteral("kitchen-1280-updating"));
        // A refused request is recorded too, so the second press has to bring the total to two.
        waitForUpdates(1);
        QVERIFY(QTest::qWaitFor([&] { return screen->updatingLanes().isEmpty(); }, 15000));
        // The card is made again a turn later.
        QVERIFY(QTest::qWaitFor(
            [&] {
                QPushButton *b = laneButton(screen, QStringLiteral("61_21_601_9601|pending|401"));
                return b && b->text() == QLatin1String("Start Preparing");
            },
            15000));
        click(laneButton(screen, QStringLiteral("61_21_601_9601|pending|401")));
        waitForUpdates(2);
    }

    // The spinner shows only before the first load: a pull afterwards keeps the cards.
    void aPullKeepsTheCards() {
        const QPointer<KitchenDisplayScreen> screen = openFromDashboard(1280);
        QVERIFY(screen != nullptr);
        // Opening the screen has already loaded the list, so the pull is measured against this
        // number and not against zero.
        const std::size_t loads = seen(QStringLiteral("kitchen-display")).size();
        // Held long enough that the test still sees the load running on a loaded machine.
        QVERIFY(
            restauranttest::script(m_token, QStringLiteral("kitchen-display"), {.delayMs = 3000}));
        auto *list = screen->findChild<QScrollArea *>(QStringLiteral("KitchenScroll"));
        QVERIFY(list != nullptr);
        const QPointF at = list->viewport()->rect().center();
        // An angle delta of 120 is one wheel notch upwards. The list is already at its top and
        // cannot scroll further, so the notch counts as a pull.
        QWheelEvent pull(at, list->viewport()->mapToGlobal(at), QPoint(), QPoint(0, 120),
                         Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(list->viewport(), &pull);
        // The server records the request before its delayed answer goes out, so at this point the
        // load is still running.
        QVERIFY(QTest::qWaitFor(
            [&] { return seen(QStringLiteral("kitchen-display")).size() == loads + 1; }, 15000));
        QVERIFY(restaurant()->isKitchenLoading());
        QTest::qWait(100);  // no spinner is to show while it reloads: a bounded look
        QVERIFY(!screen->spinner()->isVisible());
        QCOMPARE(shownCards(screen).size(), 6);
        // Lets the held answer arrive within this test, so that it does not land in the next one's
        // freshly cleared lists.
        QVERIFY(QTest::qWaitFor([this] { return !restaurant()->isKitchenLoading(); }, 15000));
    }

    // A theme change remakes every card in the new theme, also when the turn that starts
    // the rebuild spends its budget before the first card (the chips restyle there).
    void aSlowThemeTurnStillRemakesEveryCard() {
        const QPointer<KitchenDisplayScreen> screen = openFromDashboard(1280);
        QVERIFY(screen != nullptr);
        // Qt drops an event filter when its object is destroyed, so the chips need no clean-up at
        // the end of the test.
        SlowRestyle slow;
        for (QPushButton *chip : screen->findChildren<QPushButton *>()) {
            if (chip->objectName().startsWith(QLatin1String("KitchenChip:"))) {
                chip->installEventFilter(&slow);
            }
        }
        // The fill colour of each group's card. A card not made yet gives "none", so the list
        // equals the expected one only when all six cards exist in the new theme.
        const auto grounds = [&] {
            QStringList fills;
            for (const restro::KitchenOrderGroup &group : screen->groups()) {
                auto *card = qobject_cast<CardFrame *>(screen->cardFor(restro::laneKey(group)));
                fills << (card != nullptr ? card->look().fill.name() : QStringLiteral("none"));
            }
            return fills;
        };
        // The theme is global to the program; both values are kept so the last step can restore
        // them for the tests that follow.
        const bool wasDark = appIsDark;
        const QString accent = appPrimaryColor;
        const QStringList before = grounds();
        QCOMPARE(before.size(), 6);
        LiveTheme::apply(!wasDark, accent);
        // appIsDark is read after the switch and so names the new theme: starting from light, six
        // times "#1d262c" is expected.
        const QStringList remade(6,
                                 appIsDark ? QStringLiteral("#1d262c") : QStringLiteral("#ffffff"));
        // If both themes gave the same fill, the wait below would pass without a single card being
        // remade.
        QVERIFY(remade != before);
        QTRY_COMPARE_WITH_TIMEOUT(grounds(), remade, widgetwaits::kTimeoutMs);
        QVERIFY(slow.held > 0);
        // Going back is checked as well, so the rebuild is tested in both directions.
        LiveTheme::apply(wasDark, accent);
        QTRY_COMPARE_WITH_TIMEOUT(grounds(), before, widgetwaits::kTimeoutMs);
    }

    // A narrow window shows one full list.
    void narrowWindowShowsOneList() {
        const QPointer<KitchenDisplayScreen> screen = openFromDashboard(420);
        QVERIFY(screen != nullptr);
        QCOMPARE(screen->_columnCount(), 1);
        QCOMPARE(shownCards(screen).size(), 6);
        shot(QStringLiteral("kitchen-420-list"));
        QVERIFY(widgetwaits::resizedTo(&m_window, QSize(1280, 900)));
    }

    // Without a current business nothing is asked for and no spinner shows.
    void noBusinessNoRequest() {
        // A copy, not the pointer, because the selection is replaced below and this one has to be
        // put back at the end.
        const MybusinessDatum current = *business()->selectedBusiness();
        MybusinessDatum none = current;
        // The business stays selected but has no id, which is the case the screen must treat as
        // having no business.
        none.business_id.reset();
        business()->setSelectedBusiness(none);
        settle();
        const std::size_t loads = seen(QStringLiteral("kitchen-display")).size();
        m_window.resize(1280, 900);
        // Made directly: openFromDashboard waits for the first load, and here there is none to
        // wait for.
        auto *screen = qobject_cast<KitchenDisplayScreen *>(
            ScreenRegistry::make(ScreenKey::KitchenDisplayScreen{}, "kitchen test"));
        QVERIFY(screen != nullptr);
        m_navigator->pushPage(QStringLiteral("kitchen"), [screen](QWidget *) { return screen; });
        QTest::qWait(1300);  // nothing is to be loaded: a bounded look
        QCOMPARE(seen(QStringLiteral("kitchen-display")).size(), loads);
        QVERIFY(!screen->hasLoaded());
        QVERIFY(!screen->spinner()->isVisible());
        QCOMPARE(screen->findChild<QLabel *>(QStringLiteral("KitchenEmpty"))->isVisibleTo(screen),
                 true);
        // The provider is shared by all tests, and the later ones need the business with its id
        // again.
        business()->setSelectedBusiness(current);
        settle();
    }

    // "Running" lists the open guest bills of the kitchen view; the search keeps a whole
    // card when one line matches; "Open / Edit Order" selects that guest after reloads.
    void runningOrdersOpenForEditing() {
        m_window.resize(1280, 900);
        auto *floor = qobject_cast<RestroTable *>(
            ScreenRegistry::make(ScreenKey::RestroTable{}, "kitchen test"));
        QVERIFY(floor != nullptr);
        m_navigator->pushPage(QStringLiteral("floor"), [floor](QWidget *) { return floor; });
        QVERIFY(QTest::qWaitFor([floor] { return floor->state().tablesLoaded(); }, 8000));
        // The tab is clicked at its centre, which is only right once the layout has given it its
        // size.
        QVERIFY(widgetwaits::laidOut(floor));
        click(floor->findChild<QPushButton *>(QStringLiteral("MiniTab:running")));
        // The list was emptied before the test, so anything in it now comes from the load this tab
        // started.
        QVERIFY(
            QTest::qWaitFor([this] { return !restaurant()->kitchenSessions().isEmpty(); }, 5000));
        settle();
        RunningView *running = floor->runningView();
        QTRY_COMPARE(floor->views()->currentWidget(), running);
        // Only visible titles count, because a card hidden by the search can still be a child of
        // the view.
        const auto titles = [running] {
            QStringList shown;
            for (QLabel *l : running->findChildren<QLabel *>(QStringLiteral("RunningTitle"))) {
                if (l->isVisibleTo(running)) {
                    shown << l->text();
                }
            }
            return shown;
        };
        QTRY_COMPARE(titles(), (QStringList{"K1 (Guest A)", "K2 (Guest B)", "K3 (Guest)",
                                            "K4 (Guest D)", "K6 (Guest F)"}));
        QFrame *k1 = nullptr;
        for (QFrame *card : running->findChildren<QFrame *>(QStringLiteral("RunningCard"))) {
            if (card->isVisibleTo(running) &&
                card->findChild<QLabel *>(QStringLiteral("RunningTitle"))->text() ==
                    QLatin1String("K1 (Guest A)")) {
                k1 = card;
            }
        }
        QVERIFY(k1 != nullptr);
        // 1250.50 less the refund of 50.00 is 1200.50, shown in whole rupees as 1201.
        QCOMPARE(k1->findChild<QLabel *>(QStringLiteral("RunningTotal"))->text(),
                 QStringLiteral("₹1201"));
        // The card lists the lines its total adds: no cancelled line.
        QStringList amounts;
        for (QLabel *l : k1->findChildren<QLabel *>(QStringLiteral("RunningLineAmount"))) {
            amounts << l->text();
        }
        // Each amount is rounded by itself: 1250.50 shows as 1251, the refund keeps its minus
        // sign, and the four lines without an amount show as zero.
        QCOMPARE(amounts, (QStringList{"₹1251", "₹-50", "₹0", "₹0", "₹0", "₹0"}));
        for (QLabel *l : k1->findChildren<QLabel *>(QStringLiteral("RunningLine"))) {
            QVERIFY2(!l->text().startsWith(QLatin1String("Raita")), qPrintable(l->text()));
        }
        QVERIFY(running->findChild<QLabel *>(QStringLiteral("RunningNoItems")) != nullptr);
        shot(QStringLiteral("running-1280"));

        auto *search = running->findChild<QLineEdit *>(QStringLiteral("RunningSearch"));
        QTest::keyClicks(search, QStringLiteral("kulfi"));
        QTRY_COMPARE(titles(), QStringList{"K1 (Guest A)"});
        // Typing adds to what is in the field; without clearing it the search would be for
        // "kulfibiryani".
        search->clear();
        QTest::keyClicks(search, QStringLiteral("biryani"));
        QTRY_VERIFY(titles().isEmpty());
        QTRY_COMPARE(running->findChild<QLabel *>(QStringLiteral("RunningEmpty"))->text(),
                     QStringLiteral("No matching orders found."));
        search->clear();
        // The cards have to be back before the button of K1 is looked for.
        QTRY_VERIFY(!titles().isEmpty());

        // The floor has loaded its tables before, so only the one load that opening the order adds
        // is counted.
        const std::size_t tableLoads = seen(QStringLiteral("tablelist")).size();
        QPushButton *open = nullptr;
        for (QPushButton *b : running->findChildren<QPushButton *>(QStringLiteral("RunningOpen"))) {
            if (b->isVisibleTo(running) &&
                b->parentWidget()->findChild<QLabel *>(QStringLiteral("RunningTitle"))->text() ==
                    QLatin1String("K1 (Guest A)")) {
                open = b;
            }
        }
        click(open);
        QVERIFY(QTest::qWaitFor(
            [floor] { return floor->state().selectedGuestId() == std::optional<qint64>(601); },
            5000));
        // 21 and 601 are the table and guest that also appear in K1's lane keys, "61_21_601_9601".
        QCOMPARE(floor->state().selectedTableKey(), std::optional<QString>(QStringLiteral("21")));
        QTRY_COMPARE(seen(QStringLiteral("tablelist")).size(), tableLoads + 1);
        // Wide: the tab stays and the order pane opens beside it.
        QCOMPARE(floor->state().miniTab(), QStringLiteral("running"));
        QVERIFY(floor->state()._isOrderPaneOpen());
    }

    // On a narrow window "Open / Edit Order" goes to the order tab.
    void runningOrderOnANarrowWindow() {
        m_window.resize(420, 900);
        auto *floor = qobject_cast<RestroTable *>(
            ScreenRegistry::make(ScreenKey::RestroTable{1}, "kitchen test"));
        QVERIFY(floor != nullptr);
        m_navigator->pushPage(QStringLiteral("floor"), [floor](QWidget *) { return floor; });
        QVERIFY(QTest::qWaitFor([floor] { return floor->state().tablesLoaded(); }, 8000));
        // Opened on the running tab, the screen loads no kitchen view by itself; the
        // tab's refresh does.
        QTest::qWait(200);  // nothing is to be asked: a bounded look
        QVERIFY(seen(QStringLiteral("kitchen-display")).empty());
        click(floor->runningView()->findChild<QWidget *>(QStringLiteral("RunningRefresh")));
        QPushButton *open = nullptr;
        // Takes the first visible button. The cards come in table order, so it is K1's, and guest
        // 601 is expected below.
        QVERIFY(QTest::qWaitFor(
            [&] {
                for (QPushButton *b : floor->runningView()->findChildren<QPushButton *>(
                         QStringLiteral("RunningOpen"))) {
                    if (b->isVisibleTo(floor) && open == nullptr) {
                        open = b;
                    }
                }
                return open != nullptr;
            },
            15000));
        // In a window this narrow the button can lie outside the visible part of the list, where a
        // click would miss it.
        floor->runningView()
            ->findChild<QScrollArea *>(QStringLiteral("RunningScroll"))
            ->ensureWidgetVisible(open);
        settle();
        click(open);
        QVERIFY(QTest::qWaitFor(
            [floor] { return floor->state().miniTab() == QLatin1String("order"); }, 5000));
        QCOMPARE(floor->state().selectedGuestId(), std::optional<qint64>(601));
        // Here the order has a tab of its own, so no pane opens beside the list as it does in the
        // wide window.
        QVERIFY(!floor->state()._isOrderPaneOpen());
        QVERIFY(widgetwaits::resizedTo(&m_window, QSize(1280, 900)));
    }

    // With no open session, blanks in the search still say nothing is running.
    void runningWithNothingOpen() {
        // Scripted before the floor is made, so its first kitchen request already gets the empty
        // list.
        QVERIFY(restauranttest::script(
            m_token, QStringLiteral("kitchen-display"),
            {.body = ordered_json{{"success", true}, {"data", ordered_json::array()}},
             .times = 0}));
        m_window.resize(1280, 900);
        auto *floor = qobject_cast<RestroTable *>(
            ScreenRegistry::make(ScreenKey::RestroTable{}, "kitchen test"));
        m_navigator->pushPage(QStringLiteral("floor"), [floor](QWidget *) { return floor; });
        QVERIFY(QTest::qWaitFor([floor] { return floor->state().tablesLoaded(); }, 8000));
        click(floor->findChild<QPushButton *>(QStringLiteral("MiniTab:running")));
        // Waiting for the request comes before waiting for the load to end: the loading flag is
        // also false before the load begins, so checking it alone could pass too early.
        QVERIFY(QTest::qWaitFor([this] { return !seen(QStringLiteral("kitchen-display")).empty(); },
                                5000));
        QVERIFY(QTest::qWaitFor([this] { return !restaurant()->isKitchenLoading(); }, 15000));
        settle();
        RunningView *running = floor->runningView();
        // Three blanks count as no search, so the text must be the one for nothing running and not
        // "No matching orders found."
        QTest::keyClicks(running->findChild<QLineEdit *>(QStringLiteral("RunningSearch")),
                         QStringLiteral("   "));
        QTRY_COMPARE(running->findChild<QLabel *>(QStringLiteral("RunningEmpty"))->text(),
                     QStringLiteral("No running orders currently active."));
    }
};

// Creates the QApplication that widgets need and runs the private slots as tests. The moc file is
// included after it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(KitchenDisplayTest)
#include "test_kitchen_display.moc"
