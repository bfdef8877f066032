/*
 * Fills and empties the editable rows of the product form: the constructor takes its arguments
 * over by move, and dispose clears the typed texts of a row that is leaving.
 */
#include "state/business/ProductEntryRows.h"

void PackagingVariant::dispose() {
    unitLabel.clear();
    conversion.clear();
    salePrice.clear();
    purchasePrice.clear();
    stockQty.clear();
    mrp.clear();
}

BatchEntry::BatchEntry(std::optional<qint64> unitId_, QString key_,
                       QList<PackagingVariant> variants_, QString batchNumber_, QString mfgDate_,
                       QString expDate_, QString qtyReceived_,
                       std::optional<qint64> originalBatchId_)
    : key(std::move(key_)),
      unitId(unitId_),
      originalBatchId(originalBatchId_),
      batchNumber(std::move(batchNumber_)),
      mfgDate(std::move(mfgDate_)),
      expDate(std::move(expDate_)),
      qtyReceived(std::move(qtyReceived_)),
      variants(std::move(variants_)) {}

// Keys, ids and the list of levels itself stay; only the texts go, here and in each level through
// its own dispose, so the row can still be told by its key afterwards.
void BatchEntry::dispose() {
    batchNumber.clear();
    mfgDate.clear();
    expDate.clear();
    qtyReceived.clear();
    for (PackagingVariant &variant : variants) {
        variant.dispose();
    }
}
