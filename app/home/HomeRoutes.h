#pragma once

struct AppRouteScreens;

// Puts the sign-in and home screens into the shared route table.
void registerHomeScreens(AppRouteScreens &screens);

// What the sign-in state, the realtime link and the header bars reach of the home
// screens: the loading dialog and the sign-in screen of sign-out, the session reset of
// a session the server ended, the business list's state and the exit sheet.
void installHomeServices();
