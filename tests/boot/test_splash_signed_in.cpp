#include <QSignalSpy>
#include <QTest>

#include "auth/AuthProvider.h"
#include "core/async/OneShotSignal.h"
#include "core/container/AppGlobals.h"
#include "core/container/ProviderContainer.h"
#include "core/preferences/PrefStore.h"
#include "core/preferences/PrefUtils.h"
#include "home/BottomBar.h"
#include "state/PermissionProvider.h"
#include "support/BootTestSupport.h"
#include "support/SplashHarness.h"

using nlohmann::ordered_json;

// A start with a stored sign-in and no cached rights: the splash connects the
// realtime client with the token, asks the server for this device's rights and opens
// the home shell.
class SplashSignedInTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        m_token = boottest::unique(QStringLiteral("boot"));
        m_device = boottest::unique(QStringLiteral("device"));
        PrefStore::init();
        PrefStore::clear();
        PrefUtils::setToken(m_token);
        PrefUtils::setdeviceId(m_device);
        PrefUtils::setusername(QStringLiteral("Asha"));
        PrefUtils::setMobile(QStringLiteral("9800000001"));
    }

    void opensTheHomeShellAfterAskingForTheRights() {
        QSignalSpy completions(&bootNavigationComplete(), &OneShotSignal::completed);
        bool signedIn = false;
        auto *home = qobject_cast<BottomBar *>(m_app.openSplash(&signedIn));
        QVERIFY(home != nullptr);
        QVERIFY(signedIn);
        QVERIFY(!home->isNewLogin());
        QVERIFY(bootNavigationComplete().isCompleted());
        QCOMPARE(completions.count(), 1);
        QCOMPARE(socketAuthToken, m_token);

        // The realtime client joined with the stored token.
        QVERIFY(QTest::qWaitFor([this] { return boottest::socketSeen(m_token)["connected"] == 1; },
                                5000));

        // The server was asked for this device's rights with the session's token (by the
        // splash, and by the home shell's start too when the splash's answer is not in yet).
        QVERIFY(QTest::qWaitFor(
            [this] { return boottest::permissionAsks(m_device)["asks"].size() >= 1; }, 5000));
        const ordered_json ask = boottest::permissionAsks(m_device)["asks"][0];
        QCOMPARE(QString::fromStdString(ask["authorization"]), QStringLiteral("Bearer ") + m_token);

        PermissionProvider *rights = appContainer().read(permissionProvider);
        QVERIFY(QTest::qWaitFor([rights] { return rights->rightsLoaded(); }, 5000));
        QCOMPARE(rights->deviceRights().size(), 2u);
        QCOMPARE(PrefUtils::get_permission().dump(), rights->deviceRights().dump());
        QVERIFY(QTest::qWaitFor([rights] { return !rights->moduleCatalogLoading(); }, 5000));
        QCOMPARE(rights->moduleCatalog().size(), 2);

        AuthProvider *auth = appContainer().read(authProvider);
        QCOMPARE(auth->userName(), QStringLiteral("Asha"));
        QCOMPARE(auth->mobile(), QStringLiteral("9800000001"));
    }

    void aSecondSplashCompletesBootNavigationOnlyOnce() {
        QSignalSpy completions(&bootNavigationComplete(), &OneShotSignal::completed);
        const std::size_t asked = boottest::permissionAsks(m_device)["asks"].size();
        bool signedIn = false;
        QVERIFY(qobject_cast<BottomBar *>(m_app.openSplash(&signedIn)) != nullptr);
        QVERIFY(signedIn);
        QCOMPARE(completions.count(), 0);
        QVERIFY(bootNavigationComplete().isCompleted());
        // The second splash asks for the rights again.
        QVERIFY(QTest::qWaitFor(
            [this, asked] { return boottest::permissionAsks(m_device)["asks"].size() > asked; },
            5000));
        // Still the one connection.
        QCOMPARE(boottest::socketSeen(m_token)["connections"].size(), 1u);
    }

private:
    SplashHarness m_app;
    QString m_token;
    QString m_device;
};

QTEST_MAIN(SplashSignedInTest)
#include "test_splash_signed_in.moc"
