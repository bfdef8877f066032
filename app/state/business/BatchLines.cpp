#include "state/business/BatchLines.h"

#include <algorithm>

namespace business {

bool hasBatchLines(const StockListDatum &row) {
    return row.tracking_type == QLatin1String("batch") &&
           std::any_of(row.batches.cbegin(), row.batches.cend(),
                       [](const Batch &batch) { return batch.selectedQty.value_or(0) > 0; });
}

}  // namespace business
