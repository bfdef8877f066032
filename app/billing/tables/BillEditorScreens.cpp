/*
 * Opens the editor for a bill type through the screen registry and answers whether it may open.
 * Both switches map the same types to the same screen keys, so a new type has to be added to the
 * two together, or the permission asked would be that of another editor.
 */
#include "billing/tables/BillEditorScreens.h"

#include "ui/ScreenRegistry.h"

namespace {

template <class Key>
BillEditorPage billEditorPageOf(const BillEditorArgs &args) {
    Key key;
    // Assigns just the shared base part of the key; whatever a key type adds of its own keeps its
    // default.
    static_cast<BillEditorArgs &>(key) = args;
    return {QString::fromLatin1(Key::name), ScreenRegistry::make(key, "makeBillEditor")};
}

}  // namespace

BillEditorPage makeBillEditor(qint64 billType, const BillEditorArgs &args) {
    switch (billType) {
        case 2:
            return billEditorPageOf<ScreenKey::SaleReturnCreateBill>(args);
        case 3:
            return billEditorPageOf<ScreenKey::PurchaseInvoiceCreateBill>(args);
        case 4:
            return billEditorPageOf<ScreenKey::PurchaseReturnCreateBill>(args);
        default:
            return billEditorPageOf<ScreenKey::InvoiceCreateBill>(args);
    }
}

bool billEditorAllowed(qint64 billType) {
    switch (billType) {
        case 2:
            return ScreenRegistry::allows(ScreenKey::SaleReturnCreateBill{});
        case 3:
            return ScreenRegistry::allows(ScreenKey::PurchaseInvoiceCreateBill{});
        case 4:
            return ScreenRegistry::allows(ScreenKey::PurchaseReturnCreateBill{});
        default:
            return ScreenRegistry::allows(ScreenKey::InvoiceCreateBill{});
    }
}
