/*
 * Makes the item list and its sheets and puts them on screen, so that callers use functions and
 * not the widget classes. The item list and the product form are pushed on the panel stack found
 * through the app container, while the pickers and the delete confirmation go up through
 * childbottomsheet. registerItemListScreens has to run before either of its two screen keys is
 * looked up.
 */
#include "catalogue/itemlist/widgets/ItemListScreens.h"

#include <QPointer>

#include "catalogue/itemlist/widgets/InvoiceProductList.h"
#include "catalogue/itemlist/widgets/ItemBatchNo.h"
#include "catalogue/itemlist/widgets/ItemSerialNo.h"
#include "catalogue/itemlist/widgets/PeekBottomSheet.h"
#include "core/container/ProviderContainer.h"
#include "state/AddBusinesProvider.h"
#include "ui/Dialogs.h"
#include "ui/NavRoute.h"
#include "ui/PanelNavigationProvider.h"
#include "ui/Responsive.h"
#include "ui/ScreenRegistry.h"

namespace ItemListScreens {

// Handed out by reference, so the handler is set by assigning to the result. Until then it is an
// empty std::function and has to be tested before a call.
CodeEntry &billCodeEntry() {
    static CodeEntry entry;
    return entry;
}

namespace {

// A sheet as tall as the given share of the window holding context.
void itemSheetHeight(QWidget *context, QWidget *sheet, qreal share) {
    const QWidget *window = context != nullptr ? context->window() : nullptr;
    // Without a context the base is 720, so a share of 0.85 gives 612 pixels. The result is a
    // minimum height, with any fraction cut off.
    const int height = window != nullptr ? window->height() : 720;
    sheet->setMinimumHeight(int(height * share));
}

// The guard answers false to refuse the back key, so the sheet needs a way out of its own. A null
// route is ignored, so callers need not check what childbottomsheet returned.
void itemSheetStaysOnBack(NavRoute *route) {
    if (route != nullptr) {
        route->setBackGuard([] { return false; });
    }
}

}  // namespace

void registerItemListScreens() {
    ScreenRegistry::add<ScreenKey::InvoiceProductList>(
        [](const ScreenKey::InvoiceProductList &key) -> QWidget * {
            itemlist::StockType mode = itemlist::StockType::StockAdd;
            // The key has its own mode enum, translated here case by case; a mode without a case
            // would open as StockAdd.
            switch (key.mode) {
                case ScreenKey::InvoiceProductList::Mode::StockAdd:
                    break;
                case ScreenKey::InvoiceProductList::Mode::StockEdit:
                    mode = itemlist::StockType::StockEdit;
                    break;
                case ScreenKey::InvoiceProductList::Mode::GenerateBarcode:
                    mode = itemlist::StockType::GenerateBarcode;
                    break;
            }
            return makeItemList({key.business, key.pageType, mode, key.backButton});
        });
    ScreenRegistry::add<ScreenKey::PeekBottomSheet>(
        [](const ScreenKey::PeekBottomSheet &key) -> QWidget * {
            return new PeekBottomSheet(key.business, itemlist::StockType::StockAdd, {}, false,
                                       key.product);
        });
}

QWidget *makeItemList(const ItemListArgs &args) {
    return new InvoiceProductList(args.business, args.pageType, args.mode, args.backButton);
}

void openItemList(QWidget *, const ItemListArgs &args, Completion<QVariant> done) {
    appContainer()
        .read(panelNavProvider)
        ->push(QStringLiteral("gotoInvoiceProductList"), makeItemList(args), std::move(done));
}

NavRoute *openBatchPicker(QWidget *context, const StockRow &row, Completion<QVariant> done) {
    if (!row) {
        return nullptr;
    }
    auto *sheet = new ItemBatchNo(row);
    itemSheetHeight(context, sheet, 0.85);
    return childbottomsheet(context, sheet, std::move(done));
}

NavRoute *openSerialPicker(QWidget *context, const StockRow &row, Completion<QVariant> done) {
    if (!row) {
        return nullptr;
    }
    auto *sheet = new ItemSerialNo(row);
    itemSheetHeight(context, sheet, 0.65);
    NavRoute *route = childbottomsheet(context, sheet, std::move(done));
    itemSheetStaysOnBack(route);
    return route;
}

NavRoute *openPickerFor(QWidget *context, const StockRow &row, Completion<QVariant> done) {
    // Batch is asked first, so a row that answers to both trackings gets the batch picker. For a
    // null or untracked row done is not handed on.
    if (row && itemlist::isBatchTracked(*row)) {
        return openBatchPicker(context, row, std::move(done));
    }
    if (row && itemlist::isSerialTracked(*row)) {
        return openSerialPicker(context, row, std::move(done));
    }
    return nullptr;
}

void openProductSheet(QWidget *, const std::optional<MybusinessDatum> &business,
                      itemlist::StockType mode, const StockRow &product) {
    appContainer()
        .read(panelNavProvider)
        ->push(QStringLiteral("PeekBottomSheet"),
               new PeekBottomSheet(business, mode, {}, false, product));
}

NavRoute *confirmDelete(QWidget *context, std::function<void(QWidget *sheet)> action) {
    auto *sheet = new chatbackupalert(std::move(action));
    if (const QWidget *window = context != nullptr ? context->window() : nullptr) {
        // A window 360 wide gives a minimum of 360, one 1200 wide gives 480.
        sheet->setMinimumWidth(std::min(window->width(), 480));
    }
    NavRoute *route = childbottomsheet(context, sheet);
    itemSheetStaysOnBack(route);
    return route;
}

}  // namespace ItemListScreens
