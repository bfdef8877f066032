#include "billview/view/BillInvoiceScreens.h"

#include "billview/view/BillInvoiceScreen.h"
#include "state/business/BillSaveGroup.h"
#include "ui/BillSaveScreens.h"

namespace BillInvoiceScreens {

namespace {

std::function<QWidget *()> &billScreensDashboardRoot() {
    static std::function<QWidget *()> root;
    return root;
}

std::optional<QString> billScreensPresent(const QString &text) {
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

}  // namespace

void install(std::function<QWidget *()> root) {
    billScreensDashboardRoot() = std::move(root);
    BillSaveScreens::setBillViewFactory(&afterSave);
}

std::function<QWidget *()> dashboardRoot() {
    return billScreensDashboardRoot();
}

QWidget *afterSave(const business::SavedBillView &view) {
    BillInvoiceArgs args;
    args.billId = view.billId;
    args.isNewBill = true;
    args.autoPrint = true;
    args.isEdit = view.isEdit;
    args.paymentMode = billScreensPresent(view.paymentMode);
    args.paymentModeName = billScreensPresent(view.paymentModeName);
    args.receivedAmount = billScreensPresent(view.receivedAmount);
    return new BillInvoiceScreen(std::move(args));
}

QWidget *forBill(qint64 billId) {
    BillInvoiceArgs args;
    args.billId = QString::number(billId);
    return new BillInvoiceScreen(std::move(args));
}

}  // namespace BillInvoiceScreens
