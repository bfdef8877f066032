#include "billing/BillingScreens.h"

#include "billing/InvoiceCreateBill.h"
#include "ui/BillEntryScreens.h"

void registerBillingScreens() {
    billEntryScreens().invoiceCreateBill = [](const BillEditorArgs &args) -> QWidget * {
        return new InvoiceCreateBill(args);
    };
}
