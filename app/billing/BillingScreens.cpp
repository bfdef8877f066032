/*
 * Ties four screen keys to the bill editors that serve them. Each entry is a small factory that
 * runs only when its screen is asked for, passes the editor arguments on and returns a new widget
 * without a parent, so whoever asked must take ownership.
 */
#include "billing/BillingScreens.h"

#include "billing/InvoiceCreateBill.h"
#include "billing/PurchaseInvoiceCreateBill.h"
#include "billing/PurchaseReturnCreateBill.h"
#include "billing/SaleReturnCreateBill.h"
#include "ui/ScreenRegistry.h"

void registerBillingScreens() {
    ScreenRegistry::add<ScreenKey::InvoiceCreateBill>(
        [](const BillEditorArgs &args) -> QWidget * { return new InvoiceCreateBill(args); });
    ScreenRegistry::add<ScreenKey::PurchaseReturnCreateBill>(
        [](const BillEditorArgs &args) -> QWidget * { return new PurchaseReturnCreateBill(args); });
    ScreenRegistry::add<ScreenKey::SaleReturnCreateBill>(
        [](const BillEditorArgs &args) -> QWidget * { return new SaleReturnCreateBill(args); });
    ScreenRegistry::add<ScreenKey::PurchaseInvoiceCreateBill>(
        [](const BillEditorArgs &args) -> QWidget * {
            return new PurchaseInvoiceCreateBill(args);
        });
}
