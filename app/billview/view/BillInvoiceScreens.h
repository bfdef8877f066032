#pragma once

#include <QString>
#include <QWidget>

#include <functional>

namespace business {
struct SavedBillView;
}

// Where the bill view comes from for the screens that open it: the bill save (a new bill,
// with its follow-ups) and the bill lists (an existing bill). The start-up installs it.
namespace BillInvoiceScreens {

// dashboardRoot makes the page the bill view's back button leads to on a wide window.
void install(std::function<QWidget *()> dashboardRoot);
std::function<QWidget *()> dashboardRoot();

QWidget *afterSave(const business::SavedBillView &view);
QWidget *forBill(qint64 billId);

}  // namespace BillInvoiceScreens
