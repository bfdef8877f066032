#pragma once

#include <QList>
#include <QString>

#include "models/StockListModel.h"
#include "state/business/ProductEntryRows.h"

class AddBusinesProvider;

// The quantity controls of the item list, apart from their widgets: the add section a
// row shows, the typed quantity, the batch lines, and the carry-over of stepped batch
// quantities when the batch entry page hands back the row.
namespace itemlist {

// What a row's or tile's add section is, by cart quantity and tracking.
enum class AddSection { AddButton, AddedLabel, Stepper };
AddSection addSectionFor(const StockListDatum &item, qint64 cartQuantity);

// What a tap on Add, on a tile, on minus or on plus does for the item.
enum class QuantityAction { StepUp, StepDown, OpenBatchPicker, OpenSerialPicker };
QuantityAction addTapAction(const StockListDatum &item);
QuantityAction minusAction(const StockListDatum &item);
QuantityAction plusAction(const StockListDatum &item);

// Typing into the field (the rules of core/text/QuantityEntry): the quantity and the
// subtotal follow at once.
void applyTypedQuantity(AddBusinesProvider &state, const StockListDatum &item, const QString &text);
// Submitting: only a number above 0 is written; an unreadable text counts 1.
void applySubmittedQuantity(AddBusinesProvider &state, const StockListDatum &item,
                            const QString &text);

// The batches of the item in the bill, in the item's order (indices into item.batches).
QList<qsizetype> batchLines(const StockListDatum &item);

// The batch entry page's rows for the item's batches.
QList<BatchEntry> mapBatchesToBatchEntries(const QList<Batch> &batches);

// The batch page handed back saved: the stepped quantities of the item move onto the
// new batches (held to what each has left in the selected unit), the item and its row in
// the full list take the new batches and the sum as quantity.
void carryBatchQuantities(AddBusinesProvider &state, StockListDatum &item,
                          const StockListDatum &saved);

}  // namespace itemlist
