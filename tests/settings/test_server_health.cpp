#include <QLabel>
#include <QProgressBar>
#include <QTest>

#include "components/ActionTileWithIcon.h"
#include "core/container/AppGlobals.h"
#include "core/container/ProviderContainer.h"
#include "core/preferences/PrefStore.h"
#include "notifications/NotificationService.h"
#include "settings/ServerHealth.h"
#include "settings/SettingScreen.h"
#include "settings/support/SettingsTestSupport.h"
#include "state/CommonProvider.h"
#include "ui/NavRoute.h"

using namespace settingstest;
using namespace serverhealth;

// The health dashboard as an administrator reaches it: from the settings tab's row,
// against the test server's figures.
class ServerHealthTest : public QObject {
    Q_OBJECT

    std::unique_ptr<SettingsWindow> m_app;
    QString m_token;

    static CommonProvider *provider() { return appContainer().read(commonProvider); }
    static bool scriptHealth(const QString &fixture, int status = 200,
                             const QString &kind = QStringLiteral("json"), int times = 0) {
        return commontest::script({}, QStringLiteral("server/health"), fixture, status, kind,
                                  times);
    }
    static std::size_t requests() {
        return commontest::seen({}, QStringLiteral("server/health")).size();
    }
    static QString textOf(QWidget *root, const QString &name) {
        auto *label = root->findChild<QLabel *>(name);
        return label != nullptr ? label->text() : QStringLiteral("<none %1>").arg(name);
    }
    static QColor colourOf(QWidget *root, const QString &name) {
        auto *label = root->findChild<QLabel *>(name);
        return label != nullptr ? label->palette().color(QPalette::WindowText) : QColor();
    }
    static QWidget *page(ServerHealth *screen, const QString &tab) {
        return screen->findChild<QWidget *>(QStringLiteral("HealthPage:") + tab);
    }
    static QStringList labelTexts(QWidget *root, const QString &name) {
        QStringList texts;
        for (auto *label : root->findChildren<QLabel *>(name)) {
            texts << label->text();
        }
        return texts;
    }

    // The panel page is not part of the test window: the screen is drawn on its own.
    static void picture(ServerHealth *screen, const QString &name) {
        screen->resize(1100, 820);
        screen->layout()->activate();
        QDir().mkpath(QStringLiteral(TANDIRO_SETTINGS_SHOTS));
        screen->grab().save(QStringLiteral(TANDIRO_SETTINGS_SHOTS "/") + name +
                            QStringLiteral(".png"));
    }

    // The settings tab from its notification, then a click on the health row.
    ServerHealth *openFromSettings() {
        bool done = false;
        NotificationService::handleNotificationTap(
            QStringLiteral("{\"type\":\"order\",\"sub_type\":\"settings\"}"), nullptr, nullptr,
            nullptr, [&done] { done = true; });
        QTest::qWait(80);
        auto *settings = qobject_cast<SettingScreen *>(m_app->navigator->topRoute()->content());
        if (settings == nullptr) {
            return nullptr;
        }
        QWidget *row = shown(settings, QStringLiteral("SettingsRow:serverHealth"));
        if (row == nullptr) {
            return nullptr;
        }
        click(row);
        QTest::qWait(80);
        return qobject_cast<ServerHealth *>(topPanelScreen());
    }
    void closeAll(ServerHealth *screen) {
        Q_UNUSED(screen);
        resetPanel();
    }
    static bool settled() {
        return QTest::qWaitFor([] { return !provider()->isHealthLoading(); }, 3000);
    }

private Q_SLOTS:
    void initTestCase() {
        ServerHealth::tickMs = 3600 * 1000;
        m_app = startApp();
    }
    void init() {
        commontest::reset({});
        m_token = signIn(QStringLiteral("health"));
        PrefStore::setBool(QStringLiteral("is_admin"), true);
        resetPanel();
    }
    void cleanupTestCase() {
        commontest::reset({});
        m_app.reset();
    }

    // Runs first: with no reply ever kept (here refused) the overview reports no data, not
    // full health.
    void noReplyShowsNoData() {
        QVERIFY(scriptHealth(QStringLiteral("common/server_health_full.json"), 403,
                             QStringLiteral("empty")));
        QVERIFY(!provider()->serverHealth().has_value());
        ServerHealth *screen = openFromSettings();
        QVERIFY(screen != nullptr);
        QVERIFY(QTest::qWaitFor([screen] { return screen->counting(); }, 3000));
        QWidget *overview = page(screen, QStringLiteral("Overview"));
        QCOMPARE(textOf(overview, "HealthKpiValue:health"), QStringLiteral("—"));
        QCOMPARE(textOf(overview, "HealthKpiSub:health"), QStringLiteral("NO DATA"));
        QCOMPARE(colourOf(overview, "HealthKpiValue:health"), textSecondary);
        QCOMPARE(textOf(overview, "HealthKpiValue:cpu"), QStringLiteral("0.0%"));
        QCOMPARE(textOf(overview, "HealthKpiValue:cpuTemp"), QStringLiteral("—"));
        picture(screen, QStringLiteral("server-health-no-data"));
        closeAll(screen);
    }

