/*
 * Drives a CommonProvider through loading, toggling and saving its permission switches against
 * scripted server replies. init() gives each test a fresh provider and screen recorder, and clears
 * the handler payloads that the shared test object keeps between tests. A test acts through load()
 * or update(), then checks the Outcome of the completion, the requests recorded under kScope, the
 * recorder's log and the payloads. Tests that toggle switches load them first, and a scripted
 * failure is set only after that load, so the first read still gets its normal reply.
 */
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "core/preferences/PrefStore.h"
#include "core/preferences/PrefUtils.h"
#include "shared/CommonTestSupport.h"
#include "state/CommonProvider.h"

using namespace commontest;

namespace {

// The same id twice: the provider is handed the number, while reset(), script() and seen() look
// requests up by the text. Change both together.
constexpr qint64 kBusiness = 601;
const QString kScope = QStringLiteral("601");
const QString kBulk = QStringLiteral("pos_settings/bulk");

}  // namespace

class CommonSwitchesTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<CommonProvider> m_provider;
    std::unique_ptr<ScreenRecorder> m_screens;
    std::vector<ordered_json> m_permissionUpdates;
    QObject m_screen;  // stands in for the settings page

    // True only when the completion came exactly once and with true, so a timeout, a refusal and a
    // doubled completion all fail the caller's QVERIFY. No context object is passed, so the
    // completion hangs on no screen.
    bool load() {
        Outcome<bool> loaded;
        m_provider->getpossetting(nullptr, loaded.completion());
        return loaded.wait() && loaded.calls == 1 && loaded.value == true;
    }

    // Passes m_screen as the context, which lets a test check whom the snack was shown to. A
    // timeout only warns here, since QVERIFY returns without a value and cannot stand in a
    // function that returns one; the checks are left to the caller.
    Outcome<bool> update() {
        Outcome<bool> result;
        m_provider->pos_settingsupdate(&m_screen, result.completion());
        if (!result.wait()) {
            qWarning("the switches update did not finish");
        }
        return result;
    }

