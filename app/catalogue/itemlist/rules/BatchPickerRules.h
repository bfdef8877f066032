#pragma once

#include <QList>
#include <QString>

#include "models/StockListModel.h"
#include "models/rules/Decimal.h"

class AddBusinesProvider;

// The batch picker of a bill line, apart from its widgets: the unit it opens in, the unit
// chips, the order and labels of the batch cards, the footer's totals, and what a change
// of the unit does to the quantities already stepped.
namespace itemlist {

// The selected unit, else the first base unit, else the first; null without units.
const Unit *initialSellingUnit(const StockListDatum &row);
// The sheet's unit text U: the unit's short name, else the row's unit type, else empty.
QString sellingUnitText(const StockListDatum &row, const Unit *unit);
// The unit a conversion counts in: the short name of the base unit of one (else of any
// unit of one), else the row's unit type.
QString baseUnitText(const StockListDatum &row);
// "Pcs" for a unit of one; "Box =12Pcs" for a packaging unit, ending with unitText.
QString unitChipLabel(const Unit &unit, const QString &unitText);

// Pointers into row.batches ordered by expiry, the earliest first, undated ones last. The
// row itself keeps its order.
QList<const Batch *> sortedBatches(const StockListDatum &row);
QString expiryLabel(const Batch &batch);  // "05 Mar 2025", empty without a date
QString statusLabel(const Batch &batch);  // "Expired", "Good", "5d left", "Expiring soon"
enum class BatchState { Good, Expiring, Expired };
BatchState batchState(const Batch &batch);
// The status chip: "✕ Expired", "⚠ 5d left", "✓ Good".
QString statusChipText(const Batch &batch);

qint64 totalQty(const StockListDatum &row);
Decimal totalAmount(const StockListDatum &row);

// The unit each batch of row was stepped in, as an index into row.units (-1: none or not
// stepped): the unit whose short name the step recorded when no other unit has that name,
// else opening (the unit the sheet opened in).
QList<qsizetype> steppedUnitIndices(const StockListDatum &row, qsizetype opening);

// Moves every stepped batch of row into the unit at unitIndex, so the line holds one unit:
// a quantity that is a whole number of the new unit and within what the batch has left is
// converted from the unit steppedIn names for it (its price follows), any other is
// cleared. steppedIn follows the batches. Answers how many lines were cleared; the row's
// quantity and the cart's subtotal follow.
int convertSteppedBatches(AddBusinesProvider &state, StockListDatum &row, qsizetype unitIndex,
                          QList<qsizetype> &steppedIn);

// "Add to Bill": the chosen unit becomes the row's only selected unit, the cart is priced
// again.
void addBatchesToBill(AddBusinesProvider &state, StockListDatum &row, const Unit *unit);

}  // namespace itemlist
