#include "core/container/AppGlobals.h"

#include "core/async/OneShotSignal.h"

bool appIsDark = false;
QString appPrimaryColor = QStringLiteral("#0A5AD4");
QString socketAuthToken;

OneShotSignal &bootNavigationComplete() {
    static auto *signal = new OneShotSignal();  // kept until the process ends
    return *signal;
}
