/*
 * Links the bill view to the screen registry and builds its pages on request. Registering stores a
 * builder that copies the key's fields into the screen's arguments; forBill asks the registry for
 * that same key, so registerBillViewScreens has to run before it.
 */
#include "billview/view/BillInvoiceScreens.h"

#include "billing/tables/BillSaveScreens.h"
#include "billview/view/BillInvoiceScreen.h"
#include "state/business/BillSaveGroup.h"
#include "ui/ScreenRegistry.h"

namespace BillInvoiceScreens {

void registerBillViewScreens() {
    ScreenRegistry::add<ScreenKey::BillInvoiceScreen>(
        [](const ScreenKey::BillInvoiceScreen &key) -> QWidget * {
            BillInvoiceArgs args;
            args.billId = key.billId;
            args.isNewBill = key.isNewBill;
            args.autoPrint = key.autoPrint;
            args.isEdit = key.isEdit;
            args.paymentMode = key.paymentMode;
            args.paymentModeName = key.paymentModeName;
            args.receivedAmount = key.receivedAmount;
            return new BillInvoiceScreen(std::move(args));
        });
}

std::function<QWidget *()> dashboardRoot() {
    // The page is built when the returned function is called, not here.
    return [] {
        return ScreenRegistry::make(ScreenKey::NewInvoiceDashboard{false},
                                    "BillInvoiceScreen back");
    };
}

QWidget *afterSave(const business::SavedBillView &view) {
    return ScreenRegistry::make(BillSaveScreens::afterSaveKey(view), "BillInvoiceScreens");
}

QWidget *forBill(qint64 billId) {
    ScreenKey::BillInvoiceScreen key;
    // Just the id is filled in; the key's other fields keep their defaults.
    key.billId = QString::number(billId);
    return ScreenRegistry::make(key, "BillInvoiceScreens");
}

}  // namespace BillInvoiceScreens
