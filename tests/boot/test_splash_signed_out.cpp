#include <QElapsedTimer>
#include <QLabel>
#include <QTest>

#include "boot/Splashsreen.h"
#include "core/async/OneShotSignal.h"
#include "core/container/AppGlobals.h"
#include "core/container/ProviderContainer.h"
#include "core/preferences/PrefStore.h"
#include "core/preferences/PrefUtils.h"
#include "core/realtime/SocketIoClient.h"
#include "core/realtime/SocketManager.h"
#include "home/BottomBar.h"
#include "home/LoginScreen.h"
#include "link/ChatUserListProvider.h"
#include "support/SplashHarness.h"

// Starts where nobody is signed in. Both cases share one process, as the realtime
// connection is the process's own: no token first, then the empty token.
class SplashSignedOutTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        PrefStore::init();
        PrefStore::clear();
        PrefUtils::setUserId(QStringLiteral("u-17"));
        socketAuthToken = QStringLiteral("left over");
    }

    void showsTheBrandMark() {
        Splashsreen splash;
        QCOMPARE(Splashsreen::brandLetters().join(QString()), QStringLiteral("TANDIRO."));
        const auto letters = splash.findChildren<QLabel *>(QStringLiteral("brandLetter"));
        QCOMPARE(letters.size(), 8);
        QCOMPARE(letters.last()->text(), QStringLiteral("."));
        QVERIFY(letters.last()->graphicsEffect() != nullptr);  // the glow
        QCOMPARE(letters.first()->font().pixelSize(), 56);
        // One word: no letter stands apart from the one before it.
        splash.resize(800, 600);
        splash.show();
        QVERIFY(QTest::qWaitForWindowExposed(&splash));
        for (qsizetype i = 1; i < letters.size(); ++i) {
            QCOMPARE(letters.at(i)->geometry().left(), letters.at(i - 1)->geometry().right() + 1);
        }
        QCOMPARE(splash.findChild<QLabel *>(QStringLiteral("splashTagline"))->text(),
                 QStringLiteral("Connect, Communicate and Grow"));
    }

    void withoutATokenOpensSignInAfterTheWait() {
        QElapsedTimer clock;
        clock.start();
        bool signedIn = true;
        auto *login = qobject_cast<LoginScreen *>(m_app.openSplash(&signedIn));
        QVERIFY(login != nullptr);
        // Coarse timers may fire a few per cent early.
        QVERIFY(clock.elapsed() >= SplashHarness::kDelay.count() * 9 / 10);
        QVERIFY(!signedIn);
        QVERIFY(!login->flag());
        QCOMPARE(socketAuthToken, QString());
        // No socket set-up: the realtime link never read the user.
        QCOMPARE(appContainer().read(chatUserListProvider)->userId(), QString());
        QVERIFY(!bootNavigationComplete().isCompleted());
        // The splash stays beneath; back from sign-in ends the application instead.
        QCOMPARE(m_app.navigator->count(), 2);
        int exits = 0;
        BottomBar::exitApplication() = [&exits] { ++exits; };
        QVERIFY(!m_app.navigator->maybePop());
        BottomBar::exitApplication() = [] { QCoreApplication::exit(0); };
        QCOMPARE(exits, 1);
    }

    void theEmptyTokenStartsTheSocketButSignsNobodyIn() {
        PrefUtils::setToken(QString());
        bool signedIn = true;
        QVERIFY(qobject_cast<LoginScreen *>(m_app.openSplash(&signedIn)) != nullptr);
        QVERIFY(!signedIn);
        QCOMPARE(socketAuthToken, QString());
        ChatUserListProvider *chat = appContainer().read(chatUserListProvider);
        QCOMPARE(chat->userId(), QStringLiteral("u-17"));
        QVERIFY(SocketManager::instance().socket()->active());
        QVERIFY(QTest::qWaitFor([chat] { return chat->socketConnected(); }, 5000));
        QVERIFY(!bootNavigationComplete().isCompleted());
    }

private:
    SplashHarness m_app;
};

QTEST_MAIN(SplashSignedOutTest)
#include "test_splash_signed_out.moc"
