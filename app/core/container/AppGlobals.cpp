/*
 * Defines the process-wide values and the two start-up signals; the container makes each signal at
 * its first read, so completer and listener may come in either order.
 */
#include "core/container/AppGlobals.h"

#include "core/async/OneShotSignal.h"
#include "core/container/ProviderContainer.h"

bool appIsDark = false;
QString appPrimaryColor = QStringLiteral("#0A5AD4");
QString socketAuthToken;

namespace {
const Provider<OneShotSignal> bootNavigation{"bootNavigationComplete"};
const Provider<OneShotSignal> shellBoot{"homeShellBooted"};
}  // namespace

OneShotSignal &bootNavigationComplete() {
    return *appContainer().read(bootNavigation);
}

OneShotSignal &homeShellBooted() {
    return *appContainer().read(shellBoot);
}
