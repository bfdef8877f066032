/*
 * Ties the business profile pages to the app's navigation: the registry gets a factory for each
 * screen key, and a command-line switch can push the create page. The switch makes its page
 * through the same registry, so registration must have run before the start-up callback fires.
 */
#include "businessprofile/BusinessProfileScreens.h"

#include "businessprofile/BusinessAddoffer.h"
#include "businessprofile/BusinessAwardRecognition.h"
#include "businessprofile/BusinessCreate.h"
#include "businessprofile/BusinessInfo.h"
#include "businessprofile/BusinessOffers.h"
#include "core/async/OneShotSignal.h"
#include "core/container/AppGlobals.h"
#include "ui/Navigator.h"
#include "ui/NavigatorKey.h"
#include "ui/ScreenRegistry.h"

namespace BusinessProfileScreens {

void registerBusinessProfileScreens() {
    // These keys carry nothing the factories use; each request gets a new page without a parent.
    ScreenRegistry::add<ScreenKey::BusinessCreate>(
        [](const ScreenKey::BusinessCreate &) { return new BusinessCreate(); });
    ScreenRegistry::add<ScreenKey::BusinessInfo>(
        [](const ScreenKey::BusinessInfo &) { return new BusinessInfo(); });
    ScreenRegistry::add<ScreenKey::BusinessOffers>(
        [](const ScreenKey::BusinessOffers &) { return new BusinessOffers(); });
    ScreenRegistry::add<ScreenKey::BusinessAddoffer>(
        [](const ScreenKey::BusinessAddoffer &) { return new BusinessAddoffer(); });
    ScreenRegistry::add<ScreenKey::BusinessAwardRecognition>(
        [](const ScreenKey::BusinessAwardRecognition &) { return new BusinessAwardRecognition(); });
}

void openFromCommandLine(const QStringList &arguments) {
    if (!arguments.contains(QStringLiteral("--business-profile"))) {
        return;
    }
    // Pushing waits for the end of the boot navigation, so the page lands above the first screen.
    // Without a navigator at that moment the switch has no effect.
    bootNavigationComplete().whenComplete(nullptr, [] {
        if (Navigator *root = navigatorKey.currentState()) {
            root->pushPage(QString(), [](QWidget *) -> QWidget * {
                return ScreenRegistry::make(ScreenKey::BusinessCreate{}, "--business-profile");
            });
        }
    });
}

}  // namespace BusinessProfileScreens
