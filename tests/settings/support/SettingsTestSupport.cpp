/*
 * Runs the application's own start-up steps inside a test process and offers small actions on the
 * result. startApp() has to come first, since it prepares the preferences, language, screens and
 * providers the rest relies on; signIn() and resetPanel() then give a test a known user and an
 * empty panel. Notices go into one list for the whole process, which takeNotices() hands out and
 * empties.
 */
#include "settings/support/SettingsTestSupport.h"

#include "auth/AuthProvider.h"
#include "boot/AppScreens.h"
#include "boot/SettingsProviderSeams.h"
#include "core/base/AppPaths.h"
#include "core/base/Notices.h"
#include "core/container/ProviderContainer.h"
#include "core/i18n/TranslationProvider.h"
#include "core/preferences/PrefStore.h"
#include "core/preferences/PrefUtils.h"
#include "home/HomeRoutes.h"
#include "shared/WidgetWaits.h"
#include "ui/NavigatorKey.h"
#include "ui/PanelNavigationProvider.h"
#include "ui/PlaceholderPage.h"

namespace settingstest {

namespace {
// Handed out by reference, so the presenter adds to the very list that takeNotices() clears.
QStringList &noticeLog() {
    static QStringList log;
    return log;
}
}  // namespace

std::unique_ptr<SettingsWindow> startApp() {
    PrefStore::init();
    // Emptied before the later steps can read anything an earlier run stored.
    PrefStore::clear();
    AppPaths::setAssetsDirectory(qEnvironmentVariable("TANDIRO_ASSETS"));
    setNoticePresenter([](const Notice &notice) { noticeLog() << notice.text; });
    bool english = false;
    TranslationProvider::instance().changeLanguage(QStringLiteral("en"), nullptr,
                                                   Completion<>([&english] { english = true; }));
    // A missing table only warns, so a failed text comparison later on may have its cause here.
    if (!QTest::qWaitFor([&english] { return english; }, 5000)) {
        qWarning("the English table did not load");
    }
    registerAppScreens();
    connectSettingsProvider(appContainer());
    installHomeServices();
    auto app = std::make_unique<SettingsWindow>();
    app->window.resize(1280, 860);
    auto *layout = new QVBoxLayout(&app->window);
    layout->setContentsMargins(0, 0, 0, 0);
    // The window is the parent and deletes the navigator, which is why SettingsWindow holds a
    // plain pointer.
    app->navigator = new Navigator(&app->window);
    app->navigator->setKey(navigatorKey);
    layout->addWidget(app->navigator);
    app->navigator->pushPage(QStringLiteral("/"), [](QWidget *) {
        return new PlaceholderPage(QStringLiteral("Splashsreen"));
    });
    app->window.show();
    if (!QTest::qWaitForWindowExposed(&app->window)) {
        qWarning("the window was not shown");
    }
    return app;
}

// The UUID after the prefix, as in "profile-" and 36 characters, keeps what the server records for
// one sign-in apart from all others.
QString signIn(const QString &prefix, bool linked, bool admin) {
    const QString token =
        prefix + QLatin1Char('-') + QUuid::createUuid().toString(QUuid::WithoutBraces);
    PrefUtils::setToken(token);
    PrefUtils::setdeviceId(QStringLiteral("settings-device"));
    PrefUtils::setMobile(QStringLiteral("9876543210"));
    PrefUtils::setcountry();
    PrefUtils::setusername(QStringLiteral("Asha Traders"));
    PrefUtils::setUserAbout(QStringLiteral("Spices and dry fruits"));
    if (linked) {
        PrefUtils::setType();
    } else {
        // Removed explicitly, since an earlier linked sign-in in the same process may have left it
        // behind.
        PrefStore::remove(QStringLiteral("type"));
    }
    PrefUtils::setIsAdmin(admin);
    // Comes after the writes, so that the provider takes up this user's details and not the
    // previous ones.
    appContainer().read(authProvider)->getUserDetails();
    return token;
}

PanelNavigationProvider *panel() {
    return appContainer().read(panelNavProvider);
}

void resetPanel() {
    // Each reading is 1,000,000 past the last, so pushes in a row never look close together. The
    // counter is static and runs on across resets, so time does not go back.
    panel()->setClock([] {
        static std::int64_t now = 0;
        return now += 1'000'000;
    });
    panel()->reset();
    widgetwaits::runQueued();
}

QWidget *topPanelScreen() {
    const auto page = panel()->current();
    return page ? page->screen.data() : nullptr;
}

void click(QWidget *widget) {
    // A failure here returns from click() only; the calling test is marked failed but goes on.
    QVERIFY(widget != nullptr);
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    widgetwaits::runQueued();
}

void shot(SettingsWindow &app, QWidget *screen, const QString &name) {
    if (screen == nullptr) {
        return;
    }
    // The screen is only lent to the page: its parent is remembered, and it is hidden and handed
    // back before pop(), which could otherwise delete it with the page.
    QWidget *parent = screen->parentWidget();
    app.navigator->pushPage(QStringLiteral("shot"), [screen](QWidget *) { return screen; });
    // Past the page's entrance.
    (void)widgetwaits::settled(screen);
    shotWindow(app, name);
    screen->hide();
    screen->setParent(parent);
    app.navigator->pop();
    widgetwaits::runQueued();
}

void shotWindow(SettingsWindow &app, const QString &name) {
    const QString dir = QStringLiteral(TANDIRO_SETTINGS_SHOTS);
    QDir().mkpath(dir);
    app.window.grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

QStringList takeNotices() {
    QStringList taken = noticeLog();
    noticeLog().clear();
    return taken;
}

}  // namespace settingstest
