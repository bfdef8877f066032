#pragma once

class QWidget;

// The pages the settings tab opens, made without a parent for the panel stack.
namespace SettingsPages {

QWidget *accountPolicy();
QWidget *shareandInvite();
QWidget *settingsAccount();
QWidget *feedBack();
QWidget *serverHealth();

// Registers the settings screens other modules open: the tab itself, the own profile and
// the web page.
void registerSettingsScreens();

}  // namespace SettingsPages
