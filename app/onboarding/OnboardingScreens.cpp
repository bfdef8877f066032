#include "onboarding/OnboardingScreens.h"

#include "onboarding/InvoiceIntroScreen.h"
#include "ui/AppRouteScreens.h"

void registerOnboardingScreens(AppRouteScreens &screens) {
    screens.invoiceIntro = [](bool isRoot) -> QWidget * {
        return new InvoiceIntroScreen(PageType::POS, isRoot);
    };
}
