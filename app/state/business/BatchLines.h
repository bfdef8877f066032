#pragma once

#include "models/StockListModel.h"
#include "models/rules/Decimal.h"

namespace business {

// Whether a row is counted by its batch lines: a batch row with a quantity taken from some
// batch. A batch row on the bill without any (an edited bill whose reply carried no batch
// details for the line) is counted, priced and shown by its own quantity, as a plain line.
bool hasBatchLines(const StockListDatum &row);
// The batch lines' amount: each batch taken at its price, at paise, as the bill prints and
// saves it.
Decimal batchLinesAmount(const StockListDatum &row);

}  // namespace business
