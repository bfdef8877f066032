#pragma once

// Registers the onboarding screens others open: the point-of-sale intro, the under-review
// page of a business not yet active, the registration form (to edit the current business
// too) and the picture viewer.
void registerOnboardingScreens();
