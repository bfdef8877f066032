#include "boot/BillEntryWiring.h"

#include "billing/PurchaseBillHooks.h"
#include "billing/SaleBillHooks.h"
#include "boot/SaleScanWiring.h"
#include "catalogue/itemlist/widgets/ItemListScreens.h"
#include "core/container/ProviderContainer.h"
#include "dashboard/DashboardScreens.h"
#include "dashboard/NewInvoiceTab.h"
#include "dashboard/PosMoreScreen.h"
#include "parties/PartyListScreen.h"
#include "parties/PartyScreens.h"
#include "state/AddBusinesProvider.h"
#include "ui/AppRouteScreens.h"
#include "ui/AppRoutes.h"
#include "ui/BillEditorScreens.h"
#include "ui/BillEntryScreens.h"
#include "ui/PosEntryScreen.h"

namespace {

// The item list that picks into a sale bill, for the current business.
QWidget *salePickingList(bool backButton) {
    ItemListScreens::ItemListArgs args;
    args.business = appContainer().read(addBusinesProvider)->selectedBusiness();
    args.pageType = PageType::SalesInvoice;
    args.mode = itemlist::StockType::StockAdd;
    args.backButton = backButton;
    return ItemListScreens::makeItemList(args);
}

// The purchase editor's item list, sheets and More menu entry.
void installPurchaseEntryWiring() {
    PurchaseBillHooks &purchase = purchaseBillHooks();
    purchase.invoiceProductList = [] {
        ItemListScreens::ItemListArgs args;
        args.business = appContainer().read(addBusinesProvider)->selectedBusiness();
        args.pageType = PageType::PurchaseInvoice;
        args.mode = itemlist::StockType::StockAdd;
        // Pushed over the editor: its way back with the picks.
        args.backButton = true;
        return ItemListScreens::makeItemList(args);
    };
    purchase.openBatchSheet = [](QWidget *context, const StockRow &row) {
        ItemListScreens::openBatchPicker(context, row);
    };
    purchase.openSerialSheet = [](QWidget *context, const StockRow &row) {
        ItemListScreens::openSerialPicker(context, row);
    };
    posMoreScreens().screens[QStringLiteral("PurchaseInvoiceCreateBill")] = [] {
        return makeBillEditor(3, BillEditorArgs{}).screen;
    };
}

}  // namespace

void installBillEntryWiring() {
    NewInvoiceTabHooks &host = NewInvoiceTab::hooks();
    host.saleEditor = [] { return makeInvoiceCreateBill(BillEditorArgs{}); };
    host.companionList = salePickingList;

    SaleBillHooks &editor = saleBillHooks();
    editor.invoiceProductList = [] { return salePickingList(true); };
    editor.openBatchSheet = [](QWidget *context, const StockRow &row) {
        ItemListScreens::openBatchPicker(context, row);
    };
    editor.openSerialSheet = [](QWidget *context, const StockRow &row) {
        ItemListScreens::openSerialPicker(context, row);
    };
    installSaleScanWiring();
    // The More menu's new sale return; a bill card's edit opens the same editor.
    posMoreScreens().screens[QStringLiteral("SaleReturnCreateBill")] = [] {
        return makeBillEditor(2, BillEditorArgs{}).screen;
    };
    installPurchaseEntryWiring();

    // The parties: the editor's picker, the other editors' full-window picker, the ledger
    // lists of the point of sale and the More menu, and the dues ledger a party row opens.
    editor.partyPicker = PartyScreens::salePartyPicker;
    AppRoutes::screens().partyListScreen = PartyScreens::fromRequest;
    dashboardScreens().partyList = PartyScreens::ledgerList;
    posEntryScreens().posSubModuleScreens[qint64(PosEntry::parties)] = PartyScreens::ledgerList;
    // The More menu's "createparty" (with the contacts tab) and "view_ledger".
    posMoreScreens().screens[QStringLiteral("PartyListScreen")] = [] {
        return new PartyListScreen({.showContacts = true});
    };
    posMoreScreens().screens[QStringLiteral("PartyListScreen.ledger")] = [] {
        return new PartyListScreen(PartyListScreenArgs{});
    };
    PartyListScreen::hooks().recoveryDashboard = [](const DuePartyListDatum &party) {
        return dashboardScreenOr(
            [party]() -> QWidget * {
                const auto &make = dashboardScreens().recoveryDashboard;
                return make ? make(party) : nullptr;
            },
            "RecoveryDashboard");
    };
}
