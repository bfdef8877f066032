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

// Registers the item list (the catalogue entry of the point of sale, the bill editors'
// picker, the stock tile, the sticker mode) and the product sheet.
void registerItemListScreens();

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

// What Enter in the search of a bill's item list does with the code typed there (a USB
// scanner types a code and Enter): set by the bill editors' wiring, unset elsewhere.
// Answers whether an item went into the bill.
using CodeEntry = std::function<bool(QWidget *context, const QString &code)>;
CodeEntry &billCodeEntry();

// The product form in its sheet, on the panel stack as "PeekBottomSheet".
void openProductSheet(QWidget *context, const std::optional<MybusinessDatum> &business,
                      itemlist::StockType mode, const StockRow &product);
// The delete confirmation; action runs on "Continue" with the sheet, which it closes.
NavRoute *confirmDelete(QWidget *context, std::function<void(QWidget *sheet)> action);

}  // namespace ItemListScreens
