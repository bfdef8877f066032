#pragma once

#include <QString>

class OneShotSignal;

// Process-wide values every screen reads when it draws.
// The start-up sequence sets the colour from the preferences; only the theme
// chooser changes the dark flag afterwards.
extern bool appIsDark;
extern QString appPrimaryColor;  // "#" and six hex digits

// The token the realtime connection authenticates with: set by the splash screen from
// the stored sign-in, and by sign-in itself. The connection reads it at every connect
// and reconnect.
extern QString socketAuthToken;

// Completed by the splash screen once a signed-in start has opened the home shell;
// later completions are skipped. Held by the provider container.
OneShotSignal &bootNavigationComplete();

// Completed by the home shell once its first boot has set up the panels (after which a
// page pushed on them stays); later completions are skipped.
OneShotSignal &homeShellBooted();
