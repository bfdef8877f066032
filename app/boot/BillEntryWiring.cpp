#include "boot/BillEntryWiring.h"

#include "billing/PurchaseBillHooks.h"
#include "billing/SaleBillHooks.h"
#include "boot/SaleScanWiring.h"
#include "catalogue/itemlist/widgets/ItemListScreens.h"

void installBillEntryWiring() {
    const auto batchSheet = [](QWidget *context, const StockRow &row) {
        ItemListScreens::openBatchPicker(context, row);
    };
    const auto serialSheet = [](QWidget *context, const StockRow &row) {
        ItemListScreens::openSerialPicker(context, row);
    };
    SaleBillHooks &sale = saleBillHooks();
    sale.openBatchSheet = batchSheet;
    sale.openSerialSheet = serialSheet;
    PurchaseBillHooks &purchase = purchaseBillHooks();
    purchase.openBatchSheet = batchSheet;
    purchase.openSerialSheet = serialSheet;
    installSaleScanWiring();
}
