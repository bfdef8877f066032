#include "billing/BillingScreens.h"

#include "billing/InvoiceCreateBill.h"
#include "billing/PurchaseInvoiceCreateBill.h"
#include "billing/PurchaseReturnCreateBill.h"
#include "billing/SaleReturnCreateBill.h"
#include "ui/BillEditorScreens.h"
#include "ui/BillEntryScreens.h"

void registerBillingScreens() {
    billEntryScreens().invoiceCreateBill = [](const BillEditorArgs &args) -> QWidget * {
        return new InvoiceCreateBill(args);
    };
    billEditorScreens().purchaseReturnCreateBill = [](const BillEditorArgs &args) -> QWidget * {
        return new PurchaseReturnCreateBill(args);
    };
    billEditorScreens().saleReturnCreateBill = [](const BillEditorArgs &args) -> QWidget * {
        return new SaleReturnCreateBill(args);
    };
    billEditorScreens().purchaseInvoiceCreateBill = [](const BillEditorArgs &args) -> QWidget * {
        return new PurchaseInvoiceCreateBill(args);
    };
}
