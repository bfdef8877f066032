/*
 * Drives sign-in by QR code from end to end against a test server, with the desktop in the test's
 * own window and a second socket client playing the phone. The slots depend on their order: one
 * test leaves a QR screen with a live code on top, the width test resizes that same screen, and
 * the phone test then reads its picture and signs in. What reached the server is checked by asking
 * it which events it saw under a token, and tokens carry a fresh UUID so that earlier runs cannot
 * add to the counts. The countdown moves only on a manual clock, while network traffic is awaited
 * in real time.
 */
#include <QDir>
#include <QFile>
#include <QTest>
#include <QUuid>
#include <QVBoxLayout>

#include "core/base/AppPaths.h"
#include "core/container/ProviderContainer.h"
#include "core/preferences/PrefStore.h"
#include "core/preferences/PrefUtils.h"
#include "core/realtime/SocketIoClient.h"
#include "core/realtime/SocketIoOptions.h"
#include "core/realtime/SocketManager.h"
#include "core/theme/AppFonts.h"
#include "home/BottomBar.h"
#include "home/HomeRoutes.h"
#include "home/LoginScreen.h"
#include "home/QrImageStable.h"
#include "home/QrScreen.h"
#include "home/QrTimerText.h"
#include "home/SessionReset.h"
#include "home/scanner/CodeDecoder.h"
#include "link/ChatUserListProvider.h"
#include "shared/CommonTestSupport.h"
#include "shared/ManualTimers.h"
#include "shared/WidgetWaits.h"
#include "storage/LocalDbProvider.h"
#include "ui/AppRoutes.h"
#include "ui/NavRoute.h"
#include "ui/Navigator.h"
#include "ui/NavigatorKey.h"
#include "ui/PlaceholderPage.h"
#include "ui/ScreenRegistry.h"

using nlohmann::ordered_json;
using namespace std::chrono_literals;

