/*
 * Takes the app from its sign-in screen to the shell and out again against a test server, with one
 * window and navigator kept across the cases. Helpers find widgets by object name and work them
 * with key and mouse events, and the server's record of requests shows what was really sent. Qt
 * Test runs the cases in the order they are declared, and they hand on state: the full sign-in
 * stores the token that the profile and update cases read, and the sign-out case wipes it.
 * Preferences, the countdown tick, the toast presenter and the exit action are process-wide and
 * are set up first.
 */
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QPointer>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include "auth/AuthProvider.h"
#include "components/CustomeCheckbox.h"
#include "components/FieldEditor.h"
#include "components/FormTextField.h"
#include "components/HeadingTextFormField.h"
#include "components/TextElement.h"
#include "core/base/AppPaths.h"
#include "core/base/Notices.h"
#include "core/container/AppGlobals.h"
#include "core/container/ProviderContainer.h"
#include "core/i18n/TranslateX.h"
#include "core/i18n/TranslationProvider.h"
#include "core/preferences/PrefStore.h"
#include "core/preferences/PrefUtils.h"
#include "core/realtime/SocketIoOptions.h"
#include "core/realtime/SocketManager.h"
#include "core/theme/AppFonts.h"
#include "home/BottomBar.h"
#include "home/ForceUpdateScreen.h"
#include "home/HomeRoutes.h"
#include "home/LoginScreen.h"
#include "home/MyRouter.h"
#include "link/ChatUserListProvider.h"
#include "notifications/NotificationService.h"
#include "restaurant/floor/RestaurantScreens.h"
#include "settings/SettingsPages.h"
#include "shared/CommonTestSupport.h"
#include "shared/ScreenLooks.h"
#include "shared/WidgetWaits.h"
#include "ui/AppRoutes.h"
#include "ui/NavRoute.h"
#include "ui/Navigator.h"
#include "ui/NavigatorKey.h"
#include "ui/NoticeHost.h"
#include "ui/PlaceholderPage.h"
#include "ui/ScreenRegistry.h"

using nlohmann::ordered_json;

namespace {

// The upper bound is exclusive and the lower one has nine digits, so the result has ten digits: 9
// and 123456789 give 9123456789. A random number keeps the server's records of one case apart from
// those of another, as they are looked up by number.
QString signInMobile() {
    return QStringLiteral("9") +
           QString::number(QRandomGenerator::global()->bounded(100000000, 999999999));
}

// A missing key and a value that is not text both give an empty string, so comparing with an empty
// string does not prove that the key was there.
QString signInJsonText(const ordered_json &object, const char *key) {
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? QString::fromStdString(*it) : QString();
}

// A Qt message handler is a plain function and cannot capture a test object, so the lines are
// gathered at file level. They are collected during the verification step of signInOpensTheShell,
// which clears the list first.
QStringList signInLogLines;
void signInCaptureLog(QtMsgType, const QMessageLogContext &, const QString &message) {
    signInLogLines.append(message);
}
QLoggingCategory::CategoryFilter signInPreviousFilter = nullptr;
void signInEnableApiDebug(QLoggingCategory *category) {
    // installFilter runs a new filter over the existing categories before it returns the old one.
    // The pointer is therefore still null on that first pass, and calling through it unchecked
    // would crash.
    if (signInPreviousFilter) {
        signInPreviousFilter(category);
    }
    // This comes after the previous filter, whose rules could otherwise switch the debug lines off
    // again.
    if (qstrcmp(category->categoryName(), "tandiro.api") == 0) {
        category->setEnabled(QtDebugMsg, true);
    }
}

}  // namespace

class SignInTest : public QObject {
    Q_OBJECT

private:
    QWidget m_window;
    Navigator *m_navigator = nullptr;
    // Counts requests to end the application, which the setup diverts here. The number is never
    // reset, so a case notes it first and then compares with that value plus one.
    int m_exits = 0;
    QStringList m_toasts;

    AuthProvider *auth() { return appContainer().read(authProvider); }

    // Gives null for an empty navigator and also when the top page is of another type, so waiting
    // for a non-null result means waiting for that kind of page to be on top.
    template <class T>
    T *top() {
        NavRoute *route = m_navigator->topRoute();
        return route != nullptr ? qobject_cast<T *>(route->content()) : nullptr;
    }

    // A fresh sign-in screen on top of the window, in its number stage.
    LoginScreen *openSignIn() {
        AppRoutes::gotoLoginScreen(m_navigator);
        // Timeouts are reported as null and checked by the caller, because QVERIFY contains a bare
        // return and cannot be used in a function that returns a value.
        if (!QTest::qWaitFor([this] { return top<LoginScreen>() != nullptr; }, 3000)) {
            return nullptr;
        }
        LoginScreen *screen = top<LoginScreen>();
        return widgetwaits::laidOut(screen) ? screen : nullptr;
    }

    // A hidden field is reported as null, the same as one that does not exist. The cases use this
    // to tell the stages apart: "LoginOtp" gives null while the screen asks for the number.
    FormTextField *field(LoginScreen *screen, const char *name) {
        auto *heading = screen->findChild<HeadingTextFormField *>(QLatin1String(name));
        return heading != nullptr && heading->isVisible() ? heading->field() : nullptr;
    }

    void type(FormTextField *into, const QString &text) {
        // Real key events pass through the editor's own filtering, which numberValidation depends
        // on. Text already in the field is kept: after "00000", typing more adds to those five
        // digits.
        into->editor()->setFocus();
        QTest::keyClicks(into->editor(), text);
    }

    void click(LoginScreen *screen, const char *name) {
        // Several widgets can share a name, some of them hidden, so the first visible one takes
        // the click in its centre.
        const QList<QWidget *> found = screen->findChildren<QWidget *>(QLatin1String(name));
        for (QWidget *widget : found) {
            if (widget->isVisible()) {
                QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
                return;
            }
        }
        // QFAIL marks the running test as failed but returns from this helper alone, so the
        // calling case goes on to its next statement.
        QFAIL(qPrintable(QStringLiteral("no visible %1").arg(QLatin1String(name))));
    }

