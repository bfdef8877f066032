#include "billing/SaleBillHooks.h"

#include "billing/BillFooterSections.h"
#include "billing/InvoiceCreateBill.h"
#include "billing/PriceBottomSheet.h"
#include "billing/SaleBillSave.h"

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
    hooks.openPriceSheet = [](QWidget *context, qsizetype position, const StockRow &row,
                              const Batch *batch) {
        childbottomsheet(context, new PriceBottomSheet(position, row, batch));
    };
    hooks.partyPicker = [](std::function<void(const PartyListDatum &)>) {
        return new PlaceholderPage(QStringLiteral("PartyListScreen"));
    };
    hooks.chargesSection = [](InvoiceCreateBill &editor) -> QWidget * {
        return new BillChargesSection(editor);
    };
    hooks.paymentSections = [](InvoiceCreateBill &editor) {
        return makeBillAdjustmentSections(editor);
    };
    hooks.notesSection = [](InvoiceCreateBill &editor) -> QWidget * {
        return new BillNotesSection(editor);
    };
    hooks.saveOrGenerate = [](InvoiceCreateBill &editor) { _saveOrGenerate(editor); };
    return hooks;
}

}  // namespace

SaleBillHooks &saleBillHooks() {
    static SaleBillHooks hooks = defaultSaleBillHooks();
    hooks.chargesSection = [](InvoiceCreateBill &editor) -> QWidget * {
        return new BillChargesSection(editor);
    };
    hooks.paymentSections = [](InvoiceCreateBill &editor) {
        return makeBillAdjustmentSections(editor);
    };
    hooks.notesSection = [](InvoiceCreateBill &editor) -> QWidget * {
        return new BillNotesSection(editor);
    };
    hooks.saveOrGenerate = [](InvoiceCreateBill &editor) { _saveOrGenerate(editor); };
    return hooks;
}

void resetSaleBillHooks() {
    saleBillHooks() = defaultSaleBillHooks();
}
