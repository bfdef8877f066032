/*
 * Hands bill screens to the dashboard and a dashboard factory to the bill view.
 */
#include "boot/BillViewWiring.h"

#include "billview/view/BillInvoiceScreens.h"
#include "dashboard/DashboardScreens.h"
#include "dashboard/NewInvoiceDashboard.h"
#include "models/BillInvoiceListModel.h"

void installBillViewScreens() {
    BillInvoiceScreens::install([] { return new NewInvoiceDashboard(false); });
    dashboardScreens().billInvoiceScreen = [](const InvoiceBill &bill) {
        // A bill without an id is opened as id 0.
        return BillInvoiceScreens::forBill(bill.id.value_or(0));
    };
}
