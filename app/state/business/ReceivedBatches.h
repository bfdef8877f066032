#pragma once

#include <QSet>

#include "models/StockListModel.h"

namespace business {

class BillCartGroup;

// A purchase after the batch entry page saved the item's batches: every batch of row whose
// id is not in before (or that has none) and is not on the bill yet goes in at its received
// quantity, in the received unit (else the base unit), at the purchase line price.
void takeReceivedBatches(BillCartGroup &cart, StockListDatum &row, const QSet<qint64> &before);

}  // namespace business
