#include "billing/BillingScreens.h"

#include "billing/InvoiceCreateBill.h"
#include "billing/PurchaseInvoiceCreateBill.h"
#include "ui/BillEditorScreens.h"
#include "ui/BillEntryScreens.h"

void registerBillingScreens() {
    billEntryScreens().invoiceCreateBill = [](const BillEditorArgs &args) -> QWidget * {
        return new InvoiceCreateBill(args);
    };
    billEditorScreens().purchaseInvoiceCreateBill = [](const BillEditorArgs &args) -> QWidget * {
        return new PurchaseInvoiceCreateBill(args);
    };
}
