/*
 * Drives the server health dashboard against a test server whose replies each test scripts for its
 * own signed-in token. A test signs in, scripts the health route, opens the dashboard through the
 * settings tab, waits for the reply and then reads labels, colours and request counts by object
 * name. The window, the provider and the kept figures are shared by all tests, so the order of the
 * tests matters: those that need an empty provider come before the first accepted reply. Time is
 * moved by hand through tick(), and closeAll() takes the tab and the panel down at the end of a
 * test.
 */
#include <QLabel>
#include <QProgressBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QTcpServer>
#include <QTest>
#include <QWheelEvent>

#include "auth/AuthProvider.h"
#include "components/ActionTileWithIcon.h"
#include "core/container/AppGlobals.h"
#include "core/container/ProviderContainer.h"
#include "core/gateway/Urls.h"
#include "core/preferences/PrefUtils.h"
#include "notifications/NotificationService.h"
#include "settings/ServerHealth.h"
#include "settings/ServerHealthBlocks.h"
#include "settings/ServerHealthPages.h"
#include "settings/SettingScreen.h"
#include "settings/support/SettingsTestSupport.h"
#include "state/CommonProvider.h"
#include "ui/NavRoute.h"

using namespace settingstest;
using namespace serverhealth;

namespace {

// The test server's administrator account and an ordinary one; both sign in with the
// demo code.
const QString kAdminMobile = QStringLiteral("9800000001");
const QString kOrdinaryMobile = QStringLiteral("9812300085");

// An origin where nothing listens: the server is down.
QString stoppedOrigin() {
    // Listening without a port lets the system choose a free one. The number has to be read before
    // close(), after which the port no longer answers and a connection to it is refused.
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    const quint16 port = server.serverPort();
    server.close();
    return QStringLiteral("http://127.0.0.1:%1/").arg(port);
}

}  // namespace

// The health dashboard as an administrator reaches it: signed in at the test server, from
// the settings tab's row, against the test server's figures.
class ServerHealthTest : public QObject {
    Q_OBJECT

    std::unique_ptr<SettingsWindow> m_app;

    static CommonProvider *provider() { return appContainer().read(commonProvider); }
    static AuthProvider *auth() { return appContainer().read(authProvider); }

    // A real sign-in by one-time code; the server's reply carries the administrator mark.
    static bool signInByCode(const QString &mobile) {
        // Both texts must be in the provider before the submit, which is given no number or code
        // of its own.
        auth()->setMobileText(mobile);
        auth()->setOtpText(QStringLiteral("123456"));
        // Shared with the callback, so a reply that comes after the wait has timed out still
        // writes to live memory. The empty optional means no reply yet, which keeps a refused
        // sign-in (false) apart from a missing one.
        auto signedIn = std::make_shared<std::optional<bool>>();
        auth()->submitphoneloginotp(nullptr, [signedIn](bool ok) { *signedIn = ok; });
        // The wait comes first in the condition: the double dereference, through the pointer and
        // then the optional, is reached only once a value is there.
        return QTest::qWaitFor([signedIn] { return signedIn->has_value(); }, 5000) && **signedIn;
    }
    // The test server keeps the health route's scripts and records per signed-in token.
    static QString session() { return PrefUtils::getToken().value_or(QString()); }
    // The script is stored under the token of the moment, so it has to be set after the sign-in it
    // is meant for. Tests that change the reply midway pass times = 1, so that each script covers
    // a single request.
    static bool scriptHealth(const QString &fixture, int status = 200,
                             const QString &kind = QStringLiteral("json"), int times = 0) {
        return commontest::script(session(), QStringLiteral("server/health"), fixture, status, kind,
                                  times);
    }
    // A running total for the current token, not a count since the last look; tests take it before
    // an action and expect that number plus one.
    static std::size_t requests() {
        return commontest::seen(session(), QStringLiteral("server/health")).size();
    }
    // A missing label gives a text that holds its name, so the failed comparison says which label
    // was not found instead of crashing on null.
    static QString textOf(QWidget *root, const QString &name) {
        auto *label = root->findChild<QLabel *>(name);
        return label != nullptr ? label->text() : QStringLiteral("<none %1>").arg(name);
    }
    // An invalid colour for a missing label matches none of the expected colours, so the
    // comparison fails there too.
    static QColor colourOf(QWidget *root, const QString &name) {
        auto *label = root->findChild<QLabel *>(name);
        return label != nullptr ? label->palette().color(QPalette::WindowText) : QColor();
    }
    // Pages reuse object names, HealthTileValue on both CPU and Thermal for one, so lookups start
    // from a page and not from the whole screen. The result is null when no page has that name.
    static QWidget *page(ServerHealth *screen, const QString &tab) {
        return screen->findChild<QWidget *>(QStringLiteral("HealthPage:") + tab);
    }
    // The texts come in the order of the widget tree, so the expected lists also pin the order in
    // which a page adds its labels.
    static QStringList labelTexts(QWidget *root, const QString &name) {
        QStringList texts;
        for (auto *label : root->findChildren<QLabel *>(name)) {
            texts << label->text();
        }
        return texts;
    }

