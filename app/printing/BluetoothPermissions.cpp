/*
 * Calls the completion with true before the function itself returns.
 */
#include "printing/BluetoothPermissions.h"

void BluetoothPermissions::_ensureKotBluetoothPermissions(Completion<bool> done) {
    done(true);
}
