#include "core/container/AppGlobals.h"

#include "core/async/OneShotSignal.h"
#include "core/container/ProviderContainer.h"

bool appIsDark = false;
QString appPrimaryColor = QStringLiteral("#0A5AD4");
QString socketAuthToken;

namespace {
const Provider<OneShotSignal> bootNavigation{"bootNavigationComplete"};
}  // namespace

OneShotSignal &bootNavigationComplete() {
    return *appContainer().read(bootNavigation);
}
