/*
 * Fills the sale editor's hooks and the item list's code entry with lambdas that call across the
 * two modules, then adds the scanner hooks.
 */
#include "boot/BillEntryWiring.h"

#include "billing/BillCodeEntry.h"
#include "billing/SaleBillHooks.h"
#include "boot/SaleScanWiring.h"
#include "catalogue/itemlist/widgets/ItemListScreens.h"
#include "core/container/ProviderContainer.h"
#include "state/AddBusinesProvider.h"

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
    // The provider is looked up each time a code is entered, so installing this creates no bill
    // state.
    ItemListScreens::billCodeEntry() = [](QWidget *context, const QString &code) {
        return codescan::addTypedCode(*appContainer().read(addBusinesProvider), context, code);
    };
    installSaleScanWiring();
}
