#include "ui/HeaderServicesInstall.h"

#include "components/HeaderServices.h"
#include "core/container/ProviderContainer.h"
#include "ui/PanelNavigationProvider.h"
#include "ui/Responsive.h"

void installHeaderServices(std::function<bool()> businessListEmpty,
                           std::function<void(QWidget *context)> showExitSheet) {
    HeaderServices services = HeaderServices::current();
    services.isMobile = [](const QWidget *context) { return Responsive::isMobile(context); };
    services.canGoBack = [] { return appContainer().read(panelNavProvider)->canGoBack(); };
    services.back = [] { return appContainer().read(panelNavProvider)->back(); };
    services.topPanelPageName = [] {
        const auto stack = appContainer().read(panelNavProvider)->stack();
        return stack.isEmpty() ? QString() : stack.last().name;
    };
    services.businessListEmpty = std::move(businessListEmpty);
    services.showExitSheet = std::move(showExitSheet);
    HeaderServices::install(std::move(services));
}
