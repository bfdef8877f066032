/*
 * Keeps the one table of bill entry factories, built on first use, and makes the sale editor from
 * it.
 */
#include "ui/BillEntryScreens.h"

#include "ui/PlaceholderPage.h"

BillEntryScreens &billEntryScreens() {
    static BillEntryScreens screens;
    return screens;
}

QWidget *makeInvoiceCreateBill(const BillEditorArgs &args) {
    if (const auto &make = billEntryScreens().invoiceCreateBill) {
        return make(args);
    }
    return new PlaceholderPage(QStringLiteral("InvoiceCreateBill"));
}
