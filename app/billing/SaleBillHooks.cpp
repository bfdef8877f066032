#include "billing/SaleBillHooks.h"

#include "ui/Dialogs.h"
#include "ui/PlaceholderPage.h"

namespace {

SaleBillHooks defaultSaleBillHooks() {
    SaleBillHooks hooks;
    hooks.invoiceProductList = [] {
        return new PlaceholderPage(QStringLiteral("InvoiceProductList"));
    };
    hooks.openBatchSheet = [](QWidget *context, const StockRow &) {
        childbottomsheet(context, new PlaceholderPage(QStringLiteral("ItemBatchNo")));
    };
    hooks.openSerialSheet = [](QWidget *context, const StockRow &) {
        childbottomsheet(context, new PlaceholderPage(QStringLiteral("ItemSerialNo")));
    };
    hooks.openPriceSheet = [](QWidget *context, qsizetype, const StockRow &, const Batch *) {
        childbottomsheet(context, new PlaceholderPage(QStringLiteral("PriceBottomSheet")));
    };
    hooks.partyPicker = [](std::function<void(const PartyListDatum &)>) {
        return new PlaceholderPage(QStringLiteral("PartyListScreen"));
    };
    return hooks;
}

}  // namespace

SaleBillHooks &saleBillHooks() {
    static SaleBillHooks hooks = defaultSaleBillHooks();
    return hooks;
}

void resetSaleBillHooks() {
    saleBillHooks() = defaultSaleBillHooks();
}
