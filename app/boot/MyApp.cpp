/*
 * Builds the root widget: a navigator with its named routes, wrapped in a translation scope that
 * fills the window. The constructor subscribes to the settings provider, applies the settings once
 * and only then pushes the first page. Later notifications run applySettings again, which
 * refreshes the theme copy, the window title and the locale.
 */
#include "boot/MyApp.h"

#include <QLocale>
#include <QVBoxLayout>

#include "boot/Splashsreen.h"
#include "core/container/ProviderContainer.h"
#include "core/preferences/PrefUtils.h"
#include "dashboard/NewInvoiceListing.h"
#include "home/storage/ManageStorageScreen.h"
#include "printerscreens/PrinterSettingsScreen.h"
#include "state/CommonProvider.h"
#include "ui/ComponentGallery.h"
#include "ui/NavigatorKey.h"
#include "ui/ScreenRegistry.h"
#include "ui/TranslationScope.h"

namespace {

// A named route builds its screen through the rights check like every other road.
Navigator::WidgetBuilder gatedRoute(const QString &screen,
                                    std::function<QWidget *(QWidget *parent)> build) {
    // The outer lambda owns build, while the inner one only refers to it and is valid just for the
    // duration of this call.
    return [screen, build = std::move(build)](QWidget *parent) {
        return ScreenRegistry::makeNamed(
            screen, [&build, parent] { return build(parent); }, "MyApp route");
    };
}

}  // namespace

// "/profile" has no gatedRoute around it because it asks ScreenRegistry by key, and it ignores the
// parent it is given.
QHash<QString, Navigator::WidgetBuilder> MyApp::routes() {
    return {
        {QStringLiteral("/"), gatedRoute(QStringLiteral("Splashsreen"),
                                         [](QWidget *parent) { return new Splashsreen(parent); })},
        {ManageStorageScreen::routeName(),
         gatedRoute(QStringLiteral("ManageStorageScreen"),
                    [](QWidget *parent) { return new ManageStorageScreen(parent); })},
        {QStringLiteral("/profile"),
         [](QWidget *) { return ScreenRegistry::make(ScreenKey::ProfileTab{}, "MyApp /profile"); }},
        {QStringLiteral("/pos"),
         gatedRoute(QStringLiteral("NewInvoiceListing"),
                    [](QWidget *parent) { return new NewInvoiceListing(parent); })},
        {PrinterSettingsScreen::pageName(),
         gatedRoute(QStringLiteral("PrinterSettingsScreen"),
                    [](QWidget *parent) { return new PrinterSettingsScreen(parent); })},
        {ComponentGallery::routeName(),
         gatedRoute(QStringLiteral("ComponentGallery"),
                    [](QWidget *parent) { return new ComponentGallery(parent); })},
    };
}

MyApp::MyApp(QWidget *window, const QString &initialRoute, QWidget *parent)
    : QWidget(parent), m_window(window) {
    setObjectName(QStringLiteral("MyApp"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_navigator = new Navigator();
    m_navigator->setObjectName(QStringLiteral("rootNavigator"));
    m_navigator->setKey(navigatorKey);
    // The routes must be known before pushNamed at the end of the constructor looks one up.
    m_navigator->setNamedRoutes(routes());
    m_scope = new TranslationScope(m_navigator, this);
    layout->addWidget(m_scope);

    ProviderContainer &container = appContainer();
    const QString language = PrefUtils::getlanguage();
    // Watching starts before the locale is set, so a notification from setAppLocale already
    // reaches applySettings. With no stored language the app locale becomes "en".
    CommonProvider *common = container.watch(commonProvider, this, [this] { applySettings(); });
    common->setAppLocale(language.isEmpty() ? QStringLiteral("en") : language);

    // Called directly so that theme, title and locale are in place before the first page is built,
    // whether or not a notification came.
    applySettings();
    m_navigator->pushNamed(initialRoute);
}

void MyApp::applySettings() {
    // The theme mode is always light, so the current theme is the one in use.
    m_theme = appContainer().read(commonProvider)->currentTheme();
    // The window may be null or already destroyed; the QPointer then reads as null and the title
    // is skipped.
    if (m_window) {
        m_window->setWindowTitle(title());
    }
    // English (United States) is the one supported locale, so every language the
    // settings choose resolves to it for dates and numbers.
    const QLocale locale(QLocale::English, QLocale::UnitedStates);
    // The default covers QLocale objects created without a locale from now on; setLocale below
    // covers this widget and the children that inherit from it.
    QLocale::setDefault(locale);
    setLocale(locale);
}