private Q_SLOTS:
    // The store must be opened before the device id is written. "device-17" is also what the
    // permission update payload is expected to carry.
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        PrefStore::init(m_dir.filePath("preferences.json"));
        PrefUtils::setdeviceId(QStringLiteral("device-17"));
    }

    void init() {
        // Request counts such as "exactly one" hold only if nothing an earlier test sent is left
        // under this scope.
        reset(kScope);
        m_provider = std::make_unique<CommonProvider>();
        m_provider->setCurrentBusinessIdSource([] { return std::optional<qint64>(kBusiness); });
        m_permissionUpdates.clear();
        m_provider->setPermissionUpdateHandler(
            [this](const ordered_json &data) { m_permissionUpdates.push_back(data); });
        m_screens = std::make_unique<ScreenRecorder>();
        m_screens->attach(*m_provider);
    }

    void cleanup() {
        // Teardown runs against the order of init(): the recorder goes first, while the provider
        // it was attached to still exists.
        m_screens.reset();
        m_provider.reset();
    }

    void switchesLoadAndAnswerByIdAndDefault() {
        QVERIFY(m_provider->isPosSettingLoading());  // until the first load ends
        // With no switches loaded the answer is the fallback argument, and that argument is true
        // when left out.
        QVERIFY(!m_provider->isPermissionIdOn(9, false));
        QVERIFY(m_provider->isPermissionIdOn(9));

        QSignalSpy changes(m_provider.get(), &CommonProvider::changed);
        QVERIFY(load());
        QVERIFY(!m_provider->isPosSettingLoading());
        // The spy is made right before the load, so these two notifications both belong to it and
        // none to the setup.
        QCOMPARE(changes.count(), 2);
        QCOMPARE(m_provider->permissions().size(), 6);
        QVERIFY(m_provider->posSettingModel().has_value());

        const ordered_json requests = seen(kScope, QStringLiteral("pos_settings"));
        QCOMPARE(requests.size(), 1u);
        QCOMPARE(text(requests[0]["query"]["business_id"]), QStringLiteral("601"));

        // id, default, expected: status 1; null status with default 2; status 2 over
        // default 1; no status with default 1; the text "1" (not the number); null
        // status with default 1; no such switch.
        const struct {
            qint64 id;
            // For each id in the list this is the opposite of the expected answer, so a result
            // taken from the fallback would fail. Switch 3 gets true but must be off, by its own
            // default 2. Id 10 is not in the list and follows the fallback both ways.
            bool fallback;
            bool on;
        } cases[] = {{1, false, true}, {3, true, false}, {4, true, false},   {5, false, true},
                     {6, true, false}, {9, false, true}, {10, false, false}, {10, true, true}};
        for (const auto &c : cases) {
            QVERIFY2(m_provider->isPermissionIdOn(c.id, c.fallback) == c.on,
                     qPrintable(QStringLiteral("switch %1").arg(c.id)));
        }
    }

    // Two of the JSON failures come with status 200, so the body has to be judged as well as the
    // status.
    void aLoadThatFailsKeepsTheSwitches_data() {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("kind");
        QTest::newRow("refused") << "common/pos_settings_refused.json" << 200 << "json";
        QTest::newRow("unreadable") << "common/pos_settings_broken.json" << 200 << "json";
        QTest::newRow("signed out") << "common/refused.json" << 401 << "json";
        QTest::newRow("server error page") << "common/server_error.html" << 500 << "text";
        QTest::newRow("empty body") << "" << 200 << "empty";
    }

    void aLoadThatFailsKeepsTheSwitches() {
        QFETCH(QString, fixture);
        QFETCH(int, status);
        QFETCH(QString, kind);
        QVERIFY(load());
        QVERIFY(script(kScope, QStringLiteral("pos_settings"), fixture, status, kind));

        Outcome<bool> loaded;
        m_provider->getpossetting(nullptr, loaded.completion());
        QVERIFY(loaded.wait());
        QCOMPARE(loaded.calls, 1);
        QCOMPARE(loaded.value, false);
        QVERIFY(!m_provider->isPosSettingLoading());
        // The six switches of the first load survive the failed one, and the failure shows no
        // snack, unlike a failed update.
        QCOMPARE(m_provider->permissions().size(), 6);
        QVERIFY(m_screens->snacks().isEmpty());
    }

    void aToggledSwitchReachesTheServerWithAllOthers() {
        QVERIFY(load());
        // Switch 3 starts off and ends on. Switch 1 goes off and on again, ending where it began,
        // and must be sent all the same.
        m_provider->togglePermission(3, true);
        m_provider->togglePermission(1, false);
        m_provider->togglePermission(1, true);

        const Outcome<bool> result = update();
        QCOMPARE(result.calls, 1);
        QCOMPARE(result.value, true);

        // The body is compared as raw text, so key order and number types count. Switch 6, whose
        // stored status is the text "1", goes out as the number 2, matching the off answer of
        // isPermissionIdOn().
        const ordered_json requests = seen(kScope, kBulk);
        QCOMPARE(requests.size(), 1u);
        QCOMPARE(text(requests[0]["method"]), QStringLiteral("PUT"));
        // Every switch in list order, by its effective state; the business id a number.
        QCOMPARE(text(requests[0]["raw"]), QStringLiteral("{\"business_id\":601,\"permissions\":["
                                                          "{\"permission_id\":1,\"status\":1},"
                                                          "{\"permission_id\":3,\"status\":1},"
                                                          "{\"permission_id\":4,\"status\":2},"
                                                          "{\"permission_id\":5,\"status\":1},"
                                                          "{\"permission_id\":6,\"status\":2},"
                                                          "{\"permission_id\":9,\"status\":1}]}"));

        QCOMPARE(m_screens->log(), QStringList({"loading", "snack:Settings saved",
                                                "settings closed", "loading closed"}));
        // Entry 1 is the snack, right after "loading"; its context must be the object that
        // update() passed in.
        QCOMPARE(m_screens->shown()[1].context, &m_screen);
        QCOMPARE(m_permissionUpdates.size(), 1u);
        QCOMPARE(dump(m_permissionUpdates[0]), dump((ordered_json{{"device_id", "device-17"}})));
    }

    void togglingAnUnknownSwitchChangesNothing() {
        QVERIFY(load());
        const ordered_json before = m_provider->posSettingModel()->toJson();
        QSignalSpy changes(m_provider.get(), &CommonProvider::changed);
        // Id 42 is not in the list: no switch is added and no notification goes out. Switch 4
        // right after it shows that a known id does notify, once.
        m_provider->togglePermission(42, true);
        QCOMPARE(changes.count(), 0);
        m_provider->togglePermission(4, true);
        QCOMPARE(changes.count(), 1);
        QVERIFY(m_provider->isPermissionIdOn(4));
        QCOMPARE(dump(m_provider->permissions()[2].status), dump(ordered_json(1)));
        // The snapshot was taken before both toggles and shows switch 4 at 2, so the 1 found above
        // comes from the toggle.
        QCOMPARE(dump(before["data"][2]["status"]), dump(ordered_json(2)));
    }

    void updateOutcomes_data() {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QStringList>("log");
        // The three failure logs differ in the snack alone: the reply's own message, the fixed
        // text when a refusal or an empty body brings none, or nothing for 401 and 500. A 409 with
        // a JSON body counts as a refusal and shows its message.
        const QStringList refusedLog{"loading", "snack:Business not found", "loading closed"};
        const QStringList fallbackLog{"loading", "snack:Failed to update settings",
                                      "loading closed"};
        const QStringList silentLog{"loading", "loading closed"};
        QTest::newRow("accepted without message")
            << "common/pos_settings_bulk_plain.json" << 200 << "json" << true
            << QStringList{"loading", "snack:Success update settings", "settings closed",
                           "loading closed"};
        QTest::newRow("refused") << "common/pos_settings_refused.json" << 200 << "json" << false
                                 << refusedLog;
        QTest::newRow("refused without message")
            << "common/refused_silent.json" << 200 << "json" << false << fallbackLog;
        QTest::newRow("conflict") << "common/pos_settings_refused.json" << 409 << "json" << false
                                  << refusedLog;
        QTest::newRow("empty reply") << "" << 200 << "empty" << false << fallbackLog;
        QTest::newRow("signed out") << "common/refused.json" << 401 << "json" << false << silentLog;
        QTest::newRow("server error page")
            << "common/server_error.html" << 500 << "text" << false << silentLog;
    }

    void updateOutcomes() {
        QFETCH(QString, fixture);
        QFETCH(int, status);
        QFETCH(QString, kind);
        QFETCH(bool, ok);
        QFETCH(QStringList, log);
        QVERIFY(load());
        QVERIFY(script(kScope, kBulk, fixture, status, kind));
        const Outcome<bool> result = update();
        QCOMPARE(result.calls, 1);
        QCOMPARE(result.value, ok);
        QCOMPARE(m_screens->log(), log);
        // However the update ends, the loading display must be closed again; the permission
        // handler runs only after success.
        QCOMPARE(m_screens->loadingOpen(), 0);
        QCOMPARE(m_permissionUpdates.size(), ok ? 1u : 0u);
    }

    void withoutABusinessNothingIsSent() {
        // An empty source leaves the provider with no business id. The load then fails without a
        // snack, while the update still opens and closes the loading display and shows its fixed
        // failure text.
        m_provider->setCurrentBusinessIdSource({});
        Outcome<bool> loaded;
        m_provider->getpossetting(nullptr, loaded.completion());
        QCOMPARE(loaded.calls, 0);  // never inside the call
        QVERIFY(loaded.wait());
        QCOMPARE(loaded.value, false);
        QVERIFY(!m_provider->isPosSettingLoading());

        const Outcome<bool> result = update();
        QCOMPARE(result.value, false);
        QCOMPARE(m_screens->log(),
                 QStringList({"loading", "snack:Failed to update settings", "loading closed"}));
        QVERIFY(seen(kScope, kBulk).empty());
    }

    void aClosedScreenGetsNoCompletionButTheStateMoves() {
        auto screen = std::make_unique<QObject>();
        Outcome<bool> loaded;
        m_provider->getpossetting(screen.get(), loaded.completion());
        // Destroys the context while the request is still under way. The completion is dropped
        // with it, but the reply must still end the loading state and fill the six switches.
        screen.reset();
        QVERIFY(QTest::qWaitFor([this] { return !m_provider->isPosSettingLoading(); }, 5000));
        QTest::qWait(20);  // no completion is to come: a bounded look
        QCOMPARE(loaded.calls, 0);
        QCOMPARE(m_provider->permissions().size(), 6);
    }
};

// Runs without a GUI application, so no display is needed. The .moc include below is required
// because the Q_OBJECT class is defined in a .cpp.
QTEST_GUILESS_MAIN(CommonSwitchesTest)
#include "test_common_switches.moc"
