/*
 * Holds the functions the sale bill editor calls to open its pickers and sheets, build its footer
 * sections and save. The defaults are lambdas in one process-wide set, so widgets are made only
 * when a hook is called. The batch and serial sheets open as placeholders, while the other hooks
 * lead to real screens, sections or the save.
 */
#include "billing/SaleBillHooks.h"

#include "billing/BillFooterSections.h"
#include "billing/InvoiceCreateBill.h"
#include "billing/PriceBottomSheet.h"
#include "billing/SaleBillSave.h"

#include "core/container/ProviderContainer.h"
#include "state/AddBusinesProvider.h"
#include "ui/Dialogs.h"
#include "ui/ScreenRegistry.h"

namespace {

SaleBillHooks defaultSaleBillHooks() {
    SaleBillHooks hooks;
    hooks.invoiceProductList = [] {
        ScreenKey::InvoiceProductList key;
        // Read when the list is opened, so it gets the business selected at that moment, not the
        // one at start-up.
        key.business = appContainer().read(addBusinesProvider)->selectedBusiness();
        key.pageType = PageType::SalesInvoice;
        key.backButton = true;
        return ScreenRegistry::make(key, "saleBillHooks");
    };
    // The row is left unnamed because the placeholder takes nothing from it.
    hooks.openBatchSheet = [](QWidget *context, const StockRow &) {
        childbottomsheet(context,
                         ScreenRegistry::missing(QStringLiteral("ItemBatchNo"), "saleBillHooks"));
    };
    hooks.openSerialSheet = [](QWidget *context, const StockRow &) {
        childbottomsheet(context,
                         ScreenRegistry::missing(QStringLiteral("ItemSerialNo"), "saleBillHooks"));
    };
    hooks.openPriceSheet = [](QWidget *context, qsizetype position, const StockRow &row,
                              const Batch *batch) {
        childbottomsheet(context, new PriceBottomSheet(position, row, batch));
    };
    // The callback is moved into the key, so the picker page reports the chosen party straight to
    // the caller.
    hooks.partyPicker = [](std::function<void(const PartyListDatum &)> onSelect) {
        ScreenKey::PartyListScreen key;
        key.isPicker = true;
        key.showBack = true;
        key.doubleback = true;
        key.showContacts = true;
        key.onSelect = std::move(onSelect);
        return ScreenRegistry::make(key, "saleBillHooks");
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
    // Returns before the bill is saved: the save waits for replies, and the editor's _isSaving
    // tells when it is over.
    hooks.saveOrGenerate = [](InvoiceCreateBill &editor) { _saveOrGenerate(editor); };
    return hooks;
}

}  // namespace

// The set is built on the first call and lasts as long as the process; callers get a reference to
// it, not a copy.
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
    // Assigns into the same object, so references taken earlier stay valid.
    saleBillHooks() = defaultSaleBillHooks();
}
