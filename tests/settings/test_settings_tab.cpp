/*
 * Follows the settings tab through a running app, with a test server behind it and fake platform
 * channels for the system theme and the app shortcuts. initTestCase installs the messenger and
 * both channels before the app starts; init signs in and resets the panel stack for each case.
 * Most cases open the tab by a notification tap, act on its rows, dialogs or sheets, and then
 * compare the stored preferences, the theme globals and the server's record of requests. Cases
 * that change the theme, the language or the server's script put them back before they end.
 */
#include <QLabel>
#include <QRadioButton>
#include <QTest>

#include "auth/AuthProvider.h"
#include "components/ActionTileWithIcon.h"
#include "components/TextElement.h"
#include "core/container/AppGlobals.h"
#include "core/container/ProviderContainer.h"
#include "core/i18n/TranslationService.h"
#include "core/preferences/PrefStore.h"
#include "core/preferences/PrefUtils.h"
#include "core/shell/NativeChannels.h"
#include "core/theme/AppFonts.h"
#include "core/theme/LiveTheme.h"
#include "dashboard/NewInvoiceDashboard.h"
#include "engine/ChannelNames.h"
#include "home/LoginScreen.h"
#include "notifications/NotificationService.h"
#include "settings/LanguageScreen.h"
#include "settings/SettingScreen.h"
#include "settings/SettingsAccount.h"
#include "settings/ThemeChoice.h"
#include "settings/ThemeScreen.h"
#include "settings/support/SettingsTestSupport.h"
#include "shared/BusinessTestSupport.h"
#include "shared/FakePlatformChannel.h"
#include "shared/ScreenLooks.h"
#include "shared/WidgetWaits.h"
#include "state/AddBusinesProvider.h"
#include "state/CommonProvider.h"
#include "ui/NavRoute.h"
#include "ui/PanelNavigationProvider.h"
#include "ui/ScreenRegistry.h"

using namespace settingstest;

// The settings tab as a user reaches it: from a notification tap and from the dashboard's
// settings button, with its rows, sign-out, account deletion, and the theme and language
// sheets of its settings page.
class SettingsTabTest : public QObject {
    Q_OBJECT

    std::unique_ptr<SettingsWindow> m_app;
    // The fake channels hold a pointer to this messenger. Members are destroyed in reverse order,
    // so declaring it before them keeps it alive until they are gone.
    engine::BinaryMessenger m_messenger;
    // Answers the app's question whether the system is dark, and sends it theme changes as the
    // platform would.
    std::unique_ptr<FakePlatformChannel> m_theme;
    // Records the calls the app makes, so that a case can count them and look into their
    // arguments.
    std::unique_ptr<FakePlatformChannel> m_shortcuts;
    // The current sign-in, and the key under which the server keeps scripts and records. The rows
    // case replaces it with a login of its own kind.
    QString m_token;

    AddBusinesProvider *business() { return appContainer().read(addBusinesProvider); }
    AuthProvider *auth() { return appContainer().read(authProvider); }
    Navigator *nav() { return m_app->navigator; }

