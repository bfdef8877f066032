/*
 * Finds the stock row a scanned code belongs to and carries out what its tracking type calls for.
 * purchaseScanMatch only decides, answering with a row and an action; applyPurchaseScan acts on
 * it, opening a sheet through the caller's callbacks or raising the cart quantity. Its returned
 * text is the message to show, empty when the scan went to a sheet.
 */
#include "billing/PurchaseScanRules.h"

#include "state/AddBusinesProvider.h"

namespace codescan {

ScanMatch purchaseScanMatch(const QList<StockRow> &stockList, const QString &code) {
    const QString scanned = code.trimmed();
    ScanMatch match;
    // A row without barcode or sku compares as empty text, so a blank code would match it without
    // this return.
    if (scanned.isEmpty()) {
        return match;
    }
    for (const StockRow &row : stockList) {
        // Barcode or sku may match, exactly and with case counting; the first matching row in list
        // order wins.
        if (scanBarcodeText(*row).value_or(QString()).trimmed() != scanned &&
            row->sku.value_or(QString()).trimmed() != scanned) {
            continue;
        }
        match.row = row;
        const QString tracking = row->tracking_type.value_or(QString());
        if (tracking == QLatin1String("imei_serial")) {
            match.action = ScanAction::openSerial;
        } else if (tracking == QLatin1String("batch")) {
            match.action = ScanAction::openBatch;
        } else {
            match.action = ScanAction::addQuantity;
        }
        return match;
    }
    return match;
}

QString applyPurchaseScan(AddBusinesProvider &business, const QString &code,
                          const PurchaseScanSheets &sheets) {
    const QString scanned = code.trimmed();
    const ScanMatch match = purchaseScanMatch(business.stockList(), scanned);
    switch (match.action) {
        case ScanAction::openSerial:
            // The callback may be left unset; the row is then not opened and the answer is still
            // empty.
            if (sheets.openSerial) {
                sheets.openSerial(match.row);
            }
            return {};
        case ScanAction::openBatch:
            if (sheets.openBatch) {
                sheets.openBatch(match.row);
            }
            return {};
        case ScanAction::addQuantity:
            // The purchase keys its lines by stock id, else product id; a row with neither
            // cannot be stepped, yet the rule still names it.
            if (const auto id = business::BillCartGroup::rowId(*match.row)) {
                business.updateqty(*id, true);
            }
            break;
        case ScanAction::noMatch:
        case ScanAction::addToBatch:
        case ScanAction::missingId:
            break;
    }
    return scanMessage(match, scanned);
}

}  // namespace codescan
