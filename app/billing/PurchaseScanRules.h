#pragma once

#include <QList>
#include <QString>

#include <functional>

#include "billing/CodeScanRules.h"

class AddBusinesProvider;

// The purchase bill editor's scan rule: no normalising, the trimmed code must equal a
// row's trimmed barcode or SKU. Serial and batch rows always open their sheet (a purchase
// chooses its batch); any other row gets one more unit.
namespace codescan {

// The first row, in list order, matching either way; an empty code matches nothing.
ScanMatch purchaseScanMatch(const QList<StockRow> &stockList, const QString &code);

struct PurchaseScanSheets {
    std::function<void(const StockRow &row)> openSerial;
    std::function<void(const StockRow &row)> openBatch;
};

// Matches code against the business's full stock list and acts on it: a sheet, or one more
// unit through updateqty. Returns what the editor shows (empty when a sheet opened).
QString applyPurchaseScan(AddBusinesProvider &business, const QString &code,
                          const PurchaseScanSheets &sheets);

}  // namespace codescan
