#include "boot/SettleWiring.h"

#include "billing/SaleBillSave.h"
#include "billview/settle/CashPartyBottomSheet.h"
#include "billview/settle/SettleAmount.h"
#include "billview/settle/SettleScreens.h"
#include "billview/view/BillInvoiceScreen.h"
#include "dashboard/DashboardScreens.h"
#include "parties/SharedAddressBlock.h"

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
    installCustomerAddressBlock();
}

void installCustomerAddressBlock() {
    CashPartyBottomSheet::addressBlock() = {
        .make = [](QWidget *parent) -> QWidget * { return new SharedAddressBlock(parent); },
        .values =
            [] {
                const SharedAddressBlock *block = SharedAddressBlock::latest();
                return block ? block->values() : QVariantMap();
            },
        .selectedState = []() -> std::optional<StateListResult> {
            const SharedAddressBlock *block = SharedAddressBlock::latest();
            return block ? block->selectedState() : std::nullopt;
        },
    };
}
