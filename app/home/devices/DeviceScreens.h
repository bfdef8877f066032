#pragma once

#include <QStringList>

// What the linked-device, rights and customer state show through the screens: the
// loading dialog, the rights editor's refusal sheets, the device list's reload after a
// rights save and the profile card's picture.
void installDeviceScreens();

// "--linked-devices" opens the linked devices once the home shell has booted, and
// "--manage-storage" the storage screen once the first screen after the splash is up;
// both through the rights check.
void openDeviceScreensFromCommandLine(const QStringList &arguments);