    void agree(LoginScreen *screen) {
        auto *box = screen->findChild<CustomeCheckbox *>(QStringLiteral("LoginConsent"));
        QVERIFY(box != nullptr);
        QTest::mouseClick(box->box(), Qt::LeftButton, {}, box->box()->rect().center());
        QVERIFY(QTest::qWaitFor([screen] { return screen->isAgreed(); }, widgetwaits::kTimeoutMs));
        // The screen shows the agreement on a later turn; the next tap needs that.
        widgetwaits::runQueued();
    }

    // Returns the plain text while the countdown shows, such as "00:60s", and the label with
    // "link:" in front once the tap area has taken its place. With neither visible the result is
    // empty. Visible plain text is looked for first, so the prefix also means that no countdown
    // text is showing.
    QString resendText(LoginScreen *screen) {
        const QList<TextElement *> texts =
            screen->findChildren<TextElement *>(QStringLiteral("LoginResend"));
        for (TextElement *text : texts) {
            if (text->isVisible()) {
                return text->text();
            }
        }
        // The link is a tap area holding the text.
        const QList<QWidget *> taps =
            screen->findChildren<QWidget *>(QStringLiteral("LoginResend"));
        for (QWidget *tap : taps) {
            if (tap->isVisible()) {
                if (auto *inner = tap->findChild<TextElement *>()) {
                    return QStringLiteral("link:") + inner->text();
                }
            }
        }
        return {};
    }

    // Number, consent, "sendotp": the screen ends in its code stage.
    bool toCodeStage(LoginScreen *screen, const QString &mobile) {
        FormTextField *number = field(screen, "LoginMobile");
        if (number == nullptr) {
            return false;
        }
        type(number, mobile);
        agree(screen);
        click(screen, "LoginMainButton");
        // All three conditions matter: the code has been sent, the request has finished, and the
        // code field is visible. Waiting for the flag alone could hand the caller a screen whose
        // field is still null.
        return QTest::qWaitFor(
            [this, screen] {
                return auth()->isOtpSent() && !auth()->isSendingOtp() &&
                       field(screen, "LoginOtp") != nullptr;
            },
            5000);
    }

    // The reply is keyed by route, such as "sendotp" or "verifyotp", and holds the requests
    // recorded for this number. A route that was not called is absent, which is how a case shows
    // that nothing was sent.
    ordered_json seen(const QString &mobile) {
        return commontest::call(HttpMethod::get,
                                QStringLiteral("test/auth/seen?mobile_no=") + mobile, {});
    }

    QString snackBar() { return NoticeHost::forWindow(&m_window)->currentSnackBarText(); }

