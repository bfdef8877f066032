/*
 * Ties two screen keys to functions that build their widgets, turning each key's fields into
 * constructor arguments, and lets the new-sale host register its own pop action.
 */
#include "dashboard/DashboardScreens.h"

#include "dashboard/NewInvoiceDashboard.h"
#include "dashboard/NewInvoiceTab.h"
#include "ui/ScreenRegistry.h"

void registerDashboardScreens() {
    ScreenRegistry::add<ScreenKey::NewInvoiceDashboard>(
        [](const ScreenKey::NewInvoiceDashboard &key) {
            return new NewInvoiceDashboard(key.isRoot);
        });
    ScreenRegistry::add<ScreenKey::NewInvoiceTab>([](const ScreenKey::NewInvoiceTab &key) {
        return new NewInvoiceTab(key.showAppBar, key.companionBackButton);
    });
    NewInvoiceTab::registerPopAction();
}