    // The settings tab opened as the notification router opens it.
    SettingScreen *openFromNotification() {
        // The route's completion runs when the tab closes, long after this returns.
        NotificationService::handleNotificationTap(
            QStringLiteral("{\"type\":\"order\",\"sub_type\":\"settings\"}"), nullptr, nullptr,
            nullptr);
        // Filled by the condition below, whose value is the assignment itself. The guarded pointer
        // turns null if the screen goes away while the test waits.
        QPointer<SettingScreen> screen;
        const bool opened = QTest::qWaitFor(
            [&] { return (screen = qobject_cast<SettingScreen *>(nav()->topRoute()->content())); },
            widgetwaits::kTimeoutMs);
        // Null stands for both failures, a tab that never came up and one that was not laid out in
        // time, so one check in the caller covers them.
        return opened && widgetwaits::laidOut(screen) ? screen.data() : nullptr;
    }
    // Waits until the navigator holds fewer routes than before, since a route may still be counted
    // while it closes. The QTRY macro returns from the function it stands in, which is why this
    // helper returns nothing.
    void closeTop() {
        const int routes = nav()->count();
        nav()->topRoute()->close();
        QTRY_VERIFY(nav()->count() < routes);
        widgetwaits::runQueued();
    }
    // Finds the row by its object name, for example "SettingsRow:logout", and gives null when that
    // row is not on show.
    QWidget *row(SettingScreen *screen, const QString &key) {
        return shown<ActionTileWithIcon>(screen, QStringLiteral("SettingsRow:") + key);
    }
    // The row's leading circle holds a drawn icon, not an empty picture from a missing file.
    static bool drawsItsIcon(ActionTileWithIcon *tile) {
        // A tile whose leading part is of the kind "icon" counts as drawn without a look at its
        // pixels; the other kinds have to hold a label with a picture.
        if (tile->leadingKind() == QLatin1String("icon")) {
            return true;
        }
        const auto *picture = tile->leading()->findChild<QLabel *>();
        if (picture == nullptr) {
            return false;
        }
        // One known format with an alpha channel lets the loop test transparency in the same way
        // for any source picture. A single pixel that is not fully transparent is enough.
        const QImage image = picture->pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (qAlpha(image.pixel(x, y)) > 0) {
                    return true;
                }
            }
        }
        // Reached by a fully transparent picture, and also by an empty one: its height is 0, so
        // the loops do not run at all.
        return false;
    }
    // A radio button takes clicks on its mark and label only.
    static void clickMark(QRadioButton *mark) {
        QVERIFY(mark != nullptr);
        const QRect box = mark->rect();
        // The mark sits at the edge where reading begins. In a button 200 pixels wide the click
        // goes to x = 8 from left to right, and to 199 - 8 = 191 from right to left.
        const int x = mark->layoutDirection() == Qt::RightToLeft ? box.right() - 8 : box.left() + 8;
        QTest::mouseClick(mark, Qt::LeftButton, {}, QPoint(x, box.center().y()));
        widgetwaits::runQueued();
    }
    // How many sign-outs the server has seen for this token. A missing entry gives -1, so it
    // cannot pass for a real count of 0.
    int logOuts() {
        const ordered_json seen = commontest::call(
            HttpMethod::get, QStringLiteral("test/home/seen"), {{"token", m_token.toStdString()}});
        return seen.value("log_out", -1);
    }
    // Code requests are looked up by phone number and not by token, so the deletion rows can be
    // told apart by their numbers.
    ordered_json sendOtps(const QString &mobile) {
        const ordered_json seen =
            commontest::call(HttpMethod::get, QStringLiteral("test/auth/seen"),
                             {{"mobile_no", mobile.toStdString()}});
        return seen.value("sendotp", ordered_json::array());
    }

