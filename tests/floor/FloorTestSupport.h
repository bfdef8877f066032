#pragma once

#include <QString>
#include <QTest>
#include <QUuid>
#include <QVBoxLayout>
#include <QWidget>

#include "boot/AppScreens.h"
#include "boot/SettingsProviderSeams.h"
#include "core/async/Completion.h"
#include "core/base/AppPaths.h"
#include "core/container/ProviderContainer.h"
#include "core/i18n/TranslationProvider.h"
#include "core/preferences/PrefStore.h"
#include "core/preferences/PrefUtils.h"
#include "home/HomeRoutes.h"
#include "shared/BusinessTestSupport.h"
#include "shared/CatalogueTestSupport.h"
#include "state/AddBusinesProvider.h"
#include "ui/Navigator.h"
#include "ui/NavigatorKey.h"

namespace floortest {

// The app as the floor's tests start it: fresh preferences, English, the start-up's
// screens and services, and a new token of the prefix whose businesses and stock list
// answer with the fixtures. The token, or none when the language did not load or the
// server refused the scripts.
inline QString startSignedIn(const QString &prefix, const QString &businesses,
                             const QString &menu) {
    PrefStore::init();
    PrefStore::clear();
    AppPaths::setAssetsDirectory(qEnvironmentVariable("TANDIRO_ASSETS"));
    bool english = false;
    TranslationProvider::instance().changeLanguage(QStringLiteral("en"), nullptr,
                                                   Completion<>([&english] { english = true; }));
    if (!QTest::qWaitFor([&english] { return english; }, 15000)) {
        return {};
    }
    registerAppScreens();
    connectSettingsProvider(appContainer());
    installHomeServices();
    const QString token = prefix + QUuid::createUuid().toString(QUuid::WithoutBraces);
    PrefUtils::setToken(token);
    PrefUtils::setdeviceId(prefix + QStringLiteral("device"));
    const bool scripted = businesstest::script(token, QStringLiteral("my_bussinesses"),
                                               {.fixture = businesses, .times = 0}) &&
                          cataloguetest::script(token, QStringLiteral("stock_list"),
                                                {.body = nullptr, .fixture = menu, .times = 0});
    return scripted ? token : QString();
}

// The root navigator filling the window, shown at 1280 by 900.
inline Navigator *mountNavigator(QWidget &window) {
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *navigator = new Navigator(&window);
    navigator->setKey(navigatorKey);
    layout->addWidget(navigator);
    navigator->pushPage(QStringLiteral("/"), [](QWidget *) { return new QWidget(); });
    window.resize(1280, 900);
    window.show();
    return QTest::qWaitForWindowExposed(&window) ? navigator : nullptr;
}

// The account's businesses read once; true when the list answered.
inline bool loadBusinesses(AddBusinesProvider &business) {
    bool done = false;
    business.MyBusineesList(nullptr, false, {}, Completion<bool>([&done](bool) { done = true; }));
    return QTest::qWaitFor([&done] { return done; }, 15000);
}

}  // namespace floortest
