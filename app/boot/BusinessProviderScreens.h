#pragma once

class AddBusinesProvider;

// Fills in what the business state shows: the loading dialog, the onboarding intro
// (from the screen registry) and the root navigator's screen. The new-sale host registers its own
// pop action.
namespace BusinessProviderScreens {
void install(AddBusinesProvider &provider);
}
