#pragma once

#include "core/async/Completion.h"

// The Bluetooth permission asked before a printer connection by the kitchen tickets, the
// label printing and the bill view. The desktop grants it without asking the platform;
// callers still take a false answer as a refusal.
class BluetoothPermissions {
public:
    static void _ensureKotBluetoothPermissions(Completion<bool> done);
};
