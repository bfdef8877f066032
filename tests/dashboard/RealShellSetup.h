#pragma once

#include <QString>
#include <QTest>

#include "boot/AppScreens.h"
#include "boot/SettingsProviderSeams.h"
#include "core/async/Completion.h"
#include "core/base/AppPaths.h"
#include "core/container/ProviderContainer.h"
#include "core/i18n/TranslationProvider.h"
#include "core/preferences/PrefStore.h"
#include "core/theme/AppFonts.h"
#include "home/BottomBar.h"
#include "home/HomeRoutes.h"
#include "ui/NavRoute.h"
#include "ui/Navigator.h"
#include "ui/PanelNavigationProvider.h"
#include "ui/ScreenNotices.h"
#include "ui/ThinScrollBarStyle.h"

namespace realshell {

// What the app's start-up gives a test of the real home shell: clean preferences, the
// shipped faces, English, the app's own screens and services. False when English did not
// load.
inline bool prepare() {
    PrefStore::init();
    PrefStore::clear();
    AppPaths::setAssetsDirectory(qEnvironmentVariable("TANDIRO_ASSETS"));
    AppFonts::loadFaces(qEnvironmentVariable("TANDIRO_BIN") + QStringLiteral("/data/assets/fonts"));
    AppFonts::setDefaultFace(QStringLiteral("Manrope"));
    ThinScrollBarStyle::install();
    installNoticePresenter();
    bool english = false;
    TranslationProvider::instance().changeLanguage(QStringLiteral("en"), nullptr,
                                                   Completion<>([&english] { english = true; }));
    if (!QTest::qWaitFor([&english] { return english; }, 5000)) {
        return false;
    }
    registerAppScreens();
    connectSettingsProvider(appContainer());
    installHomeServices();
    return true;
}

// The home shell among the navigator's routes.
inline BottomBar *shell(Navigator *navigator) {
    for (NavRoute *route : navigator->routes()) {
        if (auto *home = qobject_cast<BottomBar *>(route->content())) {
            return home;
        }
    }
    return nullptr;
}

// The screen on top: a window page above the shell, else the top panel page, else the
// module page, else the shell's root screen.
inline QWidget *topScreen(Navigator *navigator) {
    NavRoute *top = navigator->topRoute();
    if (top != nullptr && !top->holdsPanels()) {
        return top->content();
    }
    PanelNavigationProvider *panel = appContainer().read(panelNavProvider);
    if (const auto page = panel->current()) {
        return page->screen;
    }
    if (const auto page = panel->modulePage()) {
        return page->screen;
    }
    BottomBar *home = shell(navigator);
    return home != nullptr ? home->rootScreen() : nullptr;
}

}  // namespace realshell
