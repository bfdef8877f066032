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
#include "home/HomeRoutes.h"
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

}  // namespace realshell
