#pragma once

// Every module's screen registrations, as the start-up installs them (and the census test,
// through this same function).
void registerAppScreens();
