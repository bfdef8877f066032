/*
 * Turns the device's rights for a business into the first point-of-sale screen. resolvePosEntry
 * makes the choice from the permission provider, and the switch builds the matching screen key
 * with the options it needs at this place.
 */
#include "billing/tables/PosEntryScreen.h"

#include "core/container/ProviderContainer.h"
#include "state/AddBusinesProvider.h"
#include "state/PermissionProvider.h"
#include "ui/ScreenRegistry.h"

QWidget *resolvePosEntryScreen(qint64 businessId) {
    const char *opener = "resolvePosEntryScreen";
    switch (resolvePosEntry(*appContainer().read(permissionProvider), businessId)) {
        case PosEntry::newSale:
            // The host is the whole module, with its own header.
            return ScreenRegistry::make(ScreenKey::NewInvoiceTab{true, false}, opener);
        case PosEntry::catalogue: {
            ScreenKey::InvoiceProductList key;
            // The product list serves several modes; this entry asks for the one that edits stock.
            key.mode = ScreenKey::InvoiceProductList::Mode::StockEdit;
            return ScreenRegistry::make(key, opener);
        }
        case PosEntry::parties: {
            ScreenKey::PartyListScreen key;
            key.showBack = true;
            return ScreenRegistry::make(key, opener);
        }
        case PosEntry::dashboard:
            // Leaves the switch for the return below it, which also gives the function a result
            // after the last case.
            break;
    }
    return ScreenRegistry::make(ScreenKey::NewInvoiceDashboard{true}, opener);
}
