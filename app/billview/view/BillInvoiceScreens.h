#pragma once

#include <QString>
#include <QWidget>

#include <functional>

namespace business {
struct SavedBillView;
}

// The bill view as the rest of the app opens it: registered under its screen name for the
// bill save (a new bill, with its follow-ups) and the bill lists (an existing bill).
namespace BillInvoiceScreens {

void registerBillViewScreens();
// The page the bill view's back button leads to on a wide window: the dashboard.
std::function<QWidget *()> dashboardRoot();

QWidget *afterSave(const business::SavedBillView &view);
QWidget *forBill(qint64 billId);

}  // namespace BillInvoiceScreens
