/*
 * Decides whether a stock row counts by its batches and sums those batches, both taking a missing
 * or non-positive selectedQty as not taken.
 */
#include "state/business/BatchLines.h"

#include <algorithm>

#include "billview/figures/BillFigures.h"

namespace business {

bool hasBatchLines(const StockListDatum &row) {
    return row.tracking_type == QLatin1String("batch") &&
           std::any_of(row.batches.cbegin(), row.batches.cend(),
                       [](const Batch &batch) { return batch.selectedQty.value_or(0) > 0; });
}

Decimal batchLinesAmount(const StockListDatum &row) {
    Decimal sum;
    for (const Batch &batch : row.batches) {
        // This test comes first because the quantity is dereferenced below; a missing price counts
        // as 0.
        if (batch.selectedQty.value_or(0) > 0) {
            sum += BillFigures::lineAt(batch.selectedPrice.value_or(Decimal()),
                                       Decimal::fromWhole(*batch.selectedQty));
        }
    }
    return sum;
}

}  // namespace business
