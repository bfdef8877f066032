#pragma once

// Registers the sign-in screen, the QR sign-in, the home shell and the picture picker's
// camera.
void registerHomeScreens();

// What the sign-in state, the realtime link and the header bars reach of the home
// screens: the loading dialog and the sign-in screen of sign-out, the session reset of
// a session the server ended, the business list's state and the exit sheet.
void installHomeServices();
