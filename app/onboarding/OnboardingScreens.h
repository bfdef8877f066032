#pragma once

struct AppRouteScreens;

// Puts the onboarding intro into the shared route table, where the home shell and the
// business state open it.
void registerOnboardingScreens(AppRouteScreens &screens);
