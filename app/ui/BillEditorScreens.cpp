/*
 * Picks the editor for a bill type from a table of factories and pairs it with the name its page
 * is pushed under.
 */
#include "ui/BillEditorScreens.h"

#include "ui/PlaceholderPage.h"

BillEditorScreens &billEditorScreens() {
    static BillEditorScreens screens;
    return screens;
}

BillEditorPage makeBillEditor(qint64 billType, const BillEditorArgs &args) {
    const BillEditorScreens &editors = billEditorScreens();
    // Points into the static table, so no factory is copied. Each case sets it and the default
    // returns early, so it is not null when dereferenced below.
    const std::function<QWidget *(const BillEditorArgs &)> *make = nullptr;
    QString name;
    switch (billType) {
        case 2:
            make = &editors.saleReturnCreateBill;
            name = QStringLiteral("SaleReturnCreateBill");
            break;
        case 3:
            make = &editors.purchaseInvoiceCreateBill;
            name = QStringLiteral("PurchaseInvoiceCreateBill");
            break;
        case 4:
            make = &editors.purchaseReturnCreateBill;
            name = QStringLiteral("PurchaseReturnCreateBill");
            break;
        // Type 1 and unknown types alike end here; makeInvoiceCreateBill brings its own
        // placeholder.
        default:
            return {QStringLiteral("InvoiceCreateBill"), makeInvoiceCreateBill(args)};
    }
    return {name, *make ? (*make)(args) : new PlaceholderPage(name)};
}
