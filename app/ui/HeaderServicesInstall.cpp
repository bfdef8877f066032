/*
 * Connects the header bars to the window navigator, the panel stack and the layout breakpoints. It
 * copies the current services, replaces the fields set here and installs the copy, so other fields
 * keep their values. The navigation callbacks look up their state when called, not when installed.
 */
#include "ui/HeaderServicesInstall.h"

#include "components/HeaderServices.h"
#include "core/container/ProviderContainer.h"
#include "ui/NavRoute.h"
#include "ui/Navigator.h"
#include "ui/PanelNavigationProvider.h"
#include "ui/Responsive.h"

void installHeaderServices(std::function<bool()> businessListEmpty,
                           std::function<void(QWidget *context)> showExitSheet) {
    HeaderServices services = HeaderServices::current();
    services.isMobile = [](const QWidget *context) { return Responsive::isMobile(context); };
    // A page on the window navigator covers the panels: a step back closes it first.
    services.canGoBack = [] {
        return Navigator::topWindowPage() != nullptr ||
               appContainer().read(panelNavProvider)->canGoBack();
    };
    // Checks in the same order as canGoBack. With a window page on top it reports true without
    // consulting the outcome of maybeClose.
    services.back = [] {
        if (NavRoute *page = Navigator::topWindowPage()) {
            page->maybeClose();
            return true;
        }
        return appContainer().read(panelNavProvider)->back();
    };
    services.inWindowPage = [](const QWidget *context) {
        return Navigator::windowPageOf(context) != nullptr;
    };
    services.leaveWindowPage = [](const QWidget *context) {
        NavRoute *page = Navigator::windowPageOf(context);
        if (page == nullptr) {
            return false;
        }
        page->maybeClose();
        return true;
    };
    // last() needs a non-empty list, hence the empty name for an empty stack.
    services.topPanelPageName = [] {
        const auto stack = appContainer().read(panelNavProvider)->stack();
        return stack.isEmpty() ? QString() : stack.last().name;
    };
    // Omitted arguments arrive as empty functions and still replace whatever was installed before.
    services.businessListEmpty = std::move(businessListEmpty);
    services.showExitSheet = std::move(showExitSheet);
    HeaderServices::install(std::move(services));
}