    // The panel page is not part of the test window: the screen is drawn on its own.
    static void picture(ServerHealth *screen, const QString &name, QSize size = {1100, 820}) {
        // A widget that was never shown has not been laid out at its new size. The layout is
        // activated and pending events are run before the grab, or the picture could show the old
        // geometry.
        screen->resize(size);
        screen->layout()->activate();
        QApplication::processEvents();
        // Saving an image does not create folders, so the target folder is made first.
        QDir().mkpath(QStringLiteral(TANDIRO_SETTINGS_SHOTS));
        screen->grab().save(QStringLiteral(TANDIRO_SETTINGS_SHOTS "/") + name +
                            QStringLiteral(".png"));
    }

    SettingScreen *openSettings() {
        // The route's completion runs when the tab closes, long after this returns.
        NotificationService::handleNotificationTap(
            QStringLiteral("{\"type\":\"order\",\"sub_type\":\"settings\"}"), nullptr, nullptr,
            nullptr);
        return waitTopContent<SettingScreen>(m_app->navigator);
    }
    // The settings tab from its notification, then a click on the health row.
    ServerHealth *openFromSettings() {
        // QVERIFY returns without a value and cannot be used in a function with a result, so each
        // failed step returns null here and the caller checks it.
        SettingScreen *settings = openSettings();
        if (settings == nullptr) {
            return nullptr;
        }
        QWidget *row = shown(settings, QStringLiteral("SettingsRow:serverHealth"));
        if (row == nullptr) {
            return nullptr;
        }
        click(row);
        // A QPointer turns null if the screen is deleted while the wait runs events. The caller
        // gets a plain pointer that it does not own.
        QPointer<ServerHealth> health;
        const bool opened = QTest::qWaitFor(
            [&health] { return (health = qobject_cast<ServerHealth *>(topPanelScreen())); },
            widgetwaits::kTimeoutMs);
        return opened ? health.data() : nullptr;
    }
    // The settings tab off the window while the dashboard is still on the panel, then the
    // panel emptied.
    void closeAll() {
        // The count is taken before the close because the route may leave the stack later, from
        // the event loop; the panel is emptied only after it has gone.
        const int routes = m_app->navigator->count();
        m_app->navigator->topRoute()->close();
        QTRY_VERIFY(m_app->navigator->count() < routes);
        resetPanel();
    }
    // This is also true when no load has started yet. A test that depends on one particular reply
    // therefore waits for its request or its figures first, and calls this afterwards.
    static bool settled() {
        return QTest::qWaitFor([] { return !provider()->isHealthLoading(); }, 3000);
    }

private Q_SLOTS:
    void initTestCase() {
        // One hour in milliseconds, set before any dashboard exists, so the screen's own timer
        // does not fire during a test and the countdown moves only when tick() is called.
        ServerHealth::tickMs = 3600 * 1000;
        m_app = startApp();
        // The shell is not part of the test window: a sign-in only stores and reports.
        auth()->setScreens({});
    }
    void init() {
        // Runs before every test function and every data row. A failed check here skips the test
        // itself, so the tests can rely on an administrator's token and an empty panel.
        QVERIFY(signInByCode(kAdminMobile));
        QVERIFY(session().startsWith(QStringLiteral("admin-")));
        QVERIFY(auth()->isAdmin());
        resetPanel();
    }

