#include "home/HomeRoutes.h"

#include "home/BottomBar.h"
#include "home/LoginScreen.h"
#include "ui/AppRouteScreens.h"

void registerHomeScreens(AppRouteScreens &screens) {
    screens.loginScreen = [](bool flag) -> QWidget * { return new LoginScreen(flag); };
    screens.bottomBar = [](bool isNewLogin) -> QWidget * { return new BottomBar(isNewLogin); };
}