    void render(QWidget *widget, const QString &name) {
        QVERIFY(widgetwaits::laidOut(widget));
        // The folder is a macro given at build time and has to expand to a string literal, as
        // QStringLiteral accepts nothing else. A later run overwrites the picture of the same
        // name.
        const QString dir = QStringLiteral(TANDIRO_SIGNIN_SHOTS);
        QDir().mkpath(dir);
        QVERIFY(widget->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png")));
    }

private Q_SLOTS:
    void initTestCase() {
        // The update cases are built round this installed version: "1.0.1" is newer, "1.0.0+9" is
        // the same. It is also the "appversion" expected in the verification request.
        QCoreApplication::setApplicationVersion(QStringLiteral("1.0.0"));
        SocketIoOptions fast;
        fast.reconnectionDelay = 50;
        fast.reconnectionDelayMax = 200;
        fast.timeout = 3000;
        SocketManager::setOptions(fast);
        PrefStore::init();
        // The store is emptied so that a token or setting kept from an earlier run cannot change
        // how the first cases behave.
        PrefStore::clear();
        AppPaths::setAssetsDirectory(qEnvironmentVariable("TANDIRO_ASSETS"));
        bool translated = false;
        TranslationProvider::instance().changeLanguage(QStringLiteral("en"), nullptr,
                                                       [&translated] { translated = true; });
        // The language is ready when the callback fires, not when the call returns. Later cases
        // compare messages with English texts, so the setup has to wait for it.
        QVERIFY(QTest::qWaitFor([&translated] { return translated; }, 2000));
        // Toasts are gathered for the cases to compare, and other kinds of notice are ignored
        // here. The function captures this object, so cleanupTestCase has to replace it before the
        // object is destroyed.
        setNoticePresenter([this](const Notice &notice) {
            if (notice.kind == Notice::Kind::Toast) {
                m_toasts.append(notice.text);
            }
        });
        registerHomeScreens();
        registerRestaurantScreens();
        SettingsPages::registerSettingsScreens();
        installHomeServices();
        ScreenRegistry::add<ScreenKey::NewInvoiceDashboard>(
            [](const ScreenKey::NewInvoiceDashboard &) {
                return new PlaceholderPage(QStringLiteral("Dash"));
            });
        // A back request on the sign-in screen or on a mandatory update leads here. Counting it
        // keeps the test process alive and gives the cases something to check.
        BottomBar::exitApplication() = [this] { ++m_exits; };
        // The countdown starts at 60, so at 20 ms a step it lasts about 1.2 seconds instead of a
        // minute. wrongCodeStays changes the tick for a while and sets it back to this value.
        LoginScreen::setCountdownTickMs(20);
        m_window.resize(1280, 720);
        auto *layout = new QVBoxLayout(&m_window);
        layout->setContentsMargins(0, 0, 0, 0);
        m_navigator = new Navigator(&m_window);
        // Notification taps are handed no navigator, yet their pages have to open in this one. The
        // shared key ties it to the app.
        m_navigator->setKey(navigatorKey);
        layout->addWidget(m_navigator);
        // This root page stays below whatever opens later. It is why the navigator holds two pages
        // after a sign-in: the root and the shell.
        m_navigator->pushPage(QStringLiteral("/"), [](QWidget *) {
            return new PlaceholderPage(QStringLiteral("Splashsreen"));
        });
        m_window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m_window));
    }

    void compareVersions_data() {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("expected");
        // Parts compare as numbers, so 10 is above 9. Compared as text, "10" would come before "9"
        // and the result would be the other way round.
        QTest::newRow("later patch") << "1.2.10"
                                     << "1.2.9" << 1;
        QTest::newRow("missing part is 0") << "1.2"
                                           << "1.2.0" << 0;
        QTest::newRow("build suffix ignored") << "1.3.0+7"
                                              << "1.3.0" << 0;
        // "beta" counts as 0, which makes this 2.0.0 against 2.0.1, and so -1.
        QTest::newRow("non-numeric part is 0") << "2.0.beta"
                                               << "2.0.1" << -1;
        QTest::newRow("longer and higher") << "1.0.0.1"
                                           << "1.0" << 1;
        QTest::newRow("empty against zero") << ""
                                            << "0" << 0;
    }
    void compareVersions() {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, expected);
        QCOMPARE(AuthProvider::compareVersions(a, b), expected);
        // Swapping the arguments has to flip the sign. Rows that expect 0 hold both ways, since -0
        // is 0.
        QCOMPARE(AuthProvider::compareVersions(b, a), -expected);
    }

    // Both palettes, wide and narrow, for a look.
    // Each of the four slides has a picture to draw below its texts.
    void slidePicturesLoad() {
        QCOMPARE(LoginScreen::slides().size(), 4);
        for (const LoginScreen::Slide &slide : LoginScreen::slides()) {
            // A missing or unreadable file gives a null QImage rather than an error. The path is
            // resolved against the assets directory chosen in initTestCase.
            const QImage picture(AppPaths::asset(slide.image));
            QVERIFY2(!picture.isNull(), qPrintable(slide.image));
            // An image can load and still be blank, so being non-null is not enough.
            QVERIFY(screenlooks::drawsSomething(picture));
        }
    }

    void pictures_data() {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<int>("width");
        for (const screenlooks::Look &look : screenlooks::kLooks) {
            QTest::addRow("%s %d", look.dark ? "dark" : "light", look.width)
                << look.dark << look.width;
        }
    }
    void pictures() {
        QFETCH(bool, dark);
        QFETCH(int, width);
        AppFonts::loadFaces(qEnvironmentVariable("TANDIRO_BIN") +
                            QStringLiteral("/data/assets/fonts"));
        AppFonts::setDefaultFace(QStringLiteral("Manrope"));
        const bool wasDark = appIsDark;
        appIsDark = dark;
        LoginScreen screen;
        screen.resize(width, width > 450 ? 720 : 800);
        screen.show();
        QVERIFY(widgetwaits::laidOut(&screen));
        // Above 450 wide the side panel shows, and at 450 or less it is hidden. The check is
        // repeated for a while because the panel may change only when later events are handled.
        QTRY_COMPARE(screen.findChild<QWidget *>(QStringLiteral("RightPanel"))->isVisible(),
                     width > 450);
        // The slide in view leaves its picture most of the carousel below the texts.
        QWidget *slidePicture = nullptr;
        // More than one slide may carry a space of this name. The loop keeps the last visible one,
        // and stays null if all are hidden, which the next check reports.
        for (QWidget *space : screen.findChildren<QWidget *>(QStringLiteral("LoginSlidePicture"))) {
            slidePicture = space->isVisible() ? space : slidePicture;
        }
        QVERIFY(slidePicture != nullptr);
        QVERIFY2(slidePicture->height() >= 150,
                 qPrintable(QString::number(slidePicture->height())));
        widgetwaits::applyLayouts();
        QDir().mkpath(screenlooks::folder());
        const QImage picture = screen.grab().toImage();
        QVERIFY(screenlooks::drawsSomething(picture));
        // The first arg call fills %1 and %2 together and the second fills %3, the lowest one
        // left. A dark look 400 wide would be saved as sign-in-dark-400.png, so the looks do not
        // overwrite each other as long as they differ in palette or width.
        QVERIFY(picture.save(QStringLiteral("%1/sign-in-%2-%3.png")
                                 .arg(screenlooks::folder(), dark ? "dark" : "light")
                                 .arg(width)));
        appIsDark = wasDark;
    }

    // What the number field refuses, and what it will not take at all.
    void numberValidation_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty") << ""
                               << ""
                               << "Please enter phone number";
        QTest::newRow("nine digits") << "987654321"
                                     << "987654321"
                                     << "Please enter valid 10-digit phone number";
        // The letter and the blank are dropped, which leaves 9876. Four digits are too few, so the
        // length message is expected and not one about letters.
        QTest::newRow("letters and blanks dropped") << "98a7 6"
                                                    << "9876"
                                                    << "Please enter valid 10-digit phone number";
        // Eleven digits are typed and the first ten stay, which is a valid number. An empty
        // message in this table stands for a field that passes.
        QTest::newRow("eleventh digit dropped") << "98765432109"
                                                << "9876543210"
                                                << "";
    }
    void numberValidation() {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(QString, message);
        LoginScreen *screen = openSignIn();
        QVERIFY(screen != nullptr);
        FormTextField *number = field(screen, "LoginMobile");
        QVERIFY(number != nullptr);
        type(number, typed);
        QCOMPARE(number->text(), shown);
        // validate() has to run before errorText() is read, as the message is the outcome of that
        // check. A valid field may have no error text at all, which value_or turns into the empty
        // string of the table.
        QCOMPARE(number->validate(), message.isEmpty());
        QCOMPARE(number->errorText().value_or(QString()), message);
    }

    // Without the consent a valid number sends nothing.
    void consentIsRequired() {
        LoginScreen *screen = openSignIn();
        QVERIFY(screen != nullptr);
        const QString mobile = signInMobile();
        type(field(screen, "LoginMobile"), mobile);
        click(screen, "LoginMainButton");
        QVERIFY(QTest::qWaitFor(
            [this] { return snackBar() == TranslateX::tr(QStringLiteral("checkbox")); }, 3000));
        QTest::qWait(100);  // nothing more is to happen: a bounded look
        // The number is new, so any "sendotp" entry under it could come only from the click above.
        QVERIFY(!seen(mobile).contains("sendotp"));
        QVERIFY(!auth()->isOtpSent());
    }

    // A wrong code: the server's message, the code stays, so do the stage and the countdown.
    // The code field takes six digits; five are refused before anything is sent.
    void wrongCodeStays() {
        LoginScreen *screen = openSignIn();
        QVERIFY(screen != nullptr);
        const QString mobile = signInMobile();
        // With the fast tick the count would already have dropped below 60 by the time the code
        // stage is seen. One second a step leaves time to read the starting text.
        LoginScreen::setCountdownTickMs(1000);
        QVERIFY(toCodeStage(screen, mobile));
        QCOMPARE(resendText(screen), QStringLiteral("00:60s"));
        QVERIFY(screen->countdownRunning());
        // The running countdown is expected to pick up the faster tick, since further down it has
        // to reach its end within five seconds.
        LoginScreen::setCountdownTickMs(20);
        FormTextField *code = field(screen, "LoginOtp");
        // Once the code is sent its field has the keyboard: a code typed at once lands there.
        m_window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&m_window));
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(),
                                  static_cast<QWidget *>(code->editor()), 3000);
        for (const char digit : {'0', '0', '0', '0', '0'}) {
            // The keys go to the window rather than to the editor, so they land wherever the focus
            // is. Sending them to the editor would pass even if another widget had the focus.
            QTest::keyClick(m_window.windowHandle(), digit);
        }
        QCOMPARE(code->text(), QStringLiteral("00000"));
        click(screen, "LoginMainButton");
        QCOMPARE(code->errorText().value_or(QString()), TranslateX::tr(QStringLiteral("fillotp")));
        // Five zeros are in the field already, so the typed 0 fills the sixth place and the 7 is
        // dropped. The result is 000000, a code of full length that the server turns away.
        type(code, QStringLiteral("07"));
        QCOMPARE(code->text(), QStringLiteral("000000"));
        // A toast left from an earlier step could satisfy the wait below before the server has
        // answered.
        m_toasts.clear();
        click(screen, "LoginMainButton");
        QVERIFY(QTest::qWaitFor([this] { return m_toasts.contains(QStringLiteral("Invalid OTP")); },
                                5000));
        QVERIFY(QTest::qWaitFor([this] { return !auth()->isVerifyingOtp(); }, 2000));
        QTest::qWait(30);  // nothing more is to happen: a bounded look
        // The same pointer is expected, so a new sign-in screen put on top after the refusal would
        // fail here.
        QCOMPARE(top<LoginScreen>(), screen);
        QVERIFY(auth()->isOtpSent());
        QCOMPARE(field(screen, "LoginOtp")->text(), QStringLiteral("000000"));
        QVERIFY(screen->countdownRunning());
        // This holds because the store was emptied at the start and no earlier case completes a
        // sign-in.
        QVERIFY(!PrefUtils::getToken());
        render(&m_window, QStringLiteral("signin-code-stage"));

        // The countdown ends in the resend link; the pencil goes back to the number.
        QVERIFY(QTest::qWaitFor([&] { return resendText(screen).startsWith("link:"); }, 5000));
        QCOMPARE(screen->secondsLeft(), 0);
        QVERIFY(QTest::qWaitFor([&] { return !screen->countdownRunning(); }, 1000));
        click(screen, "LoginPencil");
        QVERIFY(QTest::qWaitFor([&] { return field(screen, "LoginOtp") == nullptr; }, 2000));
        QVERIFY(!auth()->isOtpSent());
        QVERIFY(auth()->otpText().isEmpty());
        // The number is read-only during the code stage, as signInOpensTheShell checks, so going
        // back has to unlock it as well as clear the code and the sent flag.
        QVERIFY(!field(screen, "LoginMobile")->editor()->isReadOnly());
    }

    // A reply that cannot be read whole stores nothing at all and opens nothing.
    void unreadableReplyStoresNothing_data() {
        QTest::addColumn<QString>("results");
        QTest::newRow("no results") << "null";
        QTest::newRow("token missing") << "{\"id\": 5, \"mobile_no\": \"9\"}";
        QTest::newRow("token an object") << "{\"token\": {\"a\": 1}, \"id\": 5}";
        // Six usable values come before the one of the wrong kind, a list in "about". If values
        // were stored while being read, the token would already be saved when the fault is found,
        // so the whole reply has to be read first.
        QTest::newRow("late value of the wrong kind")
            << "{\"token\": \"tok\", \"mobile_no\": \"9\", \"device_id\": \"d\", \"id\": 5, "
               "\"user_name\": \"A\", \"profile_photo\": \"p\", \"about\": [\"x\"]}";
    }
    void unreadableReplyStoresNothing() {
        QFETCH(QString, results);
        // An empty store at the start lets the check at the end ask for no keys at all, not just
        // for no token.
        PrefStore::clear();
        const QString mobile = signInMobile();
        ordered_json body{{"status", true}, {"message", "ok"}};
        const auto parsed = ordered_json::parse(results.toStdString());
        // The "null" row leaves "results" out of the body altogether instead of sending it as a
        // JSON null.
        if (!parsed.is_null()) {
            body["results"] = parsed;
        }
        // This sets the server's answer to "verifyotp" for this number. The returned status is
        // checked so that a script that was not accepted shows here, and not as a puzzling result
        // later.
        QCOMPARE(commontest::call(
                     HttpMethod::post, QStringLiteral("test/auth/script"),
                     {{"mobile_no", mobile.toStdString()}, {"route", "verifyotp"}, {"body", body}})
                     .value("status", false),
                 true);
        const int routes = m_navigator->count();
        auth()->setMobileText(mobile);
        auth()->setOtpText(QStringLiteral("123456"));
        std::optional<bool> signedIn;
        auth()->submitphoneloginotp(nullptr, [&signedIn](bool ok) { signedIn = ok; });
        // No events have been handled since the call, so the flag has to be set by the call itself
        // and not when the reply arrives.
        QVERIFY(auth()->isVerifyingOtp());
        QVERIFY(QTest::qWaitFor([&] { return signedIn.has_value(); }, 5000));
        // The scripted reply says "status": true, so success is not decided by that value alone.
        QCOMPARE(*signedIn, false);
        QVERIFY(!auth()->isVerifyingOtp());
        QCOMPARE(PrefStore::keys(), QStringList());
        QCOMPARE(m_navigator->count(), routes);
        commontest::call(HttpMethod::post, QStringLiteral("test/auth/reset"),
                         {{"mobile_no", mobile.toStdString()}});
    }

    // The whole way in: the shell opens, the server got the verification's fields, the
    // sign-in is stored with its about text, the realtime link has the token, and neither
    // the code nor the token reached the gateway's log.
    void signInOpensTheShell() {
        PrefStore::clear();
        LoginScreen *screen = openSignIn();
        QVERIFY(screen != nullptr);
        QVERIFY(screen->findChild<QWidget *>(QStringLiteral("LoginVersion")) != nullptr);
        const QString mobile = signInMobile();
        // The test server forms its token from the number, so the value is known in advance and
        // can be looked for in the log, the store and the socket.
        const QString token = QStringLiteral("otp-") + mobile;
        QVERIFY(toCodeStage(screen, mobile));
        QVERIFY(field(screen, "LoginMobile")->editor()->isReadOnly());
        type(field(screen, "LoginOtp"), QStringLiteral("123456"));

        signInLogLines.clear();
        // The filter and the handler go in just before the verification click, so the captured
        // lines cover that step and not the typing or the request for the code.
        signInPreviousFilter = QLoggingCategory::installFilter(signInEnableApiDebug);
        const QtMessageHandler previous = qInstallMessageHandler(signInCaptureLog);
        click(screen, "LoginMainButton");
        const bool opened = QTest::qWaitFor([this] { return top<BottomBar>() != nullptr; }, 5000);
        // Both are put back before the outcome is checked. A failing QVERIFY returns from the
        // function at once and would otherwise leave the capture in place for the cases that
        // follow.
        qInstallMessageHandler(previous);
        QLoggingCategory::installFilter(signInPreviousFilter);
        QVERIFY(opened);
        QVERIFY(top<BottomBar>()->isNewLogin());  // the account has no name yet
        QCOMPARE(m_navigator->count(), 2);        // the sign-in screen is gone

        const QString log = signInLogLines.join(QLatin1Char('\n'));
        // The fields were logged (the number shows), the code and the reply's token not.
        QVERIFY(log.contains(QLatin1String("Verify otp")));
        QVERIFY(log.contains(mobile));
        QVERIFY(!log.contains(QLatin1String("123456")));
        QVERIFY(!log.contains(token));

        const ordered_json fields = seen(mobile)["verifyotp"];
        // One entry means that the click sent a single verification request and that it was not
        // repeated.
        QCOMPARE(fields.size(), std::size_t(1));
        const ordered_json &sent = fields[0];
        QStringList names;
        for (auto it = sent.begin(); it != sent.end(); ++it) {
            names.append(QString::fromStdString(it.key()));
        }
        // ordered_json keeps the keys in the order received, so the comparison covers their order
        // as well as their names. It also shows that "voip_token" is present, which its empty
        // value below could not.
        QCOMPARE(names, QStringList({"country_code", "mobile_no", "otp", "fcm", "voip_token",
                                     "device_info", "appversion", "deviceos", "device_id"}));
        QCOMPARE(signInJsonText(sent, "country_code"), QStringLiteral("+91"));
        QCOMPARE(signInJsonText(sent, "mobile_no"), mobile);
        QCOMPARE(signInJsonText(sent, "otp"), QStringLiteral("123456"));
        QCOMPARE(signInJsonText(sent, "fcm"), QStringLiteral("not fcm"));
        QCOMPARE(signInJsonText(sent, "voip_token"), QString());
        QCOMPARE(signInJsonText(sent, "device_info"), auth()->deviceInfoText());
        QVERIFY(auth()->deviceInfoText().startsWith(QLatin1String("{device_id: ")));
        QVERIFY(auth()->deviceInfoText().endsWith(QLatin1String(", os: windows}")));
        QCOMPARE(signInJsonText(sent, "appversion"), QStringLiteral("1.0.0"));
        QCOMPARE(signInJsonText(sent, "deviceos"), QStringLiteral("windows"));
        // The store was cleared at the start of this case, and the request goes out with
        // "unknown". The id in the server's answer is the one stored, as the check on getdeviceId
        // shows.
        QCOMPARE(signInJsonText(sent, "device_id"), QStringLiteral("unknown"));

        QCOMPARE(PrefUtils::getToken(), std::optional<QString>(token));
        QCOMPARE(PrefUtils::getMobile(), std::optional<QString>(mobile));
        QCOMPARE(PrefUtils::getcountry(), std::optional<QString>(QStringLiteral("+91")));
        QCOMPARE(PrefUtils::getdeviceId(),
                 std::optional<QString>(QStringLiteral("device-") + mobile));
        // An empty string that was stored differs from a value that was never stored. The name is
        // expected as the first kind, the type further down as the second.
        QCOMPARE(PrefUtils::getusername(), std::optional<QString>(QString()));
        QCOMPARE(PrefUtils::getreferralcode(),
                 std::optional<QString>(QStringLiteral("REF") + mobile.right(4)));
        QVERIFY(!PrefUtils::getType());
        QCOMPARE(socketAuthToken, token);
        // The shell's profile read keeps the default about text.
        QVERIFY(QTest::qWaitFor([] { return BottomBar::bootDone(); }, 8000));
        QCOMPARE(auth()->profileAbout(), AuthProvider::defaultAbout());
        QVERIFY(auth()->otpText().isEmpty());
        // The shell's own update check went by and opened nothing.
        QVERIFY(QTest::qWaitFor(
            [&token] {
                const ordered_json checks = commontest::call(
                    HttpMethod::get, QStringLiteral("test/auth/seen?token=") + token, {});
                return checks.contains("force_updates");
            },
            8000));
        QTest::qWait(200);  // nothing more is to happen: a bounded look
        QVERIFY(m_window.findChild<ForceUpdateScreen *>() == nullptr);
    }

    // A profile save sends the fields or only the picture's removal, and stores the
    // server's picture path rather than the local file.
    void profileSave_data() {
        QTest::addColumn<bool>("withPhoto");
        QTest::addColumn<bool>("remove");
        QTest::addColumn<QString>("sentData");
        QTest::addColumn<QString>("storedPhoto");
        QTest::newRow("name and about")
            << false << false << "{\"name\":\"Asha\",\"about\":\"Hello\"}"
            << "";
        QTest::newRow("new photo") << true << false << "{\"name\":\"Asha\",\"about\":\"Hello\"}"
                                   << "uploads/profile/face.png";
        // This row passes a picture and the removal flag together. The removal wins: neither the
        // texts nor the file go out.
        QTest::newRow("remove photo") << true << true << "{\"removeprofileimage\":\"yes\"}"
                                      << "";
    }
    void profileSave() {
        QFETCH(bool, withPhoto);
        QFETCH(bool, remove);
        QFETCH(QString, sentData);
        QFETCH(QString, storedPhoto);
        // The token comes from signInOpensTheShell, so this case cannot run alone on an empty
        // store.
        const QString token = PrefUtils::getToken().value_or(QString());
        QVERIFY(!token.isEmpty());
        QTemporaryDir dir;
        const QString photo = dir.filePath(QStringLiteral("face.png"));
        QFile file(photo);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("\x89PNG\r\n\x1a\n", 8));
        file.close();
        // An old path is stored so that the outcomes can be told apart: the first row keeps
        // old.png, the second ends with the server's face.png, and the third ends with an empty
        // path.
        PrefUtils::setUserImage(QStringLiteral("uploads/profile/old.png"));
        auth()->getUserDetails();
        auth()->setNameText(QStringLiteral("Asha"));
        auth()->setAboutText(QStringLiteral("Hello"));
        std::optional<bool> saved;
        auth()->registeraccount(
            nullptr, withPhoto ? photo : QString(), [&saved](bool ok) { saved = ok; }, remove);
        QVERIFY(QTest::qWaitFor([&] { return saved.has_value(); }, 5000));
        QVERIFY(*saved);
        // The rows share one token, so the server's list grows from row to row, and back() takes
        // the request just made.
        const ordered_json sent =
            commontest::call(HttpMethod::get, QStringLiteral("test/auth/seen?token=") + token,
                             {})["update_profile"]
                .back();
        QCOMPARE(signInJsonText(sent, "data"), sentData);
        QCOMPARE(sent.contains("profile_image"), withPhoto && !remove);
        // Without a photo the save must leave the old path alone, so the table's empty value is
        // not used for the first row.
        const QString expectedPhoto =
            withPhoto ? storedPhoto : QStringLiteral("uploads/profile/old.png");
        QCOMPARE(auth()->profilePhotoPath(), expectedPhoto);
        QCOMPARE(PrefUtils::getUserImage(), std::optional<QString>(expectedPhoto));
        // The removal row sends neither text, yet the stored name and about have to be there
        // afterwards.
        QCOMPARE(PrefUtils::getusername(), std::optional<QString>(QStringLiteral("Asha")));
        QCOMPARE(PrefUtils::getUserAbout(), std::optional<QString>(QStringLiteral("Hello")));
    }

    // The state list, and feedback whose error comes under this endpoint's own key.
    void statesAndFeedback() {
        std::optional<bool> loaded;
        auth()->Statelistlist(nullptr, [&loaded](bool ok) { loaded = ok; });
        // The loading flag is read before any events are handled, so it has to be raised within
        // the call and then lowered by the time the callback has run.
        QVERIFY(auth()->isStatesLoading());
        QVERIFY(QTest::qWaitFor([&] { return loaded.has_value(); }, 5000));
        QVERIFY(*loaded);
        QVERIFY(!auth()->isStatesLoading());
        QCOMPARE(auth()->states().size(), 2);
        QCOMPARE(auth()->states().at(1).gst_code, std::optional<QString>(QStringLiteral("24")));

        m_toasts.clear();
        std::optional<bool> sent;
        auth()->setFeedbackText(QString());
        auth()->Submitreview(nullptr, QStringLiteral("4"), [&sent](bool ok) { sent = ok; });
        QVERIFY(QTest::qWaitFor([&] { return sent.has_value(); }, 5000));
        QVERIFY(!*sent);
        // The whole list is compared, so the refusal has to produce this one toast and no general
        // error beside it.
        QCOMPARE(m_toasts, QStringList{QStringLiteral("Please write your feedback")});
        // Without the reset the next wait would end at once on the result of the first attempt.
        sent.reset();
        auth()->setFeedbackText(QStringLiteral("Quick billing"));
        auth()->Submitreview(nullptr, QStringLiteral("5"), [&sent](bool ok) { sent = ok; });
        QVERIFY(QTest::qWaitFor([&] { return sent.has_value(); }, 5000));
        QVERIFY(*sent);
        // The text is emptied after a successful send, so the same feedback is not left waiting to
        // be sent again.
        QVERIFY(auth()->feedbackText().isEmpty());
        QVERIFY(!auth()->isSendingFeedback());
    }

    // A newer release: mandatory when the minimum is above the installed version too.
    void forcedUpdate_data() {
        QTest::addColumn<QString>("update");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<bool>("mandatory");
        // Both 1.2.0 and 1.1.0 are above the installed 1.0.0, so the page opens and is mandatory.
        // The release note is itself a JSON list written as text inside the JSON, which is why its
        // quotes are escaped twice over.
        QTest::newRow("above both")
            << "{\"current_version\": \"1.2.0\", \"min_version\": \"1.1.0\", \"file\": "
               "\"downloads/missing.exe\", \"release_note\": \"[\\\"Faster bills\\\"]\"}"
            << true << true;
        // With no minimum given, a newer release counts as mandatory.
        QTest::newRow("no minimum") << "{\"current_version\": \"1.0.1\"}" << true << true;
        // 2.0.0 is above the installed 1.0.0, so the page opens. The minimum equals the installed
        // version and is not above it, so the update stays optional.
        QTest::newRow("optional") << "{\"current_version\": \"2.0.0\", \"min_version\": \"1.0.0\"}"
                                  << true << false;
        QTest::newRow("same version") << "{\"current_version\": \"1.0.0\"}" << false << false;
        QTest::newRow("build suffix") << "{\"current_version\": \"1.0.0+9\"}" << false << false;
        QTest::newRow("no announcement") << "null" << false << false;
    }
    void forcedUpdate() {
        QFETCH(QString, update);
        QFETCH(bool, opens);
        QFETCH(bool, mandatory);
        const QString token = PrefUtils::getToken().value_or(QString());
        QVERIFY(!token.isEmpty());
        ordered_json body{{"success", true}, {"message", "Update"}};
        const auto parsed = ordered_json::parse(update.toStdString());
        // For the "null" row the announcement key is left out of the reply, not sent as a JSON
        // null.
        if (!parsed.is_null()) {
            body["AppForceUpdate"] = parsed;
        }
        commontest::call(
            HttpMethod::post, QStringLiteral("test/auth/script"),
            {{"token", token.toStdString()}, {"route", "force_updates"}, {"body", body}});
        // Kept until reset: a failed row's announcement would meet every later update check.
        const auto forget = qScopeGuard([&token] {
            commontest::call(HttpMethod::post, QStringLiteral("test/auth/reset"),
                             {{"token", token.toStdString()}});
        });
        const int routes = m_navigator->count();
        std::optional<bool> read;
        auth()->Getforceupdate(m_navigator, [&read](bool ok) { read = ok; });
        QVERIFY(QTest::qWaitFor([&] { return read.has_value(); }, 5000));
        // The callback reports that the check was read, not that an update exists, so true is
        // expected in the rows that open nothing too.
        QVERIFY(*read);
        if (opens) {
            QTRY_COMPARE(m_navigator->count(), routes + 1);
            QVERIFY(widgetwaits::shownChild<ForceUpdateScreen>(&m_window) != nullptr);
        } else {
            QTest::qWait(50);  // nothing is to open: a bounded look
        }
        ForceUpdateScreen *page = m_window.findChild<ForceUpdateScreen *>();
        QCOMPARE(page != nullptr, opens);
        if (!opens) {
            QCOMPARE(m_navigator->count(), routes);
            return;
        }
        QCOMPARE(auth()->isUpdateMandatory(), mandatory);
        NavRoute *route = m_navigator->topRoute();
        // The page is found by searching the whole window. This ties it to the top route, which
        // the steps below close.
        QVERIFY(route != nullptr && route->layer()->isAncestorOf(page));
        QCOMPARE(page->findChild<QWidget *>(QStringLiteral("ForceUpdateLater")) != nullptr,
                 !mandatory);
        QCOMPARE(page->findChild<QWidget *>(QStringLiteral("ForceUpdateMandatory")) != nullptr,
                 mandatory);
        const int exits = m_exits;
        if (mandatory) {
            // No way to dismiss it; a back request ends the application.
            QVERIFY(!route->maybeClose());
            QCOMPARE(m_exits, exits + 1);
            QCOMPARE(m_navigator->topRoute(), route);
            if (QTest::currentDataTag() == QByteArray("above both")) {
                QCOMPARE(page->releaseNotes(), QStringList{QStringLiteral("Faster bills")});
                // The installer is not there: the updater's reason in red, the button again.
                page->_onUpgrade(ForceUpdateScreen::installerLink());
                // Progress is set as soon as the download is started, before any event is handled.
                // When the failure arrives the error appears and the progress is cleared, and this
                // change from one to the other is what the next checks follow.
                QVERIFY(page->downloadProgress().has_value());
                QVERIFY(
                    QTest::qWaitFor([page] { return page->downloadError().has_value(); }, 8000));
                QVERIFY(page->downloadError()->startsWith(QLatin1String("Update failed: ")));
                QVERIFY(!page->downloadProgress());
            } else {
                // The "no minimum" row names no file, so the refusal has to be there as soon as
                // the call returns, with no wait for a download.
                page->_onUpgrade(ForceUpdateScreen::installerLink());
                QCOMPARE(page->downloadError(),
                         std::optional<QString>(QStringLiteral("Download link not available.")));
            }
            // maybeClose() is refused for a mandatory update, as checked above, so the test takes
            // the page down with close().
            route->close();
        } else {
            QVERIFY(route->maybeClose());
            QCOMPARE(m_exits, exits);
        }
        QVERIFY(QTest::qWaitFor([this, routes] { return m_navigator->count() == routes; }, 2000));
        // The route count can drop before the page itself is deleted. The next row searches the
        // window for this type and would find the old page, so the case ends once the object is
        // really gone.
        const QPointer<ForceUpdateScreen> gone(page);
        QVERIFY(QTest::qWaitFor([&gone] { return gone.isNull(); }, 2000));
    }

    // Sign-out leaves only last_delete_sync, and the sign-in screen opens afresh.
    void signOutLeavesOnlyLastDeleteSync() {
        // Settings that are no part of the sign-in are stored first, so the check on the remaining
        // keys shows that sign-out clears these as well.
        PrefUtils::setlanguage(QStringLiteral("hi"));
        PrefUtils::setTheme(true);
        // The sign-in screen opened afresh, not one an earlier step left on top.
        const QPointer<QWidget> before =
            m_navigator->topRoute() ? m_navigator->topRoute()->content() : nullptr;
        std::optional<bool> signedOut;
        auth()->logout(m_navigator, appContainer().read(chatUserListProvider),
                       [&signedOut](bool ok) { signedOut = ok; });
        QVERIFY(QTest::qWaitFor([&] { return signedOut.has_value(); }, 5000));
        QVERIFY(*signedOut);
        QCOMPARE(PrefStore::keys(), QStringList{QStringLiteral("last_delete_sync")});
        QCOMPARE(PrefStore::getString(QStringLiteral("last_delete_sync")),
                 std::optional<QString>(QStringLiteral("1970-01-01 00:00:00")));
        QVERIFY(!BottomBar::bootDone());
        QVERIFY(socketAuthToken.isEmpty());
        QVERIFY(QTest::qWaitFor(
            [this, &before] {
                LoginScreen *shown = top<LoginScreen>();
                // The guarded pointer turns null when the old page is destroyed, and then any
                // sign-in screen on top counts as new. While the old page still lives, the
                // comparison rules it out.
                return shown != nullptr && shown != before.data();
            },
            5000));
        LoginScreen *screen = top<LoginScreen>();
        QVERIFY(widgetwaits::laidOut(screen));
        QVERIFY(!auth()->isOtpSent());
        QVERIFY(field(screen, "LoginMobile")->text().isEmpty());
        QTRY_VERIFY(field(screen, "LoginOtp") == nullptr);
        // Back from the sign-in screen ends the application.
        const int exits = m_exits;
        // The root page is still below, yet the back request must not uncover it: the route
        // refuses to close and the exit action is called once.
        QVERIFY(!m_navigator->topRoute()->maybeClose());
        QCOMPARE(m_exits, exits + 1);
    }

    // Only kind "order" opens a page, by its sub-type.
    void notificationTaps_data() {
        QTest::addColumn<QString>("payload");
        QTest::addColumn<QString>("opens");  // the page's name; empty for none
        // True means the callback is held back until the opened page closes. False means it comes
        // while the page is still open, or, in rows that open nothing, without any page.
        QTest::addColumn<bool>("waitsForClose");
        QTest::newRow("settings") << "{\"type\":\"order\",\"sub_type\":\"settings\"}"
                                  << "SettingScreen" << true;
        QTest::newRow("running orders") << "{\"type\":\"order\",\"sub_type\":\"running_order\"}"
                                        << "RestroTable" << false;
        QTest::newRow("kitchen") << "{\"type\":\"order\",\"sub_type\":\"kitchen_order\"}"
                                 << "KitchenDisplayScreen" << false;
        QTest::newRow("page") << "{\"type\":\"order\",\"sub_type\":\"page\"}"
                              << "NodataPage" << true;
        QTest::newRow("order without sub-type") << "{\"type\":\"order\"}"
                                                << "" << false;
        QTest::newRow("order status") << "{\"type\":\"order\",\"sub_type\":\"status\"}"
                                      << "" << false;
        // The sub-type is one that opens the settings under "order". Nothing opening here
        // therefore shows that the type decides first, and the other rows with a foreign type work
        // the same way.
        QTest::newRow("chat")
            << "{\"type\":\"chat\",\"noti_data\":\"{}\",\"sub_type\":\"settings\"}"
            << "" << false;
        QTest::newRow("call") << "{\"type\":\"call\",\"sub_type\":\"settings\"}"
                              << "" << false;
        QTest::newRow("Barvin") << "{\"type\":\"Barvin\",\"sub_type\":\"settings\"}"
                                << "" << false;
        // The type is a number and not text. The tap has to be ignored without an error, and the
        // callback still has to come.
        QTest::newRow("type as a number") << "{\"type\":7,\"sub_type\":\"settings\"}"
                                          << "" << false;
        QTest::newRow("unknown type") << "{\"type\":\"promo\",\"sub_type\":\"settings\"}"
                                      << "" << false;
        QTest::newRow("not JSON") << "settings"
                                  << "" << false;
    }
    void notificationTaps() {
        QFETCH(QString, payload);
        QFETCH(QString, opens);
        QFETCH(bool, waitsForClose);
        const int routes = m_navigator->count();
        bool done = false;
        NotificationService::handleNotificationTap(payload, nullptr, nullptr, nullptr,
                                                   [&done] { done = true; });
        if (!opens.isEmpty()) {
            QTRY_COMPARE(m_navigator->count(), routes + 1);
        } else {
            QTest::qWait(50);  // nothing is to open: a bounded look
        }
        if (opens.isEmpty()) {
            QCOMPARE(m_navigator->count(), routes);
            // A payload that opens nothing must still report that it is done, or whoever waits for
            // the callback would wait for good.
            QVERIFY(done);
            return;
        }
        QCOMPARE(m_navigator->count(), routes + 1);
        QWidget *page = m_navigator->topRoute()->content();
        auto *placeholder = qobject_cast<PlaceholderPage *>(page);
        // A placeholder is known by its own name and a real screen by its object name, so the row
        // holds whichever of the two is registered.
        QCOMPARE(placeholder != nullptr ? placeholder->name() : page->objectName(), opens);
        // Only a screen of a part of the app not built yet may be a placeholder.
        QVERIFY(placeholder == nullptr || ScreenRegistry::isNotBuilt(placeholder->name()));
        if (!waitsForClose) {
            QTRY_VERIFY(done);
        }
        // For the rows that wait, this is the check that the callback has not come early. For the
        // others the wait just above has already seen it.
        QCOMPARE(done, !waitsForClose);
        m_navigator->topRoute()->close();
        // Closing the page releases the callback in the waiting rows. In the others it has already
        // come, and the wait ends at once.
        QVERIFY(QTest::qWaitFor([&done] { return done; }, 2000));
        QCOMPARE(m_navigator->count(), routes);
    }

    void debugLogKeepsTheNewest40() {
        PrefStore::remove(QStringLiteral("qr_debug_log"));
        for (int i = 1; i <= 41; ++i) {
            NotificationService::debugLog(QStringLiteral("line %1").arg(i));
        }
        const QStringList lines =
            PrefStore::getStringList(QStringLiteral("qr_debug_log")).value_or(QStringList());
        QCOMPARE(lines.size(), 40);
        QVERIFY(lines.first().endsWith(QLatin1String(" | line 2")));
        QVERIFY(lines.last().endsWith(QLatin1String(" | line 41")));
    }

    void cleanupTestCase() {
        // Both functions capture this test object, so they are replaced with empty ones before it
        // is destroyed.
        BottomBar::exitApplication() = {};
        setNoticePresenter({});
    }
};

QTEST_MAIN(SignInTest)
#include "test_sign_in.moc"