    // Runs first, with nothing kept: an ordinary user has no row, and the server refuses
    // that user's token, so nothing is kept from asking anyway.
    void anOrdinaryUserNeverSeesTheRow() {
        // Replaces the administrator that init() has just signed in. The mark has to be gone both
        // from the provider and from the stored preferences.
        QVERIFY(signInByCode(kOrdinaryMobile));
        // Starts this token's records afresh, so that the total at the end counts this test's
        // requests alone.
        commontest::reset(session());
        QVERIFY(!auth()->isAdmin());
        QVERIFY(!PrefUtils::getIsAdmin());
        SettingScreen *settings = openSettings();
        QVERIFY(settings != nullptr);
        QVERIFY(!settings->rowKeys().contains(QStringLiteral("serverHealth")));
        QVERIFY(settings->findChild<QWidget *>(QStringLiteral("SettingsRow:serverHealth")) ==
                nullptr);
        // An ordinary row is present, so the health row is missing by choice and not because the
        // list was still empty.
        QVERIFY(settings->rowKeys().contains(QStringLiteral("FeedBack")));

        // -1 stands for no reply yet, as no HTTP status is negative. The request goes straight to
        // the route, past the provider, so the 403 shows that the server itself refuses the token
        // and does not rely on the hidden row.
        auto status = std::make_shared<int>(-1);
        Api::request(QStringLiteral("health as an ordinary user"), HttpMethod::get,
                     ApiHandler([status](const ApiReply &reply) { *status = reply.httpStatus; }),
                     {}, QStringLiteral("server/health"));
        QVERIFY(QTest::qWaitFor([status] { return *status != -1; }, 3000));
        QCOMPARE(*status, 403);
        commontest::Done done;
        provider()->getserverhealth(nullptr, done.completion());
        QVERIFY(done.wait());
        QVERIFY(!provider()->serverHealth().has_value());
        // One request made directly and one through the provider. The second shows that the
        // provider did ask and kept nothing from the refusal.
        QCOMPARE(int(requests()), 2);
        closeAll();
    }
    void cleanupTestCase() { m_app.reset(); }

    // With no reply ever kept (here refused, with a body that reads like an answer) the
    // overview reports no data, not full health.
    void noReplyShowsNoData() {
        // The body is a full set of figures, so only the 403 can keep them off the page.
        QVERIFY(scriptHealth(QStringLiteral("common/server_health_full.json"), 403));
        // A check of the precondition: a reply kept by an earlier test would fill the overview and
        // hide what is tested here.
        QVERIFY(!provider()->serverHealth().has_value());
        ServerHealth *screen = openFromSettings();
        QVERIFY(screen != nullptr);
        // The countdown starts again after a refused reply too, which makes it a sign that the
        // first load is over.
        QVERIFY(QTest::qWaitFor([screen] { return screen->counting(); }, 3000));
        QWidget *overview = page(screen, QStringLiteral("Overview"));
        QCOMPARE(textOf(overview, "HealthKpiValue:health"), QStringLiteral("—"));
        QCOMPARE(textOf(overview, "HealthKpiSub:health"), QStringLiteral("NO DATA"));
        QCOMPARE(colourOf(overview, "HealthKpiValue:health"), textSecondary);
        // Missing values are not all shown alike: the processor load falls back to zero, while the
        // score and the temperature show a dash, as a zero there would read as a measurement.
        QCOMPARE(textOf(overview, "HealthKpiValue:cpu"), QStringLiteral("0.0%"));
        QCOMPARE(textOf(overview, "HealthKpiValue:cpuTemp"), QStringLiteral("—"));
        picture(screen, QStringLiteral("server-health-no-data"));
        closeAll();
    }

