/*
 * Copies the opening arguments into the sale editor's key and asks the registry for its screen.
 */
#include "billing/tables/BillEntryScreens.h"

#include "ui/ScreenRegistry.h"

QWidget *makeInvoiceCreateBill(const BillEditorArgs &args) {
    ScreenKey::InvoiceCreateBill key;
    static_cast<BillEditorArgs &>(key) = args;
    return ScreenRegistry::make(key, "makeInvoiceCreateBill");
}
