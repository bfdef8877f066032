/*
 * Supplies the default ways of opening the purchase editor's pickers, sheets and entry pages, as
 * one shared set of replaceable functions. The set is built on first use and handed out by
 * reference, so a replaced member takes effect at the next call through it. Hooks that need the
 * business state look it up when called, not when the set is built.
 */
#include "billing/PurchaseBillHooks.h"

#include <QFileDialog>
#include <QPointer>

#include "billing/PriceBottomSheet.h"
#include "billing/PurchaseStockEntry.h"
#include "core/async/Completion.h"
#include "core/container/ProviderContainer.h"
#include "core/text/ShopClock.h"
#include "state/AddBusinesProvider.h"
#include "ui/AppDatePickerDialog.h"
#include "ui/AppRoutes.h"
#include "ui/Dialogs.h"
#include "ui/ScreenRegistry.h"

namespace {

PurchaseBillHooks defaultPurchaseBillHooks() {
    PurchaseBillHooks hooks;
    hooks.invoiceProductList = [] {
        ScreenKey::InvoiceProductList key;
        key.business = appContainer().read(addBusinesProvider)->selectedBusiness();
        key.pageType = PageType::PurchaseInvoice;
        // Pushed over the editor: its way back with the picks.
        key.backButton = true;
        return ScreenRegistry::make(key, "purchaseBillHooks");
    };
    // A purchase brings new batches and new serial numbers: their entry pages, not the
    // sale's pickers over what the stock holds.
    hooks.openBatchSheet = [](QWidget *context, const StockRow &row) {
        purchasestock::openBatchEntry(context, *appContainer().read(addBusinesProvider), row);
    };
    hooks.openSerialSheet = [](QWidget *context, const StockRow &row) {
        purchasestock::openSerialEntry(context, *appContainer().read(addBusinesProvider), row);
    };
    hooks.openPriceSheet = [](QWidget *context, qsizetype position, const StockRow &row,
                              const Batch *batch) {
        childbottomsheet(context, new PriceBottomSheet(position, row, batch));
    };
    hooks.pickSupplier = [](QWidget *context,
                            std::function<void(const std::optional<PartyListDatum> &)> done) {
        AppRoutes::gotoPartyListScreen(
            context, Completion<QVariant>([done = std::move(done)](const QVariant &picked) {
                // A result that holds no party, such as an empty QVariant, counts as going back.
                // This Completion is built without the context widget, so done must check for
                // itself that its owner still lives, as the editor's callback does.
                if (picked.canConvert<PartyListDatum>()) {
                    done(picked.value<PartyListDatum>());
                } else {
                    done(std::nullopt);
                }
            }));
    };
    hooks.pickAttachment = [](QWidget *context,
                              std::function<void(const std::optional<QString> &)> done) {
        // The dialog runs its own loop: the editor may be gone when it returns.
        QPointer<QWidget> guard(context);
        const QString path = QFileDialog::getOpenFileName(
            context, QStringLiteral("Attach Document"), QString(),
            QStringLiteral("Documents and pictures (*.pdf *.doc *.docx *.jpg *.jpeg *.png *.heic "
                           "*.webp *.gif *.bmp);;All files (*)"));
        // When the editor has gone, done is not called at all, not even with nullopt.
        if (guard) {
            done(path.isEmpty() ? std::nullopt : std::optional<QString>(path));
        }
    };
    hooks.pickDate = [](QWidget *context, const QDate &initial,
                        std::function<void(const std::optional<QDate> &)> done) {
        // The last day is worked out when the picker opens, so it moves on with the calendar in a
        // program left running.
        showAppDatePicker(
            context, initial, QDate(2015, 8, 1), ShopClock::today(),
            Completion<std::optional<QDate>>(
                context, [done = std::move(done)](std::optional<QDate> picked) { done(picked); }));
    };
    hooks.clock = [] { return ShopClock::now(); };
    return hooks;
}

}  // namespace

// A function-local static is built on the first call, which keeps it out of the start-up order of
// globals in other source files.
PurchaseBillHooks &purchaseBillHooks() {
    static PurchaseBillHooks hooks = defaultPurchaseBillHooks();
    return hooks;
}

// Assigns into the same object, so references to the set stay valid. A hook must not call this
// while it runs, as the assignment destroys the function being executed.
void resetPurchaseBillHooks() {
    purchaseBillHooks() = defaultPurchaseBillHooks();
}
