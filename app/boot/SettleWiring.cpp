#include "boot/SettleWiring.h"

#include "billing/SaleBillSave.h"
#include "billview/settle/CashPartyBottomSheet.h"
#include "billview/settle/SettleAmount.h"
#include "billview/settle/SettleScreens.h"
#include "billview/view/BillInvoiceScreen.h"
#include "dashboard/DashboardScreens.h"

void installSettleWiring() {
    installSettleScreens();
    settleScreens().billInvoiceScreen = [](const SettleBillViewRequest &request) -> QWidget * {
        BillInvoiceArgs args;
        args.billId = request.billId;
        if (request.isNewBill) {
            args.isNewBill = true;
        }
        if (request.autoPrint) {
            args.autoPrint = true;
        }
        args.receivedAmount = request.receivedAmount;
        return new BillInvoiceScreen(std::move(args));
    };
    dashboardScreens().settleAmount = [] { return new SettleAmount(); };
    // A walk-in sale asks who the customer is on the same sheet.
    saleSaveSeams().customerDetails = CashPartyBottomSheet::show;
}
