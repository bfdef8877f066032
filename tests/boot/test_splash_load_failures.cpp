#include <QTest>

#include <nlohmann/json.hpp>

#include "boot/StartupLoads.h"
#include "core/base/Notices.h"
#include "core/container/ProviderContainer.h"
#include "core/preferences/PrefStore.h"
#include "core/preferences/PrefUtils.h"
#include "core/realtime/SocketIoClient.h"
#include "core/realtime/SocketManager.h"
#include "home/BottomBar.h"
#include "state/PermissionProvider.h"
#include "support/BootTestSupport.h"
#include "support/SplashHarness.h"

using nlohmann::ordered_json;

// A signed-in start while the server answers the catalogue and the rights with an
// error: the home shell opens all the same, the user is told once, and both loads
// come in after the server is well again and the realtime connection joins.
class SplashLoadFailuresTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        m_token = boottest::unique(QStringLiteral("boot-fail"));
        m_device = boottest::unique(QStringLiteral("device"));
        PrefStore::init();
        PrefStore::clear();
        PrefUtils::setToken(m_token);
        PrefUtils::setdeviceId(m_device);
        setNoticePresenter([this](const Notice &notice) { m_notices << notice.text; });
        // An answer without a message: nothing of the server's reaches the screen.
        for (const char *route : {"permission", "catalogue"}) {
            QVERIFY(boottest::post(QStringLiteral("api/test/boot/script"),
                                   {{"token", m_token.toStdString()},
                                    {"route", route},
                                    {"status", 503},
                                    {"body", {{"status", false}, {"success", false}}}})
                        .value("status", false));
        }
    }

    void cleanupTestCase() {
        boottest::post(QStringLiteral("api/test/boot/reset"), {{"token", m_token.toStdString()}});
    }

    void failingLoadsAreToldOnceAndComeBackAtTheNextJoin() {
        // Joined before the start, so only the joins made below count: a first join that
        // came after the loads had failed would ask again at once, and the counts would
        // depend on which came first.
        SocketManager::instance().setAuthToken(m_token);
        SocketIoClient *socket = SocketManager::instance().socket();
        QVERIFY(QTest::qWaitFor([socket] { return socket->connected(); }, 5000));
        QVERIFY(qobject_cast<BottomBar *>(m_app.openSplash()) != nullptr);
        PermissionProvider *rights = appContainer().read(permissionProvider);
        // The home shell asks again at its own start (the catalogue joins the splash's
        // load when that is still running): count from when both have been answered.
        QVERIFY(QTest::qWaitFor([this] { return asks().first >= 1 && asks().second == 2; }, 5000));
        QVERIFY(QTest::qWaitFor([] { return !busy(); }, 5000));
        QTest::qWait(100);  // a late ask would show by now: a bounded look
        const auto [catalogue, rightsAsked] = asks();
        const auto after = [catalogue, rightsAsked](size_t joins) {
            return std::pair<size_t, size_t>(catalogue + joins, rightsAsked + joins);
        };
        QCOMPARE(m_notices, QStringList{StartupLoads::failureNotice()});
        QVERIFY(!rights->rightsLoaded());
        QVERIFY(rights->moduleCatalog().isEmpty());
        QVERIFY(QTest::qWaitFor([this] { return socketConnected() == 1; }, 5000));

        // Still failing at the next join: asked again, not told again.
        QVERIFY(dropSocket());
        QVERIFY(QTest::qWaitFor([this, &after] { return asks() == after(1); }, 5000));
        QVERIFY(QTest::qWaitFor([] { return !busy(); }, 5000));
        QTest::qWait(100);  // no second notice is to come: a bounded look
        QCOMPARE(m_notices.size(), 1);
        QVERIFY(StartupLoads::instance().catalogueDue());
        QVERIFY(StartupLoads::instance().rightsDue());

        // The server is well again; the next join brings both in.
        boottest::post(QStringLiteral("api/test/boot/reset"), {{"token", m_token.toStdString()}});
        QVERIFY(dropSocket());
        QVERIFY(QTest::qWaitFor([rights] { return rights->rightsLoaded(); }, 5000));
        QVERIFY(QTest::qWaitFor([rights] { return rights->moduleCatalog().size() == 2; }, 5000));
        QCOMPARE(rights->deviceRights().size(), 2u);
        QVERIFY(QTest::qWaitFor([] { return !busy(); }, 5000));
        QVERIFY(!StartupLoads::instance().catalogueDue());
        QVERIFY(!StartupLoads::instance().rightsDue());
        QCOMPARE(asks(), after(2));
        QCOMPARE(m_notices.size(), 1);

        // Nothing is due any more: a later join loads nothing.
        QVERIFY(dropSocket());
        QVERIFY(QTest::qWaitFor([this] { return socketConnected() == 1; }, 5000));
        QTest::qWait(200);  // nothing is to be asked: a bounded look
        QCOMPARE(asks(), after(2));
    }

private:
    static bool busy() { return StartupLoads::instance().loading(); }
    // (catalogue asks, rights asks) the server saw for this start.
    std::pair<size_t, size_t> asks() const {
        return {boottest::catalogueAsks(m_token)["asks"].size(),
                boottest::permissionAsks(m_device)["asks"].size()};
    }
    int socketConnected() const { return boottest::socketSeen(m_token).value("connected", -1); }
    // Closes the joined connection under the client, which comes back by itself.
    bool dropSocket() const {
        if (!QTest::qWaitFor([this] { return socketConnected() == 1; }, 5000)) {
            return false;
        }
        const ordered_json dropped =
            boottest::post(QStringLiteral("api/test/socket/drop"),
                           {{"token", m_token.toStdString()}, {"mode", "transport"}});
        return dropped.value("dropped", 0) == 1;
    }

    SplashHarness m_app;
    QString m_token;
    QString m_device;
    QStringList m_notices;
};

QTEST_MAIN(SplashLoadFailuresTest)
#include "test_splash_load_failures.moc"