private Q_SLOTS:
    void initTestCase() {
        // The messenger and the channels come before startApp, so that whatever the app asks the
        // platform while starting already meets the fakes.
        NativeChannels::setMessenger(&m_messenger);
        m_theme =
            std::make_unique<FakePlatformChannel>(&m_messenger, engine::channels::kSystemTheme);
        m_shortcuts =
            std::make_unique<FakePlatformChannel>(&m_messenger, engine::channels::kAppShortcuts);
        m_app = startApp();
    }
    void init() {
        m_token = signIn(QStringLiteral("settings"));
        resetPanel();
    }
    void cleanupTestCase() {
        // The app goes first, while the messenger and the fakes are still there for anything it
        // does on closing. Left to the destructor it would go last, since it is the first member
        // declared.
        m_app.reset();
        NativeChannels::setMessenger(nullptr);
    }

    // Held rows are not asked for again; without rows the tab asks for the count only.
    void coinHistoryPreload() {
        // Clears what the server holds for this token, so that the count of requests below starts
        // from zero.
        businesstest::reset(m_token);
        SettingScreen *screen = openFromNotification();
        QVERIFY(screen != nullptr);
        QVERIFY(QTest::qWaitFor(
            [&] { return businesstest::seen(m_token, QStringLiteral("coin_history")).size() == 1; },
            3000));
        // Index 0 is valid because the wait above ended with exactly one recorded request.
        const ordered_json first = businesstest::seen(m_token, QStringLiteral("coin_history"))[0];
        QCOMPARE(commontest::text(first["query"]["only_count"]), QStringLiteral("true"));
        // The second opening is silent only if rows are already held, so the answer has to arrive
        // before the tab is closed.
        QVERIFY(QTest::qWaitFor([&] { return !business()->coinHistoryList().isEmpty(); }, 3000));
        closeTop();

        screen = openFromNotification();
        QVERIFY(screen != nullptr);
        QTest::qWait(300);  // nothing more is to be asked: a bounded look
        // Still the one request from the first opening.
        QCOMPARE(businesstest::seen(m_token, QStringLiteral("coin_history")).size(),
                 std::size_t(1));
        closeTop();
    }

    // A normal login sees every row but the administrators' one; a linked login neither
    // the edit icon nor the linked-devices, delete and logout rows.
    void rows_data() {
        QTest::addColumn<bool>("linked");
        QTest::addColumn<bool>("admin");
        QTest::addColumn<QStringList>("rows");
        // The lists give the order on the screen as well as the choice of rows, because they are
        // compared as a whole with what the tab reports.
        QTest::newRow("normal") << false << false
                                << QStringList{"policies",      "share",    "settings",
                                               "linkedDevices", "FeedBack", "deleteaccount",
                                               "logout"};
        QTest::newRow("linked") << true << false
                                << QStringList{"policies", "share", "settings", "FeedBack"};
        // Being an administrator adds the serverHealth row at the end, while the rows withheld
        // from a linked login stay withheld.
        QTest::newRow("linked administrator")
            << true << true
            << QStringList{"policies", "share", "settings", "FeedBack", "serverHealth"};
    }
    void rows() {
        QFETCH(bool, linked);
        QFETCH(bool, admin);
        QFETCH(QStringList, rows);
        // Signs in again over the login from init, this time with the kind of account the data row
        // asks for.
        m_token = signIn(QStringLiteral("settings-rows"), linked, admin);
        SettingScreen *screen = openFromNotification();
        QVERIFY(screen != nullptr);
        QCOMPARE(screen->rowKeys(), rows);
        for (const QString &key : rows) {
            // Checks each row on the screen as well as in the list of keys: it has to be shown, be
            // a tile and draw its icon. The key goes into the message, so a failure names the row.
            auto *tile = qobject_cast<ActionTileWithIcon *>(row(screen, key));
            QVERIFY2(tile != nullptr, qPrintable(key));
            QVERIFY2(drawsItsIcon(tile), qPrintable(key));
        }
        // One comparison covers both directions: the edit icon has to be there for a normal login
        // and absent for a linked one.
        QCOMPARE(shown(screen, QStringLiteral("SettingsEditProfile")) != nullptr, !linked);
        QCOMPARE(shown<TextElement>(screen, QStringLiteral("SettingsUserName"))->text(),
                 QStringLiteral("Asha Traders"));
        if (!linked) {
            shot(*m_app, screen, QStringLiteral("settings-tab"));
        }
        closeTop();
    }

    // The dashboard's settings button puts the tab on the panel stack; two quick clicks
    // on a row push its page once.
    void fromTheDashboardAndQuickTaps() {
        // Gives the dashboard businesses to list, scripted before it is made.
        QVERIFY(
            businesstest::script(m_token, QStringLiteral("my_bussinesses"),
                                 {.fixture = QStringLiteral("more/businesses.json"), .times = 0}));
        auto *dashboard = qobject_cast<NewInvoiceDashboard *>(
            ScreenRegistry::make(ScreenKey::NewInvoiceDashboard{true}, "settings test"));
        nav()->pushPage(QStringLiteral("dashboard"), [dashboard](QWidget *) { return dashboard; });
        QWidget *button = nullptr;
        // The condition keeps the button it finds, so there is no need to look it up again after
        // the wait.
        QVERIFY(QTest::qWaitFor(
            [&] {
                return (button = shown(dashboard, QStringLiteral("DashboardSettings"))) != nullptr;
            },
            5000));
        click(button);
        // From the dashboard the tab goes on the panel stack and not on the navigator, which is
        // why it is looked up there and not with openFromNotification.
        auto *screen = qobject_cast<SettingScreen *>(topPanelScreen());
        QVERIFY(screen != nullptr);
        // A real clock now: the second push within 600 ms is dropped.
        panel()->setClock({});
        // A clock that stands still at 0 puts both taps at the same instant. The gap is 0 ms,
        // inside the 600 ms limit, however slow the machine is.
        panel()->setClock([] { return std::int64_t(0); });
        // The panel stack only holds the screen, so it is shown by itself to get a layout.
        screen->show();
        QVERIFY(widgetwaits::laidOut(screen));
        // Counted before the taps, so the check does not depend on how many pages are already
        // stacked.
        const int before = int(panel()->stack().size());
        ActionTileWithIcon *policies = qobject_cast<ActionTileWithIcon *>(
            screen->findChild<QWidget *>(QStringLiteral("SettingsRow:policies")));
        QVERIFY(policies != nullptr);
        policies->tap();
        policies->tap();
        QTRY_COMPARE(int(panel()->stack().size()), before + 1);
        // The top page is recognised by the class name in its meta-object, which shows that the
        // push that counted was the policies page.
        QCOMPARE(QString::fromLatin1(topPanelScreen()->metaObject()->className()),
                 QStringLiteral("AccountPolicy"));
        // Undoes the show above; the screen itself stays with the panel stack.
        screen->hide();
        nav()->pop();
        widgetwaits::runQueued();
    }

    // "Yes" twice sends one sign-out; a refused one keeps the businesses, an accepted one
    // returns to the sign-in screen.
    void logout() {
        QVERIFY(
            businesstest::script(m_token, QStringLiteral("my_bussinesses"),
                                 {.fixture = QStringLiteral("more/businesses.json"), .times = 0}));
        // The list has to be loaded before the sign-out. Otherwise an empty list would say nothing
        // about what a refusal keeps or an acceptance clears.
        bool listed = false;
        business()->MyBusineesList(nullptr, false, {},
                                   Completion<bool>([&](bool) { listed = true; }));
        QVERIFY(QTest::qWaitFor([&] { return listed; }, 5000));
        QVERIFY(!business()->businessList().isEmpty());

        // A refusal that arrives as HTTP 200 with success set to false, so the app has to judge by
        // the body and not by the status code.
        QVERIFY(commontest::call(HttpMethod::post, QStringLiteral("test/home/script"),
                                 {{"token", m_token.toStdString()},
                                  {"route", "log_out"},
                                  {"status", 200},
                                  {"body", {{"success", false}, {"message", "Try later"}}}})
                    .value("status", false));
        SettingScreen *screen = openFromNotification();
        click(row(screen, QStringLiteral("logout")));
        QWidget *yes = nullptr;
        // The confirmation is looked for under the navigator, since it is not a child of the
        // settings screen.
        QVERIFY(QTest::qWaitFor(
            [&] { return (yes = shown(nav(), QStringLiteral("LogoutYes"))) != nullptr; }, 2000));
        shotWindow(*m_app, QStringLiteral("settings-logout"));
        // The second tap lands while the first sign-out runs.
        QTest::mouseClick(yes, Qt::LeftButton, {}, yes->rect().center());
        // Has to be true immediately after the first click. It proves that the second click falls
        // into the running sign-out and not after it.
        QVERIFY(auth()->isLoggingOut());
        QTest::mouseClick(yes, Qt::LeftButton, {}, yes->rect().center());
        // The flag drops when the answer has been dealt with, so from here on the effects of the
        // refusal can be read.
        QVERIFY(QTest::qWaitFor([&] { return !auth()->isLoggingOut(); }, 5000));
        QTest::qWait(100);  // the second tap is to send nothing: a bounded look
        QCOMPARE(logOuts(), 1);
        QVERIFY(!business()->businessList().isEmpty());
        // A refused sign-out leaves the session usable: the token is still stored, just as the
        // businesses are still held.
        QVERIFY(PrefUtils::getToken().has_value());

        // Removes the scripted refusal, so the next sign-out is answered normally.
        commontest::call(HttpMethod::post, QStringLiteral("test/home/reset"),
                         {{"token", m_token.toStdString()}});
        // Finding the button still on show proves that the refusal left the question open, so the
        // user can try again without going back to the row.
        yes = shown(nav(), QStringLiteral("LogoutYes"));
        QVERIFY(yes != nullptr);
        click(yes);
        QVERIFY(QTest::qWaitFor(
            [&] { return qobject_cast<LoginScreen *>(nav()->topRoute()->content()) != nullptr; },
            5000));
        // An accepted sign-out clears both things the refusal kept, the held businesses and the
        // stored token.
        QVERIFY(business()->businessList().isEmpty());
        QVERIFY(!PrefUtils::getToken().has_value());
        nav()->popUntil([](const QString &name) { return name == QLatin1String("/"); });
        widgetwaits::runQueued();
    }

    // The deletion asks for a code with "+" and the stored code and the stored number. Once
    // the server takes it, the session ends there as a sign-out ends it and the sheet says
    // what follows; a refused code or sign-out says so and keeps everything stored.
    void deleteAccount_data() {
        QTest::addColumn<QString>("mobile");
        QTest::addColumn<bool>("signOutRefused");
        QTest::addColumn<int>("logOutsSent");
        QTest::addColumn<bool>("signedOut");
        QTest::addColumn<QString>("message");
        // Here the server turns down the code request itself. The expected 0 sign-outs shows that
        // no sign-out is tried before a code has been accepted.
        QTest::newRow("code refused")
            << "12345" << false << 0 << false
            << "The account could not be deleted. You are still signed in.";
        // The message ends with the number the code went to, written as the country code, a blank
        // and the stored number.
        QTest::newRow("accepted") << "9876501234" << false << 1 << true
                                  << "Account deletion requested. You are signed out; confirm "
                                     "it with the code sent to +91 9876501234.";
        // The code is accepted and the sign-out is not: one sign-out is sent, yet token and number
        // have to stay stored.
        QTest::newRow("sign-out refused")
            << "9876501235" << true << 1 << false
            << "Account deletion was requested, but this device could not sign out. You are "
               "still signed in.";
    }
    void deleteAccount() {
        QFETCH(QString, mobile);
        QFETCH(bool, signOutRefused);
        QFETCH(int, logOutsSent);
        QFETCH(bool, signedOut);
        QFETCH(QString, message);
        // Stored over the number from the sign-in, because the deletion takes its number from the
        // preferences.
        PrefUtils::setMobile(mobile);
        // Clears the server's record for this number, so that exactly one code request can be
        // expected later.
        commontest::call(HttpMethod::post, QStringLiteral("test/auth/reset"),
                         {{"mobile_no", mobile.toStdString()}});
        if (signOutRefused) {
            commontest::call(HttpMethod::post, QStringLiteral("test/home/script"),
                             {{"token", m_token.toStdString()},
                              {"route", "log_out"},
                              {"status", 200},
                              {"body", {{"success", false}, {"message", "Session busy"}}}});
        }
        takeNotices();
        SettingScreen *screen = openFromNotification();
        click(row(screen, QStringLiteral("deleteaccount")));
        ActionTileWithIcon *tile = nullptr;
        // The sheet comes up over time, so the wait covers the sheet, the tile inside it and the
        // tile being visible. A click before that would have no target.
        QVERIFY(QTest::qWaitFor(
            [&] {
                auto *sheet = shown(nav(), QStringLiteral("Alertbottomsheet"));
                tile = sheet ? sheet->findChild<ActionTileWithIcon *>() : nullptr;
                return tile != nullptr && tile->isVisible();
            },
            widgetwaits::kTimeoutMs));
        QVERIFY(widgetwaits::laidOut(tile));
        click(tile);
        QVERIFY(QTest::qWaitFor([&] { return sendOtps(mobile).size() == 1; }, 3000));
        // The size was just found to be 1, so the first entry exists and is the request made by
        // this click.
        const ordered_json fields = sendOtps(mobile)[0];
        QCOMPARE(commontest::text(fields["country_code"]), QStringLiteral("+91"));
        QCOMPARE(commontest::text(fields["mobile_no"]), mobile);
        // Taking the notices removes them from the queue, so each poll adds its share here. The
        // search then covers all of them, and a failure can list what was said instead.
        QStringList said;
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         said << takeNotices();
                         return said.contains(message);
                     },
                     5000),
                 qPrintable(said.join(QLatin1Char('|'))));
        // Checked after the message has appeared, when the sign-out, if there was one, has been
        // answered.
        QCOMPARE(logOuts(), logOutsSent);
        // Token and number share one fate: both are gone after a complete deletion request, and
        // both are kept after either refusal.
        QCOMPARE(PrefUtils::getToken().has_value(), !signedOut);
        QCOMPARE(PrefUtils::getMobile().has_value(), !signedOut);
        QVERIFY(shown(nav(), QStringLiteral("DeleteAccountLoading")) == nullptr);
        QCOMPARE(qobject_cast<LoginScreen *>(nav()->topRoute()->content()) != nullptr, signedOut);
        // Takes back a scripted sign-out refusal, so that it does not meet a later case.
        commontest::call(HttpMethod::post, QStringLiteral("test/home/reset"),
                         {{"token", m_token.toStdString()}});
        nav()->popUntil([](const QString &name) { return name == QLatin1String("/"); });
        widgetwaits::runQueued();
    }

    // The choice x the system x a stored accent: the dark flag, the accent and isDarkTheme.
    void theme_data() {
        QTest::addColumn<int>("choice");
        QTest::addColumn<bool>("systemDark");
        QTest::addColumn<QString>("storedColour");  // empty: none stored
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("primary");
        QTest::addColumn<QString>("stored");  // "absent", "false", "true"
        const QString none;
        const QString accent = QStringLiteral("#D81B60");
        const QString fallback = QString::fromLatin1(ThemeChoice::kDefaultPrimaryColor);
        const QString black = QString::fromLatin1(LiveTheme::kDarkPrimary);
        // Dark mode uses its own primary colour even though an accent is stored. Following the
        // system is expected to leave no stored choice, hence "absent".
        QTest::newRow("system, dark") << 0 << true << accent << true << black << "absent";
        QTest::newRow("system, light, accent")
            << 0 << false << accent << false << accent << "absent";
        QTest::newRow("system, light, none") << 0 << false << none << false << fallback << "absent";
        // The system is dark here and the choice is light, so the row shows that a fixed choice
        // wins over the system.
        QTest::newRow("light, accent") << 1 << true << accent << false << accent << "false";
        QTest::newRow("light after dark, none")
            << 1 << false << none << false << fallback << "false";
        QTest::newRow("dark, accent") << 2 << false << accent << true << black << "true";
        QTest::newRow("dark, none") << 2 << true << none << true << black << "true";
    }
    void theme() {
        QFETCH(int, choice);
        QFETCH(bool, systemDark);
        QFETCH(QString, storedColour);
        QFETCH(bool, dark);
        QFETCH(QString, primary);
        QFETCH(QString, stored);
        // With no accent the key is removed instead of being set to an empty text, so that the
        // fallback colour is really needed.
        if (storedColour.isEmpty()) {
            PrefStore::remove(QStringLiteral("primarycolor"));
        } else {
            PrefUtils::setprimarycolor(storedColour);
        }
        // Set before the choice is made, because following the system means asking this channel.
        m_theme->answer(QStringLiteral("isDark"), systemDark);
        // Dark first, so that the choice has something to undo.
        ThemeChoice::apply(ThemeChoice::outcomeFor(2, false, {}));
        SettingScreen *screen = openFromNotification();
        click(row(screen, QStringLiteral("settings")));
        QWidget *page = topPanelScreen();
        QVERIFY(qobject_cast<SettingsAccount *>(page) != nullptr);
        // Closes the settings tab that covers the navigator, so that the page pushed next lies on
        // top and takes the clicks.
        nav()->topRoute()->close();  // the panel page is drawn by itself here
        widgetwaits::runQueued();
        nav()->pushPage(QStringLiteral("account"), [page](QWidget *) { return page; });
        QVERIFY(widgetwaits::laidOut(page));
        click(waitShown(page, QStringLiteral("SettingsThemeRow")));
        auto *sheet = shown<ThemeScreen>(nav());
        QVERIFY(sheet != nullptr);
        // The sheet has to show option 2, the dark choice applied at the start, before a new one
        // is clicked.
        QVERIFY(QTest::qWaitFor([&] { return sheet->selected() == 2; }, 1000));
        // The number of the choice is its place in this list: 0 follows the system, 1 is light and
        // 2 is dark.
        const QString option = QStringList{"default", "light", "dark"}[choice];
        auto *mark = shown<QRadioButton>(sheet, QStringLiteral("ThemeOption:") + option);
        QVERIFY(mark != nullptr);
        // The sheet may be deleted when it closes itself, so the wait below goes through a guarded
        // pointer.
        const QPointer<ThemeScreen> alive(sheet);
        clickMark(mark);
        // The sheet closes itself after a choice.
        QVERIFY(QTest::qWaitFor([&] { return alive.isNull() || !alive->isVisible(); }, 2000));
        QCOMPARE(appIsDark, dark);
        QCOMPARE(appPrimaryColor, primary);
        // The stored choice has three states, and an absent value is not the same as false.
        // Turning them into words lets one comparison tell them apart.
        const std::optional<bool> isDark = PrefUtils::getIsDarkTheme();
        QCOMPARE(!isDark ? QStringLiteral("absent")
                         : (*isDark ? QStringLiteral("true") : QStringLiteral("false")),
                 stored);
        if (choice == 2) {
            shotWindow(*m_app, QStringLiteral("settings-dark"));
        }
        nav()->popUntil([](const QString &name) { return name == QLatin1String("/"); });
        // Leaves the light theme and no accent behind, so the next row and the later cases do not
        // inherit this row's colours.
        ThemeChoice::apply(ThemeChoice::outcomeFor(1, false, {}));
        PrefStore::remove(QStringLiteral("primarycolor"));
        widgetwaits::runQueued();
    }

    // Following the system takes its later changes too; a fixed choice does not.
    void followsTheSystem() {
        ThemeChoice::applyAtStartup();
        // No stored choice means following the system, so the dark event sent next has to reach
        // the theme.
        PrefUtils::setTheme(std::nullopt);
        m_theme->send(QStringLiteral("onThemeChanged"), {{"dark", true}});
        QVERIFY(appIsDark);
        PrefUtils::setTheme(false);
        m_theme->send(QStringLiteral("onThemeChanged"), {{"dark", false}});
        m_theme->send(QStringLiteral("onThemeChanged"), {{"dark", true}});
        QVERIFY(appIsDark);  // the light choice would not have been made by this event
        // Puts the light theme back for the cases that follow.
        ThemeChoice::apply(ThemeChoice::outcomeFor(1, false, {}));
    }

    // Hindi from a saved table relabels the page and the shortcuts and stays chosen; the
    // sheet stays open. A language without any table keeps English.
    void language() {
        QDir().mkpath(TranslationService::overrideDirectory());
        const QString saved = TranslationService::overrideDirectory() + QStringLiteral("/hi.json");
        // QFile::copy refuses to overwrite, so a table left by an earlier run would make the copy
        // fail.
        QFile::remove(saved);
        QVERIFY(QFile::copy(
            qEnvironmentVariable("TANDIRO_FIXTURES") + QStringLiteral("/i18n/hi_small.json"),
            saved));
        auto *page = new SettingsAccount();
        nav()->pushPage(QStringLiteral("account"), [page](QWidget *) { return page; });
        QVERIFY(widgetwaits::laidOut(page));
        click(waitShown(page, QStringLiteral("SettingsLanguageRow")));
        auto *sheet = shown<LanguageScreen>(nav());
        QVERIFY(sheet != nullptr);
        // The case needs English as its starting point; otherwise choosing Hindi might not be a
        // change.
        QCOMPARE(sheet->selected(), QStringLiteral("en"));
        // Drops the calls made so far, so that the count of 1 below belongs to the change of
        // language.
        m_shortcuts->calls.clear();
        clickMark(shown<QRadioButton>(sheet, QStringLiteral("LanguageOption:hi")));
        QVERIFY(
            QTest::qWaitFor([&] { return PrefUtils::getlanguage() == QLatin1String("hi"); }, 2000));
        // Reads the titles afresh on each call, because the page is relabelled some time after the
        // preference has changed. Titles hidden below the page are left out.
        const auto shownTitles = [&] {
            QStringList texts;
            for (auto *text :
                 page->findChildren<TextElement *>(QStringLiteral("SettingsRowTitle"))) {
                if (text->isVisibleTo(page)) {
                    texts << text->text();
                }
            }
            return texts;
        };
        QTRY_VERIFY2(shownTitles().contains(QStringLiteral("थीम")),
                     qPrintable(shownTitles().join('|')));
        // Unlike the theme sheet, this one has to stay open after a choice; the next click uses
        // the same sheet.
        QVERIFY(sheet->isVisible());
        QVERIFY(
            QTest::qWaitFor([&] { return m_shortcuts->count("setDynamicShortcuts") == 1; }, 2000));
        // The arguments are searched as one JSON text. The dump keeps letters outside ASCII as
        // UTF-8, so the Hindi words can be found in it directly.
        const QString message =
            QString::fromStdString(m_shortcuts->argumentsOf("setDynamicShortcuts").dump());
        QVERIFY2(message.contains(QStringLiteral("बिक्री काउंटर")), qPrintable(message));
        QVERIFY(message.contains(QStringLiteral("प्रोफ़ाइल")));
        shotWindow(*m_app, QStringLiteral("settings-hindi"));

        // Back to English, then a language nothing holds a table for.
        clickMark(shown<QRadioButton>(sheet, QStringLiteral("LanguageOption:en")));
        QVERIFY(
            QTest::qWaitFor([&] { return PrefUtils::getlanguage() == QLatin1String("en"); }, 2000));
        // Clears older notices, so the message found below comes from the attempt with "zz".
        takeNotices();
        // Called directly and not through a radio button, which lets the case try a code of its
        // own choosing.
        sheet->choose(QStringLiteral("zz"));
        QStringList notices;
        // Each try takes the new notices and adds them to the list, so a message seen in an early
        // poll is not lost.
        QTRY_VERIFY(
            (notices << takeNotices()).contains(QStringLiteral("This language is not available")));
        // After the failed change the stored language and the one in use both have to be English;
        // if they differed, the next start would not match the screen.
        QCOMPARE(PrefUtils::getlanguage(), QStringLiteral("en"));
        QCOMPARE(TranslationService::instance().currentLanguage(), QStringLiteral("en"));
        // Removes the copied table, so that a later start does not find it.
        QFile::remove(saved);
        nav()->popUntil([](const QString &name) { return name == QLatin1String("/"); });
        widgetwaits::runQueued();
    }

    // The tab in both palettes at a phone and a desktop width, in the shipped faces.
    void looks() {
        AppFonts::loadFaces(qEnvironmentVariable("TANDIRO_BIN") +
                            QStringLiteral("/data/assets/fonts"));
        // Loaded before it is named as the default. The default face holds for the rest of the
        // process, and QTest runs the cases in the order of their declaration, so this one comes
        // last.
        AppFonts::setDefaultFace(QStringLiteral("Manrope"));
        // The renderer is given a way to open the tab and a way to close it, and returns what it
        // objects to as a list of texts. The QVERIFY inside the lambda ends just the lambda, while
        // the failure is still recorded.
        const QStringList faults = screenlooks::render(
            QStringLiteral("settings"), m_app->window,
            [this] { QVERIFY(openFromNotification() != nullptr); }, [this] { closeTop(); });
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
        // The pictures were drawn at more than one width, so the shared window is given a desktop
        // size again.
        m_app->window.resize(1280, 860);
    }
};

// Supplies main with a QApplication, which widgets need, and runs the private slots. The generated
// meta-object code included after it belongs to the class defined in this source file.
QTEST_MAIN(SettingsTabTest)
#include "test_settings_tab.moc"
