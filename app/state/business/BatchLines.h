#pragma once

#include "models/StockListModel.h"

namespace business {

// Whether a row is counted by its batch lines: a batch row with a quantity taken from some
// batch. A batch row on the bill without any (an edited bill whose reply carried no batch
// details for the line) is counted, priced and shown by its own quantity, as a plain line.
bool hasBatchLines(const StockListDatum &row);

}  // namespace business