    void overviewAndEveryTab() {
        QVERIFY(scriptHealth(QStringLiteral("common/server_health_full.json")));
        ServerHealth *screen = openFromSettings();
        QVERIFY(screen != nullptr);
        QVERIFY(QTest::qWaitFor([] { return provider()->serverHealth().has_value(); }, 3000));
        QVERIFY(settled());
        QWidget *overview = page(screen, QStringLiteral("Overview"));
        QCOMPARE(textOf(overview, "HealthKpiValue:cpu"), QStringLiteral("12.5%"));
        QCOMPARE(textOf(overview, "HealthKpiSub:memory"), QStringLiteral("8.0 GB / 16.0 GB"));
        QCOMPARE(textOf(overview, "HealthKpiValue:health"), QStringLiteral("87"));
        QCOMPARE(textOf(overview, "HealthKpiSub:uptime"), QStringLiteral("Since 2026-01-05"));
        QCOMPARE(textOf(overview, "HealthKpiValue:cpuTemp"), QStringLiteral("55.1°C"));
        QCOMPARE(colourOf(overview, "HealthKpiValue:cpuTemp"), accentOrange);
        QCOMPARE(textOf(overview, "HealthRow:Disk I/O/Read Ops"), QStringLiteral("1,234,567"));
        QCOMPARE(textOf(overview, "HealthRow:Swap/Usage"), QStringLiteral("5%"));
        QCOMPARE(textOf(overview, "HealthRow:BATTERY / USERS/Battery"), QStringLiteral("—"));
        picture(screen, QStringLiteral("server-health-overview"));

        const QStringList tabs{"Overview", "CPU",     "Memory",   "Storage",
                               "Network",  "Thermal", "Services", "Processes"};
        for (int i = 0; i < tabs.size(); ++i) {
            QWidget *tab = screen->findChild<QWidget *>(QStringLiteral("HealthTab:") + tabs[i]);
            QVERIFY(tab != nullptr);
            QTest::mouseClick(tab, Qt::LeftButton);
            QCOMPARE(screen->selectedTab(), i);
            QVERIFY2(page(screen, tabs[i])->isVisibleTo(screen), qPrintable(tabs[i]));
            picture(screen, QStringLiteral("server-health-") + tabs[i].toLower());
        }
        closeAll(screen);
    }

    // The detail pages' cells and colours from the fixture's edge values.
    void detailPages() {
        QVERIFY(scriptHealth(QStringLiteral("common/server_health_full.json")));
        ServerHealth *screen = openFromSettings();
        QVERIFY(screen != nullptr);
        QVERIFY(QTest::qWaitFor([] { return provider()->serverHealth().has_value(); }, 3000));
        QVERIFY(settled());

        QWidget *cpu = page(screen, QStringLiteral("CPU"));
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
        QCOMPARE(labelTexts(storage, "HealthDiskText"),
                 (QStringList{"80% — 80.9 / 100 GB", "81% — 81 / 100 GB"}));
        const QList<QProgressBar *> bars = storage->findChildren<QProgressBar *>("HealthDiskBar");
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
        auto cells = [](QWidget *row) { return row->findChildren<QLabel *>("HealthCell"); };
        QCOMPARE(cells(rows[0])[3]->text(), QStringLiteral("35%"));
        QCOMPARE(cells(rows[0])[3]->palette().color(QPalette::WindowText), accentYellow);
        QCOMPARE(cells(rows[1])[3]->text(), QStringLiteral("12.5%"));
        QCOMPARE(cells(rows[1])[3]->palette().color(QPalette::WindowText),
                 HealthPalette::current().textPrimary);
        QCOMPARE(cells(rows[2])[0]->text(), QString());
        closeAll(screen);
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
        for (int i = 0; i < 59; ++i) {
            screen->tick();
        }
        QCOMPARE(seconds->text(), QStringLiteral("1"));
        QCOMPARE(requests(), before);
        screen->tick();
        QVERIFY(seconds->isHidden());
        QVERIFY(QTest::qWaitFor([&] { return requests() == before + 1; }, 3000));
        QVERIFY(QTest::qWaitFor([screen] { return screen->counting(); }, 3000));
        QCOMPARE(seconds->text(), QStringLiteral("60"));
        QVERIFY(!seconds->isHidden());
        const std::size_t after = requests();
        closeAll(screen);
        QTest::qWait(200);
        QCOMPARE(requests(), after);
    }

    // A refused or empty refresh keeps the last figures.
    void aFailedRefreshKeepsTheLastFigures() {
        QVERIFY(scriptHealth(QStringLiteral("common/server_health_full.json"), 200,
                             QStringLiteral("json"), 1));
        ServerHealth *screen = openFromSettings();
        QVERIFY(screen != nullptr);
        QVERIFY(QTest::qWaitFor([screen] { return screen->counting(); }, 3000));
        for (const char *kind : {"json", "empty"}) {
            QVERIFY(scriptHealth(QStringLiteral("common/server_health_full.json"),
                                 QByteArray(kind) == "json" ? 503 : 200, QString::fromLatin1(kind),
                                 1));
            const std::size_t before = requests();
            screen->refresh();
            QVERIFY(QTest::qWaitFor([&] { return requests() == before + 1; }, 3000));
            QVERIFY(settled());
            QCOMPARE(textOf(page(screen, QStringLiteral("Overview")), "HealthKpiValue:cpu"),
                     QStringLiteral("12.5%"));
        }
        closeAll(screen);
    }
};

QTEST_MAIN(ServerHealthTest)
#include "test_server_health.moc"
