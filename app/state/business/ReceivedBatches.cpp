/*
 * Puts newly received batches on a purchase bill, picking a unit for each through receivedUnit and
 * handing the quantity to the cart's changeBatchQty.
 */
#include "state/business/ReceivedBatches.h"

#include <algorithm>
#include <limits>

#include "state/business/BillCartGroup.h"

namespace business {

namespace {

// The batch's own received unit wins, then the first base unit, then the row's first unit; null
// only when the row has no units.
const Unit *receivedUnit(const StockListDatum &row, const Batch &batch) {
    for (const Unit &unit : row.units) {
        if (batch.received_unit_id && unit.unitId == batch.received_unit_id) {
            return &unit;
        }
    }
    for (const Unit &unit : row.units) {
        if (unit.isBase == 1) {
            return &unit;
        }
    }
    return row.units.isEmpty() ? nullptr : &row.units.first();
}

}  // namespace

void takeReceivedBatches(BillCartGroup &cart, StockListDatum &row, const QSet<qint64> &before) {
    for (Batch &batch : row.batches) {
        if ((batch.batch_id && before.contains(*batch.batch_id)) ||
            batch.selectedQty.value_or(0) > 0) {
            continue;
        }
        // With 12 received and 7 remaining this gives 12; the remaining count matters only when
        // qty_received is absent.
        const qint64 received = batch.qty_received.value_or(batch.qty_remaining.value_or(0));
        if (received > 0) {
            const int step = int(std::min<qint64>(received, std::numeric_limits<int>::max()));
            cart.changeBatchQty(batch, step, receivedUnit(row, batch), row);
        }
    }
}

}  // namespace business
