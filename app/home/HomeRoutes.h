#pragma once

struct AppRouteScreens;

// Puts the sign-in and home screens into the shared route table.
void registerHomeScreens(AppRouteScreens &screens);
