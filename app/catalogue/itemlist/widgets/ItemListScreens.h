#pragma once

#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>

#include "catalogue/itemlist/rules/ItemListRules.h"
#include "core/async/Completion.h"
#include "core/base/PageType.h"
#include "models/MyBusinessModel.h"

class NavRoute;
class QWidget;

// The item list and its sheets as the rest of the app opens them: the bill editors, the
// scanner and the point-of-sale entry call these rather than the classes.
namespace ItemListScreens {

// The catalogue entry of the point of sale (sub-module 8) becomes the item list.
void install();

struct ItemListArgs {
    std::optional<MybusinessDatum> business;
    std::optional<PageType> pageType;
    itemlist::StockType mode = itemlist::StockType::StockAdd;
    bool backButton = false;
};
// A new item list, not yet shown anywhere (a companion pane, a tab page).
QWidget *makeItemList(const ItemListArgs &args);
// The item list pushed on the panel stack as "gotoInvoiceProductList" (bill editors).
void openItemList(QWidget *context, const ItemListArgs &args, Completion<QVariant> done = {});

// The batch picker of a batch-tracked row; done runs when the sheet closes.
NavRoute *openBatchPicker(QWidget *context, const StockRow &row, Completion<QVariant> done = {});
// The serial picker of a serial-tracked row; done gets the chosen numbers (a QStringList)
// when it is applied.
NavRoute *openSerialPicker(QWidget *context, const StockRow &row, Completion<QVariant> done = {});
// The picker a row needs, by its tracking: batch, serial, or none (answers null).
NavRoute *openPickerFor(QWidget *context, const StockRow &row, Completion<QVariant> done = {});

// The product form in its sheet, on the panel stack as "PeekBottomSheet".
void openProductSheet(QWidget *context, const std::optional<MybusinessDatum> &business,
                      itemlist::StockType mode, const StockRow &product);
// The delete confirmation; action runs on "Continue" with the sheet, which it closes.
NavRoute *confirmDelete(QWidget *context, std::function<void(QWidget *sheet)> action);

// Destinations owned by screens built elsewhere; a placeholder page until they are set.
struct Hooks {
    // The batch entry page for a row; done gets the saved row, or nothing.
    std::function<void(QWidget *context, const StockRow &row,
                       Completion<std::optional<StockListDatum>> done)>
        openAddBatchPage;
    std::function<QWidget *(const std::optional<MybusinessDatum> &business)> generateBarcode;
    std::function<QWidget *()> serviceCategory;
    // The product form for a stock row (none: a new product) in the given business.
    std::function<QWidget *(const StockRow &product,
                            const std::optional<MybusinessDatum> &business)>
        productForm;
};
Hooks &hooks();

}  // namespace ItemListScreens
