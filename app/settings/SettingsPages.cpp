/*
 * Makes the settings pages behind plain QWidget pointers, so callers need not know the page
 * classes, and ties screen keys to factories. Each call returns a new page without a parent, which
 * the caller has to place or delete.
 */
#include "settings/SettingsPages.h"

#include "settings/FeedBackScreen.h"
#include "settings/ProfileTab.h"
#include "settings/ServerHealth.h"
#include "settings/SettingScreen.h"
#include "settings/SettingsAccount.h"
#include "settings/ShareandInvite.h"
#include "settings/WebViewPage.h"
#include "ui/ScreenRegistry.h"

namespace SettingsPages {

QWidget *accountPolicy() {
    return new AccountPolicy();
}
QWidget *shareandInvite() {
    return new ShareandInvite();
}
QWidget *settingsAccount() {
    return new SettingsAccount();
}
QWidget *feedBack() {
    return new FeedBackScreen();
}
QWidget *serverHealth() {
    return new ServerHealth();
}

void registerSettingsScreens() {
    ScreenRegistry::add<ScreenKey::SettingScreen>(
        [](const ScreenKey::SettingScreen &) { return new SettingScreen(); });
    ScreenRegistry::add<ScreenKey::ProfileTab>(
        [](const ScreenKey::ProfileTab &) { return new ProfileTab(); });
    // Unlike the other two, this key carries data: the address and title go to the page.
    ScreenRegistry::add<ScreenKey::WebViewPage>(
        [](const ScreenKey::WebViewPage &key) { return new WebViewPage(key.url, key.title); });
}

}  // namespace SettingsPages
