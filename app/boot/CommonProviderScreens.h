#pragma once

class CommonProvider;

// Lets the settings provider show its loading dialog, its no-internet sheet and close
// the pages it is asked to: the widget side of CommonProvider::Screens.
class CommonProviderScreens final {
public:
    static void install(CommonProvider &provider);
};