namespace {

// Gives for example "qr-desk-" followed by a UUID without braces. The server is asked about events
// by token, so a fresh token starts its counts from nothing.
QString qrTestToken(const QString &prefix) {
    return prefix + QLatin1Char('-') + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// Callers read the answer as an object that maps an event name to the array of payloads received
// for it.
ordered_json qrLinkSeen(const QString &token) {
    return commontest::call(HttpMethod::get, QStringLiteral("test/link/seen"),
                            {{"token", token.toStdString()}});
}

// The -1 covers both an unusable answer and an event that is not listed, so a wait for a given
// count keeps polling. The contains() test must come first, because reading a missing key of a
// const JSON object is undefined.
int qrSeenCount(const QString &token, const char *event) {
    const ordered_json seen = qrLinkSeen(token);
    return seen.is_object() && seen.contains(event) ? int(seen[event].size()) : -1;
}

// An unreadable fixture gives an empty array without any message, so a wrong TANDIRO_FIXTURES
// shows up only in the tests that compare pictures.
QByteArray qrFixtureBytes() {
    QFile file(qEnvironmentVariable("TANDIRO_FIXTURES") +
               QStringLiteral("/scanner/device_link_qr.png"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void qrClick(QWidget *widget) {
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

}  // namespace

// One window, one navigator and one phone connection serve the whole run. There is no per-test
// init, so a test starts from what the one before left, unless it calls signedOut() first.
class QrScreenTest : public QObject {
    Q_OBJECT

private:
    QWidget m_window;
    // Created in initTestCase as a child of m_window, which owns and deletes it.
    Navigator *m_navigator = nullptr;
    // The link gets a pointer to this clock, so cleanupTestCase has to take it back before this
    // object goes away.
    ManualTimers m_timers;
    LocalDbProvider m_contacts;
    std::unique_ptr<SocketIoClient> m_phone;

    ChatUserListProvider *link() { return appContainer().read(chatUserListProvider); }
    // The application's shared client, which is the side under test. m_phone is a separate
    // connection with its own token.
    SocketIoClient *desktop() { return SocketManager::instance().socket(); }

    template <class T>
    T *top() {
        // The result is null both for an empty stack and for a page of another type, so one helper
        // serves waits for a page to come and waits for it to go. Fetch the page again after a
        // navigation instead of keeping the pointer.
        NavRoute *route = m_navigator->topRoute();
        return route != nullptr ? qobject_cast<T *>(route->content()) : nullptr;
    }

    // A signed-out desktop whose connection the test can tell apart from others.
    QString signedOut() {
        resetSession();
        PrefUtils::clearPrefs();
        // The predicate accepts no route, so no named page stops the popping early.
        m_navigator->popUntil([](const QString &) { return false; });
        const QString token = qrTestToken(QStringLiteral("qr-desk"));
        // The token goes to the socket manager only and not into the preferences. Tests can
        // therefore still expect getToken() to be empty until a sign-in succeeds.
        SocketManager::instance().setAuthToken(token);
        return token;
    }

    QrScreen *waitForCode() {
        // Waits for the page first and then for the code, which arrives from the server later. A
        // timeout is reported as null because QVERIFY cannot be used in a function that returns a
        // value; the caller checks the pointer.
        if (!QTest::qWaitFor([this] { return top<QrScreen>() != nullptr; }, 5000) ||
            !QTest::qWaitFor([this] { return link()->qrImage().has_value(); }, 5000)) {
            return nullptr;
        }
        QrScreen *screen = top<QrScreen>();
        return widgetwaits::laidOut(screen) ? screen : nullptr;
    }

    // Call this only for a screen that has its countdown text, since the child found is
    // dereferenced at once.
    QString timerText(QrScreen *screen) { return screen->findChild<QrTimerText *>()->text(); }

    void shoot(const QString &name) {
        // A failed QVERIFY here records the failure but leaves only this helper, so the calling
        // test runs on.
        QVERIFY(widgetwaits::laidOut(&m_window));
        // The directory is a string literal set when the test is built, unlike the asset and
        // fixture paths, which come from the environment.
        const QString dir = QStringLiteral(TANDIRO_QR_SHOTS);
        QDir().mkpath(dir);
        QVERIFY(m_window.grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png")));
    }

private Q_SLOTS:
    // QtTest runs this once before the tests, and when a check in it fails none of them is run.
    void initTestCase() {
        SocketIoOptions fast;
        // Short back-offs of 50 to 200 ms let a dropped connection come back well within the 5 s
        // waits.
        fast.reconnectionDelay = 50;
        fast.reconnectionDelayMax = 200;
        fast.timeout = 3000;
        SocketManager::setOptions(fast);
        // The preferences are emptied before the services are installed, so a session kept from an
        // earlier run cannot sign this one in.
        PrefStore::init();
        PrefStore::clear();
        AppPaths::setAssetsDirectory(qEnvironmentVariable("TANDIRO_ASSETS"));
        AppFonts::loadFaces(qEnvironmentVariable("TANDIRO_BIN") +
                            QStringLiteral("/data/assets/fonts"));
        registerHomeScreens();
        installHomeServices();
        // A plain page is registered under the dashboard's key, so opening it here does not need
        // the real dashboard.
        ScreenRegistry::add<ScreenKey::NewInvoiceDashboard>(
            [](const ScreenKey::NewInvoiceDashboard &) {
                return new PlaceholderPage(QStringLiteral("NewInvoiceDashboard"));
            });
        // From here on the link's countdown moves only when a test calls advance().
        link()->setTimers(&m_timers);

        m_window.resize(1280, 720);
        auto *layout = new QVBoxLayout(&m_window);
        layout->setContentsMargins(0, 0, 0, 0);
        m_navigator = new Navigator(&m_window);
        m_navigator->setKey(navigatorKey);
        layout->addWidget(m_navigator);
        // This bottom page is part of every later count(): a value of 1 means that it stands
        // alone, and 2 means one page on top of it.
        m_navigator->pushPage(QStringLiteral("/"), [](QWidget *) {
            return new PlaceholderPage(QStringLiteral("Splashsreen"));
        });
        m_window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m_window));

        const std::string phone = qrTestToken(QStringLiteral("qr-phone")).toStdString();
        SocketIoOptions options = fast;
        // The callback is kept in the client's options and outlives this slot, so it captures the
        // token by value.
        options.auth = [phone] { return ordered_json{{"token", phone}}; };
        m_phone =
            std::make_unique<SocketIoClient>(qEnvironmentVariable("TANDIRO_TEST_SERVER"), options);
        m_phone->connect();
        QVERIFY(QTest::qWaitFor([this] { return m_phone->connected(); }, 5000));
    }

    void codePictureForms_data() {
        QTest::addColumn<QString>("code");
        // The enum travels as an int, which QtTest can store and print without registering a
        // metatype.
        QTest::addColumn<int>("shown");
        const QString bare = QString::fromLatin1(qrFixtureBytes().toBase64());
        QTest::newRow("bare base64") << bare << int(QrImageStable::Shown::picture);
        QTest::newRow("data URL") << QStringLiteral("data:image/png;base64,") + bare
                                  << int(QrImageStable::Shown::picture);
        // The prefix is right but the body holds '#' and spaces, which are outside the Base64
        // alphabet, so the text itself is rejected.
        QTest::newRow("not base64") << QStringLiteral("data:image/png;base64,#no code#")
                                    << int(QrImageStable::Shown::invalidText);
        // The text is valid Base64, but its bytes are no image. Decoding passes and loading the
        // picture fails, which is a different state from the row above.
        QTest::newRow("no picture")
            << QStringLiteral("aGVsbG8=") << int(QrImageStable::Shown::brokenPicture);
    }
    void codePictureForms() {
        QFETCH(QString, code);
        QFETCH(int, shown);
        QrImageStable picture(code, 180);
        QCOMPARE(int(picture.shown()), shown);
        // Only the two good rows have pixels to compare, and both must give the same image as the
        // fixture file, with or without the data URL prefix.
        if (shown == int(QrImageStable::Shown::picture)) {
            QCOMPARE(picture.picture(), QImage::fromData(qrFixtureBytes()));
        }
    }

    // A desktop signed in by code joins its room as not primary.
    void codeSignInJoinsAsNotPrimary() {
        const QString token = qrTestToken(QStringLiteral("qr-code"));
        // The identity is stored before the link starts. No type is stored here, in contrast to
        // the phone test, where getType() is true and the join is primary.
        PrefUtils::setToken(token);
        PrefUtils::setUserId(QStringLiteral("7"));
        PrefUtils::setdeviceId(QStringLiteral("code-device"));
        SocketManager::instance().setAuthToken(token);
        link()->initializeSocket(&m_contacts);
        QVERIFY(QTest::qWaitFor([&token] { return qrSeenCount(token, "joinself") == 1; }, 5000));
        // The default is the opposite of the expected value, so a join without the key fails
        // instead of passing unnoticed.
        QCOMPARE(qrLinkSeen(token)["joinself"][0].value("isPrimary", true), false);
    }

    // "loginqr" on the sign-in screen shows the server's code with its countdown; a code
    // that ran out is veiled until a refresh brings a new one.
    void loginQrShowsTheServersCode() {
        const QString desk = signedOut();
        AppRoutes::gotoLoginScreen(m_navigator);
        QVERIFY(QTest::qWaitFor([this] { return top<LoginScreen>() != nullptr; }, 5000));
        QVERIFY(widgetwaits::laidOut(top<LoginScreen>()));
        auto *button = top<LoginScreen>()->findChild<QWidget *>(QStringLiteral("LoginQrButton"));
        QVERIFY(button != nullptr);
        qrClick(button);
        QrScreen *screen = waitForCode();
        QVERIFY(screen != nullptr);
        QCOMPARE(int(screen->codePicture()->shown()), int(QrImageStable::Shown::picture));
        QCOMPARE(screen->codePicture()->picture(), QImage::fromData(qrFixtureBytes()));
        QCOMPARE(timerText(screen), QStringLiteral("60 sec left"));
        QCOMPARE(screen->headingText(), QStringLiteral("Scan QR on your primary device"));

        // Exactly one request may have gone out for the first code. The defaults below differ from
        // the expected values, for instance -1.0 against 0.0 for "lat", so a missing key fails.
        const ordered_json asked = qrLinkSeen(desk)["generate_qr"];
        QCOMPARE(asked.size(), 1u);
        QCOMPARE(asked[0]["deviceinfo"].value("os", std::string()), "Windows");
        QCOMPARE(asked[0].value("fcm", std::string()), "not_fcm");
        QCOMPARE(asked[0].value("device_type", std::string()), "2");
        QCOMPARE(asked[0].value("lat", -1.0), 0.0);

        // The countdown starts at 60, so 59 s leave "1 sec left" and one more second ends it.
        m_timers.advance(59s);
        QCOMPARE(timerText(screen), QStringLiteral("1 sec left"));
        // The refresh control exists from the start and is merely hidden, so it can be looked up
        // before the code runs out.
        auto *refresh = screen->findChild<QWidget *>(QStringLiteral("QrRefresh"));
        QVERIFY(!refresh->isVisible());
        m_timers.advance(1s);
        QCOMPARE(timerText(screen), QStringLiteral("Expired"));
        QCOMPARE(screen->headingText(), QStringLiteral("QR Expired — Refresh to Continue"));
        QVERIFY(refresh->isVisible());
        shoot(QStringLiteral("qr_expired_1280"));
        // A code that ran out signs nobody in.
        commontest::call(
            HttpMethod::post, QStringLiteral("test/socket/emit"),
            {{"token", desk.toStdString()},
             {"event", "login_success"},
             {"args", ordered_json::array({{{"user", {{{"id", "98"}, {"mobile_no", "9833300000"}}}},
                                            {"session_token", "stale-code"}}})}});
        QTest::qWait(300);  // nothing more is to happen: a bounded look
        // The pointers are compared, so a new QR screen put in place of the old one would fail as
        // well.
        QVERIFY(top<QrScreen>() == screen);
        QCOMPARE(PrefUtils::getToken(), std::nullopt);

        // Two quick refreshes ask twice; each code starts the countdown again.
        qrClick(refresh);
        // The second click does not wait for the first answer. The server must then have seen
        // three requests: the opening one and two refreshes.
        qrClick(refresh);
        QVERIFY(QTest::qWaitFor([&desk] { return qrSeenCount(desk, "generate_qr") == 3; }, 5000));
        // The control hides again only once a new code has arrived, so this waits for the answer
        // and not just for the request.
        QVERIFY(QTest::qWaitFor(
            [screen] {
                return !screen->findChild<QWidget *>(QStringLiteral("QrRefresh"))->isVisible();
            },
            5000));
        // The manual clock has stood still since the refresh, so the full 60 s are exact however
        // long the network took. The screen stays open for the next two tests.
        QCOMPARE(timerText(screen), QStringLiteral("60 sec left"));
    }

    void layoutByWidth_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("side");
        QTest::addColumn<bool>("sideBySide");
        // Only the widest window puts the parts side by side, and the code's edge shrinks with the
        // width: 260, 220, then 180.
        QTest::newRow("950") << 950 << 260 << true;
        QTest::newRow("700") << 700 << 220 << false;
        QTest::newRow("500") << 500 << 180 << false;
    }
    void layoutByWidth() {
        QFETCH(int, width);
        QFETCH(int, side);
        QFETCH(bool, sideBySide);
        // The screen comes from loginQrShowsTheServersCode, so this test cannot run alone.
        QrScreen *screen = top<QrScreen>();
        QVERIFY(screen != nullptr);
        QVERIFY(widgetwaits::resizedTo(&m_window, QSize(width, 720)));
        // Layout follows a resize through the event loop, so the first comparison polls; those
        // after it rely on the settled layout.
        QTRY_COMPARE(screen->side(), side);
        QCOMPARE(screen->sideBySide(), sideBySide);
        QCOMPARE(screen->codePicture()->width(), side);
        shoot(QStringLiteral("qr_%1").arg(width));
    }

    // The phone reads the shown code and has the server link it: the desktop stores the
    // session, marks itself as linked by QR and opens the shell, which joins as primary.
    void phoneScanSignsIn() {
        // The width test left the window at 500, so the wide layout is restored first.
        m_window.resize(1280, 720);
        QrScreen *screen = top<QrScreen>();
        QVERIFY(screen != nullptr);
        // Decoding the picture taken from the screen, not the fixture file, shows that the
        // displayed code can be read.
        const BarcodeCapture read = CodeDecoder::decode(screen->codePicture()->picture());
        QCOMPARE(read.barcodes.size(), 1);
        // A barcode without a value becomes an empty string, which the prefix check below then
        // turns down.
        const QString text = read.barcodes.first().rawValue.value_or(QString());
        QVERIFY(text.startsWith(QStringLiteral("pellumo://connect?qr=")));
        m_phone->emitEvent(QStringLiteral("verify_qr"),
                           ordered_json::array({{{"qrToken", text.section("qr=", 1).toStdString()},
                                                 {"user_id", "41"}}}));
        QVERIFY(QTest::qWaitFor([this] { return top<BottomBar>() != nullptr; }, 5000));
        // The count covers the bottom page and the shell, so neither the QR screen nor the sign-in
        // screen is left underneath.
        QCOMPARE(m_navigator->count(), 2);
        QCOMPARE(PrefUtils::getType(), std::optional<bool>(true));
        // The sign-in brought a new token, and what the link sends from now on is looked up under
        // it instead of the desk token.
        const QString session = PrefUtils::getToken().value_or(QString());
        QVERIFY(session.startsWith(QStringLiteral("qr-session-")));
        QCOMPARE(PrefUtils::getUserId(), QStringLiteral("41"));
        QCOMPARE(PrefUtils::getMobile(), QStringLiteral("9811100000"));
        QCOMPARE(PrefUtils::getusername(), QStringLiteral("QR User"));
        QCOMPARE(PrefUtils::getUserAbout(), QStringLiteral("Linked by QR"));
        QCOMPARE(PrefUtils::getcountry(), QStringLiteral("+91"));
        QVERIFY(PrefUtils::getdeviceId().value_or(QString()).startsWith("qr-device-"));
        QCOMPARE(link()->userId(), QStringLiteral("41"));

        QVERIFY(
            QTest::qWaitFor([&session] { return qrSeenCount(session, "joinself") == 1; }, 10000));
        const ordered_json join = qrLinkSeen(session)["joinself"][0];
        // The default is false, so the key must really be there and be true.
        QCOMPARE(join.value("isPrimary", false), true);
        QCOMPARE(join.value("id", std::string()), "41");
        QCOMPARE(qrSeenCount(session, "check_login"), 1);
    }

    // A push that does not belong to a shown code changes nothing: an account-less one
    // while the screen shows, any one after the screen closed.
    void loginSuccessOutsideItsCodeChangesNothing() {
        const QString desk = signedOut();
        AppRoutes::gotoQrScreen(m_navigator);
        QrScreen *screen = waitForCode();
        QVERIFY(screen != nullptr);
        const ordered_json valid{
            {"user", {{{"id", "99"}, {"mobile_no", "9822200000"}, {"name", "Late"}}}},
            {"session_token", "late-session"},
            {"device_id", "late-device"}};
        // This push has a session token but an empty user list; the token alone must not sign
        // anybody in.
        commontest::call(HttpMethod::post, QStringLiteral("test/socket/emit"),
                         {{"token", desk.toStdString()},
                          {"event", "login_success"},
                          {"args", ordered_json::array({{{"user", ordered_json::array()},
                                                         {"session_token", "empty-user"}}})}});
        QTest::qWait(300);  // nothing more is to happen: a bounded look
        QVERIFY(top<QrScreen>() == screen);
        QCOMPARE(PrefUtils::getToken(), std::nullopt);

        qrClick(screen->findChild<QWidget *>(QStringLiteral("QrBack")));
        QVERIFY(QTest::qWaitFor([this] { return top<QrScreen>() == nullptr; }, 5000));
        // Closing the screen also ends the connection, so the late push needs a new connect() to
        // reach this desktop at all.
        QVERIFY(!desktop()->active());
        // Something brings the connection back; the server's late push finds no screen.
        desktop()->connect();
        QVERIFY(QTest::qWaitFor([this] { return desktop()->connected(); }, 5000));
        // The payload is complete this time and goes to the same token, so the missing screen is
        // the only reason for it to have no effect.
        commontest::call(HttpMethod::post, QStringLiteral("test/socket/emit"),
                         {{"token", desk.toStdString()},
                          {"event", "login_success"},
                          {"args", ordered_json::array({valid})}});
        QTest::qWait(300);  // nothing more is to happen: a bounded look
        QCOMPARE(PrefUtils::getToken(), std::nullopt);
        QCOMPARE(PrefUtils::getType(), std::nullopt);
        QVERIFY(top<BottomBar>() == nullptr);
        QCOMPARE(m_navigator->count(), 1);
        desktop()->disconnect();
    }

    void cleanupTestCase() {
        // The link is held by the application container, not by this test, so it must let go of
        // m_timers before the member is destroyed.
        link()->setTimers(nullptr);
        m_phone->disconnect();
    }
};

// The macro creates the application object before the test object, which is needed because the
// test has a QWidget member. The moc output is included below since the Q_OBJECT class is defined
// in a source file.
QTEST_MAIN(QrScreenTest)
#include "test_qr_screen.moc"