    // The score's number, its ring and the ring's text take the colour of the status.
    void healthScoreFollowsItsStatus_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QColor>("expected");
        QTest::newRow("good") << "GOOD" << accentGreen;
        QTest::newRow("fair") << "FAIR" << accentYellow;
        QTest::newRow("poor") << "POOR" << accentRed;
        QTest::newRow("healthy") << "HEALTHY" << accentGreen;
        QTest::newRow("lower case") << "poor" << accentRed;
    }
    void healthScoreFollowsItsStatus() {
        QFETCH(QString, status);
        QFETCH(QColor, expected);
        Json data = Json::object();
        // The score stays at 95 in every row, so the colour can only come from the status: 95 with
        // POOR has to be red. The last row shows that letter case does not matter.
        data["availability"] = {{"health_score", 95}, {"status", status.toStdString()}};
        // The page is built without a parent or a screen, so the unique_ptr is its only owner and
        // deletes it with its labels and ring.
        const std::unique_ptr<QWidget> overview(
            healthpages::buildOverviewPage(data, true, HealthPalette::current()));
        QCOMPARE(colourOf(overview.get(), "HealthKpiValue:health"), expected);
        QCOMPARE(colourOf(overview.get(), "HealthRingValue:Health"), expected);
        auto *ring = overview->findChild<RingPainter *>(QStringLiteral("HealthRing:Health"));
        QVERIFY(ring != nullptr);
        QCOMPARE(ring->color(), expected);
    }

    void overviewAndEveryTab() {
        QVERIFY(scriptHealth(QStringLiteral("common/server_health_full.json")));
        ServerHealth *screen = openFromSettings();
        QVERIFY(screen != nullptr);
        // The figures are waited for before settled(), which would pass at once if the request had
        // not started.
        QVERIFY(QTest::qWaitFor([] { return provider()->serverHealth().has_value(); }, 3000));
        QVERIFY(settled());
        QWidget *overview = page(screen, QStringLiteral("Overview"));
        QCOMPARE(textOf(overview, "HealthKpiValue:cpu"), QStringLiteral("12.5%"));
        QCOMPARE(textOf(overview, "HealthKpiSub:memory"), QStringLiteral("8.0 GB / 16.0 GB"));
        QCOMPARE(textOf(overview, "HealthKpiValue:health"), QStringLiteral("87"));
        QCOMPARE(textOf(overview, "HealthKpiSub:uptime"), QStringLiteral("Since 2026-01-05"));
        QCOMPARE(textOf(overview, "HealthKpiValue:cpuTemp"), QStringLiteral("55.1°C"));
        // 55.1 lies just above the green range, which ends at 55.0, so this value shows that the
        // colour is chosen from the fraction and not from 55.
        QCOMPARE(colourOf(overview, "HealthKpiValue:cpuTemp"), accentOrange);
        QCOMPARE(textOf(overview, "HealthRow:Disk I/O/Read Ops"), QStringLiteral("1,234,567"));
        QCOMPARE(textOf(overview, "HealthRow:Swap/Usage"), QStringLiteral("5%"));
        QCOMPARE(textOf(overview, "HealthRow:BATTERY / USERS/Battery"), QStringLiteral("—"));
        picture(screen, QStringLiteral("server-health-overview"));

        // The order is part of the test: the position in this list must equal selectedTab(), from
        // 0 for Overview to 7 for Processes. The same words complete the object names of the tabs
        // and pages.
        const QStringList tabs{"Overview", "CPU",     "Memory",   "Storage",
                               "Network",  "Thermal", "Services", "Processes"};
        for (int i = 0; i < tabs.size(); ++i) {
            QWidget *tab = screen->findChild<QWidget *>(QStringLiteral("HealthTab:") + tabs[i]);
            QVERIFY(tab != nullptr);
            QTest::mouseClick(tab, Qt::LeftButton);
            QCOMPARE(screen->selectedTab(), i);
            // The screen itself is not shown here, so isVisible() would be false for every page.
            // isVisibleTo() asks whether the page would appear if the screen did.
            QVERIFY2(page(screen, tabs[i])->isVisibleTo(screen), qPrintable(tabs[i]));
            picture(screen, QStringLiteral("server-health-") + tabs[i].toLower());
        }
        closeAll();
    }

    // The detail pages' cells and colours from the fixture's edge values.
    void detailPages() {
        QVERIFY(scriptHealth(QStringLiteral("common/server_health_full.json")));
        ServerHealth *screen = openFromSettings();
        QVERIFY(screen != nullptr);
        QVERIFY(QTest::qWaitFor([] { return provider()->serverHealth().has_value(); }, 3000));
        QVERIFY(settled());

        QWidget *cpu = page(screen, QStringLiteral("CPU"));
        // The text drops the fraction but the colour keeps it. C0 and C1 both read 60%, yet C1 is
        // yellow: a load of 60.5 is cut to 60 for the label and is still above the green limit of
        // 60. In the same way 80.5 reads 80% and is red.
        QCOMPARE(labelTexts(cpu, "HealthTileValue"), (QStringList{"60%", "60%", "80%"}));
        QCOMPARE(labelTexts(cpu, "HealthTileCaption"), (QStringList{"C0", "C1", "C2"}));
        const QList<QLabel *> loads = cpu->findChildren<QLabel *>("HealthTileValue");
        QCOMPARE(loads[0]->palette().color(QPalette::WindowText), accentGreen);
        QCOMPARE(loads[1]->palette().color(QPalette::WindowText), accentYellow);
        QCOMPARE(loads[2]->palette().color(QPalette::WindowText), accentRed);
        QCOMPARE(textOf(cpu, "HealthRow:LOAD DETAILS/Idle"), QStringLiteral("87.0%"));

        QWidget *memory = page(screen, QStringLiteral("Memory"));
        QCOMPARE(textOf(memory, "HealthRow:RAM Usage/Total"), QStringLiteral("16.0 GB"));
        QCOMPARE(textOf(memory, "HealthRingValue:Memory Used"), QStringLiteral("50.0%"));

        QWidget *storage = page(screen, QStringLiteral("Storage"));
        // Disks differ from the core loads: the colour follows the whole percentage. 80.9 of 100
        // GB is cut to 80 and stays yellow, although 80.9 itself would be past the limit of 80; 81
        // is the first red value.
        QCOMPARE(labelTexts(storage, "HealthDiskText"),
                 (QStringList{"80% — 80.9 / 100 GB", "81% — 81 / 100 GB"}));
        const QList<QProgressBar *> bars = storage->findChildren<QProgressBar *>("HealthDiskBar");
        // The colour is read from a property of the bar, not from its palette as with the labels.
        QCOMPARE(bars[0]->property("barColour").value<QColor>(), accentYellow);
        QCOMPARE(bars[1]->property("barColour").value<QColor>(), accentRed);

        QWidget *network = page(screen, QStringLiteral("Network"));
        QCOMPARE(labelTexts(network, "HealthInterfaceState"), (QStringList{"UP", "DOWN"}));

        QWidget *thermal = page(screen, QStringLiteral("Thermal"));
        QCOMPARE(labelTexts(thermal, "HealthTileCaption"),
                 (QStringList{"Core 0", "Core 1", "Core 2"}));
        const QList<QLabel *> temps = thermal->findChildren<QLabel *>("HealthTileValue");
        QCOMPARE(temps[0]->palette().color(QPalette::WindowText), accentGreen);
        QCOMPARE(temps[1]->palette().color(QPalette::WindowText), accentOrange);
        QCOMPARE(temps[2]->palette().color(QPalette::WindowText), accentRed);

        QWidget *services = page(screen, QStringLiteral("Services"));
        QCOMPARE(textOf(services, "HealthKpiValue:containers"), QStringLiteral("3"));
        QCOMPARE(textOf(services, "HealthKpiValue:containersRunning"), QStringLiteral("1"));
        QCOMPARE(textOf(services, "HealthKpiValue:containersStopped"), QStringLiteral("2"));

        QWidget *processes = page(screen, QStringLiteral("Processes"));
        const QList<QWidget *> rows = processes->findChildren<QWidget *>("HealthTableRow");
        QCOMPARE(rows.size(), 3);
        // Cells have no names of their own and are reached by position, so index 3 is the
        // processor column only as long as the page adds its columns in this order.
        auto cells = [](QWidget *row) { return row->findChildren<QLabel *>("HealthCell"); };
        QCOMPARE(cells(rows[0])[3]->text(), QStringLiteral("35%"));
        QCOMPARE(cells(rows[0])[3]->palette().color(QPalette::WindowText), accentYellow);
        QCOMPARE(cells(rows[1])[3]->text(), QStringLiteral("12.5%"));
        // A low share has no colour of its own and takes the palette's ordinary text colour.
        QCOMPARE(cells(rows[1])[3]->palette().color(QPalette::WindowText),
                 HealthPalette::current().textPrimary);
        // An empty and a null QString compare as equal, so this accepts either, but not a dash or
        // any other placeholder.
        QCOMPARE(cells(rows[2])[0]->text(), QString());
        closeAll();
    }

    // 60 down to 1, the request on the next tick, 60 again after the reply; hidden while
    // loading; closing stops the requests.
    void countdown() {
        QVERIFY(scriptHealth(QStringLiteral("common/server_health_full.json")));
        ServerHealth *screen = openFromSettings();
        QVERIFY(screen != nullptr);
        QVERIFY(QTest::qWaitFor([screen] { return screen->counting(); }, 3000));
        auto *seconds = screen->findChild<QLabel *>("HealthSecondsLeft");
        QCOMPARE(seconds->text(), QStringLiteral("60"));
        QVERIFY(!seconds->isHidden());
        const std::size_t before = requests();
        // 59 ticks take the label from 60 to 1 without a request; the sixtieth, below, asks the
        // server instead of showing 0.
        for (int i = 0; i < 59; ++i) {
            screen->tick();
        }
        QCOMPARE(seconds->text(), QStringLiteral("1"));
        QCOMPARE(requests(), before);
        screen->tick();
        QVERIFY(seconds->isHidden());
        // The tick only starts the request, so its arrival at the server is waited for. The exact
        // count also fails if one tick asks twice.
        QVERIFY(QTest::qWaitFor([&] { return requests() == before + 1; }, 3000));
        QVERIFY(QTest::qWaitFor([screen] { return screen->counting(); }, 3000));
        QCOMPARE(seconds->text(), QStringLiteral("60"));
        QVERIFY(!seconds->isHidden());
        // Taken while the countdown is running and no load is open, so any later increase would
        // come from the closed dashboard.
        const std::size_t after = requests();
        closeAll();
        QTest::qWait(200);  // nothing more is to be asked: a bounded look
        QCOMPARE(requests(), after);
    }

    // A failed refresh keeps the last figures: an error, an empty body, a refusal whose
    // body is an "OK" reply of other figures, and a server that has stopped.
    void aFailedRefreshKeepsTheLastFigures() {
        // Good for one reply only, so that the failures scripted below answer the refreshes that
        // follow.
        QVERIFY(scriptHealth(QStringLiteral("common/server_health_full.json"), 200,
                             QStringLiteral("json"), 1));
        ServerHealth *screen = openFromSettings();
        QVERIFY(screen != nullptr);
        QVERIFY(QTest::qWaitFor([screen] { return screen->counting(); }, 3000));
        const auto overviewCpu = [screen] {
            return textOf(page(screen, QStringLiteral("Overview")), "HealthKpiValue:cpu");
        };
        QCOMPARE(overviewCpu(), QStringLiteral("12.5%"));
        const struct {
            const char *fixture;
            int status;
            const char *kind;
        } failures[] = {{"common/server_health_full.json", 503, "json"},
                        {"common/server_health_full.json", 200, "empty"},
                        {"common/server_health.json", 403, "json"}};
        for (const auto &failure : failures) {
            QVERIFY(scriptHealth(QString::fromLatin1(failure.fixture), failure.status,
                                 QString::fromLatin1(failure.kind), 1));
            // Counted anew in each round. Waiting for the request before settled() makes sure that
            // the load being waited for is this one and not the idle state before it.
            const std::size_t before = requests();
            screen->refresh();
            QVERIFY(QTest::qWaitFor([&] { return requests() == before + 1; }, 3000));
            QVERIFY(settled());
            // The message names the kind of reply, since the line number is the same for all three
            // rounds.
            QVERIFY2(overviewCpu() == QStringLiteral("12.5%"), failure.kind);
        }
        Urls::setOrigin(stoppedOrigin());
        screen->refresh();
        // The result is kept and checked only after the origin has been put back. A failing
        // QVERIFY returns from the test at once and would leave the later tests, whose init()
        // signs in at the server, pointing at a stopped one.
        const bool stoppedSettled = settled();
        Urls::setOrigin({});
        QVERIFY(stoppedSettled);
        QCOMPARE(overviewCpu(), QStringLiteral("12.5%"));
        // The countdown runs again even after a connection that failed, so the dashboard goes on
        // asking.
        QVERIFY(QTest::qWaitFor([screen] { return screen->counting(); }, 3000));
        closeAll();
    }

    // A wheel turned up at the top of a page refreshes, and so does F5; the countdown
    // starts again at 60 after each.
    void pullAndF5Refresh() {
        QVERIFY(scriptHealth(QStringLiteral("common/server_health_full.json")));
        ServerHealth *screen = openFromSettings();
        QVERIFY(screen != nullptr);
        QVERIFY(QTest::qWaitFor([screen] { return screen->counting(); }, 3000));
        // Moves the label to 55 first, so that 60 further down proves a restart and is not just
        // the starting value.
        for (int i = 0; i < 5; ++i) {
            screen->tick();
        }
        auto *seconds = screen->findChild<QLabel *>("HealthSecondsLeft");
        QCOMPARE(seconds->text(), QStringLiteral("55"));

        const std::size_t before = requests();
        auto *area = qobject_cast<QScrollArea *>(page(screen, QStringLiteral("Overview")));
        QVERIFY(area != nullptr);
        // The pull counts only at the top of the page; further down the same wheel turn would be
        // ordinary scrolling.
        QCOMPARE(area->verticalScrollBar()->value(), 0);
        const QPointF at(40, 40);
        // 120 is one notch of a common mouse wheel, and a positive value turns it up, away from
        // the user.
        QWheelEvent pull(at, area->viewport()->mapToGlobal(at), QPoint(), QPoint(0, 120),
                         Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        // The event goes directly to the viewport, where a scroll area receives its wheel events,
        // so the screen need not be shown.
        QApplication::sendEvent(area->viewport(), &pull);
        QVERIFY(QTest::qWaitFor([&] { return requests() == before + 1; }, 3000));
        QVERIFY(QTest::qWaitFor([&] { return seconds->text() == QStringLiteral("60"); }, 3000));

        // One tick to 59 before F5; otherwise the last wait would be satisfied by the 60 left from
        // the pull, before the second reply.
        screen->tick();
        QCOMPARE(seconds->text(), QStringLiteral("59"));
        QTest::keyClick(screen, Qt::Key_F5);
        QVERIFY(QTest::qWaitFor([&] { return requests() == before + 2; }, 3000));
        QVERIFY(QTest::qWaitFor([&] { return seconds->text() == QStringLiteral("60"); }, 3000));
        closeAll();
    }

    // On a narrow window the eight tabs scroll sideways, and the last is reached and opened.
    void narrowTabBarScrolls() {
        QVERIFY(scriptHealth(QStringLiteral("common/server_health_full.json")));
        ServerHealth *screen = openFromSettings();
        QVERIFY(screen != nullptr);
        QVERIFY(settled());
        screen->resize(1100, 820);
        screen->show();
        // Scroll ranges follow the real layout, so this test shows the screen, unlike the others,
        // and waits for it to be exposed.
        QVERIFY(QTest::qWaitForWindowExposed(screen));
        auto *strip = screen->findChild<QScrollArea *>(QStringLiteral("HealthTabStrip"));
        QVERIFY(strip != nullptr);
        // At 1100 pixels all eight tabs fit and there is nothing to scroll, which makes the range
        // found at 380 pixels the effect of the width.
        QCOMPARE(strip->horizontalScrollBar()->maximum(), 0);

        screen->resize(380, 720);
        // The new range appears only after the resize has passed through the event loop.
        QVERIFY(
            QTest::qWaitFor([strip] { return strip->horizontalScrollBar()->maximum() > 0; }, 2000));
        QWidget *last = screen->findChild<QWidget *>(QStringLiteral("HealthTab:Processes"));
        QVERIFY(last != nullptr);
        // The centre of the last tab is mapped into the viewport's coordinates; outside that
        // rectangle, the tab cannot be clicked without scrolling.
        QVERIFY(!strip->viewport()->rect().contains(
            last->mapTo(strip->viewport(), last->rect().center())));
        // Every tab keeps its full width: none is squeezed below its label.
        QVERIFY(last->width() >= last->minimumSizeHint().width());
        picture(screen, QStringLiteral("server-health-narrow"), {380, 720});

        // A negative vertical turn has to move the strip sideways. Ten notches are meant to be
        // more than enough: the scroll bar stops at its maximum, which is checked next, so the
        // exact step does not matter.
        for (int i = 0; i < 10; ++i) {
            QWheelEvent turn(QPointF(20, 10), strip->viewport()->mapToGlobal(QPoint(20, 10)),
                             QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                             Qt::NoScrollPhase, false);
            QApplication::sendEvent(strip->viewport(), &turn);
        }
        QCOMPARE(strip->horizontalScrollBar()->value(), strip->horizontalScrollBar()->maximum());
        QVERIFY(strip->viewport()->rect().contains(
            last->mapTo(strip->viewport(), last->rect().center())));
        QTest::mouseClick(last, Qt::LeftButton);
        // Tabs are counted from 0, so the eighth is 7.
        QCOMPARE(screen->selectedTab(), 7);
        QVERIFY(page(screen, QStringLiteral("Processes"))->isVisibleTo(screen));
        picture(screen, QStringLiteral("server-health-narrow-processes"), {380, 720});
        // The screen was shown as a window by this test, so it is hidden before the panel is
        // emptied.
        screen->hide();
        closeAll();
    }
};

QTEST_MAIN(ServerHealthTest)
#include "test_server_health.moc"
