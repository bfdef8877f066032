#include "boot/BillEntryWiring.h"

#include "billing/SaleBillHooks.h"
#include "boot/SaleScanWiring.h"
#include "catalogue/itemlist/widgets/ItemListScreens.h"
#include "core/container/ProviderContainer.h"
#include "dashboard/NewInvoiceTab.h"
#include "state/AddBusinesProvider.h"
#include "ui/BillEntryScreens.h"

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
}
