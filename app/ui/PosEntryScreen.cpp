/*
 * Keeps a table of screen factories and picks one from the entry that the device's rights give for
 * a business.
 */
#include "ui/PosEntryScreen.h"

#include "core/container/ProviderContainer.h"
#include "state/AddBusinesProvider.h"
#include "state/PermissionProvider.h"
#include "ui/PlaceholderPage.h"

// Built on first call and returned by reference, so a factory replaced here is used by later
// resolvePosEntryScreen calls.
PosEntryScreens &posEntryScreens() {
    static PosEntryScreens screens{
        {
            {qint64(PosEntry::newSale),
             [] { return new PlaceholderPage(QStringLiteral("NewInvoiceTab")); }},
            {qint64(PosEntry::catalogue),
             [] { return new PlaceholderPage(QStringLiteral("InvoiceProductList")); }},
            {qint64(PosEntry::parties),
             [] { return new PlaceholderPage(QStringLiteral("PartyListScreen")); }},
        },
        [] { return new PlaceholderPage(QStringLiteral("NewInvoiceDashboard")); },
    };
    return screens;
}

QWidget *resolvePosEntryScreen(qint64 businessId) {
    const PosEntry entry = resolvePosEntry(*appContainer().read(permissionProvider), businessId);
    PosEntryScreens &screens = posEntryScreens();
    const auto it = screens.posSubModuleScreens.find(qint64(entry));
    // An entry with no factory, or an empty one, falls through to the dashboard. The dashboard
    // factory itself is called unchecked, so it must stay set.
    if (entry != PosEntry::dashboard && it != screens.posSubModuleScreens.end() && it->second) {
        return it->second();
    }
    return screens.dashboard();
}
