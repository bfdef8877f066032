/*
 * Ties three onboarding screen keys to functions that build the matching widget without a parent,
 * so ownership is left to the caller.
 */
#include "onboarding/OnboardingScreens.h"

#include "onboarding/BusinessUnderReview.h"
#include "onboarding/InvoiceIntroScreen.h"
#include "onboarding/InvoiceRegistrer.h"
#include "ui/ScreenRegistry.h"

void registerOnboardingScreens() {
    ScreenRegistry::add<ScreenKey::InvoiceIntroScreen>(
        [](const ScreenKey::InvoiceIntroScreen &key) -> QWidget * {
            return new InvoiceIntroScreen(PageType::POS, key.isRoot);
        });
    ScreenRegistry::add<ScreenKey::BusinessUnderReview>(
        [](const ScreenKey::BusinessUnderReview &key) -> QWidget * {
            return new BusinessUnderReview(key.business);
        });
    // A key carrying a business opens the form for editing it; one without a business opens it for
    // a new registration.
    ScreenRegistry::add<ScreenKey::InvoiceRegistrer>(
        [](const ScreenKey::InvoiceRegistrer &key) -> QWidget * {
            return new InvoiceRegistrer(PageType::POS, key.business, key.pageName);
        });
}
