/*
 * Finds the stock row a scanned code names, decides what the scan does to the bill and words the
 * message for it. saleScanMatch() compares codes that _normalizeCode() has treated alike on both
 * sides, then saleActionFor() turns the row's tracking type into the action that scanMessage()
 * reads. Nothing here keeps state between scans.
 */
#include "billing/CodeScanRules.h"

#include "models/rules/Converters.h"
#include "state/business/BillCartGroup.h"

namespace codescan {

namespace {

const QString kSkuPrefix = QStringLiteral("SKU-");

ScanAction saleActionFor(const StockListDatum &row) {
    const QString tracking = row.tracking_type.value_or(QString());
    if (tracking == QLatin1String("imei_serial")) {
        return ScanAction::openSerial;
    }
    if (tracking == QLatin1String("batch")) {
        // Only a single batch leaves no choice to make; with none or several the picker opens.
        return row.batches.size() == 1 ? ScanAction::addToBatch : ScanAction::openBatch;
    }
    return business::BillCartGroup::rowId(row) ? ScanAction::addQuantity : ScanAction::missingId;
}

}  // namespace

std::optional<QString> scanBarcodeText(const StockListDatum &row) {
    if (row.barcode.is_string()) {
        return QString::fromStdString(row.barcode.get<std::string>());
    }
    if (const std::optional<qint64> digits = rules::wholeOfNumber(row.barcode)) {
        return QString::number(*digits);
    }
    return std::nullopt;
}

QString _normalizeCode(const std::optional<QString> &text) {
    QString code = text.value_or(QString()).trimmed().toUpper();
    // Runs after the upper-casing, so " sku-12a " becomes "SKU-12A" and then "12A". One prefix is
    // dropped, not a repeated one.
    if (code.startsWith(kSkuPrefix)) {
        code.remove(0, kSkuPrefix.size());
    }
    return code;
}

bool _codeMatches(const std::optional<QString> &candidate, const QString &scanned) {
    const QString normal = _normalizeCode(candidate);
    // Without the empty check, a row that has no barcode would match a blank scan.
    return !normal.isEmpty() && normal == _normalizeCode(scanned);
}

ScanMatch saleScanMatch(const QList<StockRow> &stockList, const QString &code) {
    const QString scanned = code.trimmed();
    ScanMatch match;
    for (const StockRow &row : stockList) {
        if (_codeMatches(scanBarcodeText(*row), scanned) || _codeMatches(row->sku, scanned)) {
            match.row = row;
            match.action = saleActionFor(*row);
            return match;
        }
    }
    return match;
}

const Unit *saleScanUnit(const StockListDatum &row) {
    for (const Unit &unit : row.units) {
        if (unit.selected) {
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

QString scanMessage(const ScanMatch &match, const QString &code) {
    switch (match.action) {
        case ScanAction::noMatch:
            return QStringLiteral("No match for scanned code: ") + code;
        case ScanAction::missingId:
            return QStringLiteral("Product ID missing for: ") + code;
        case ScanAction::addToBatch:
        case ScanAction::addQuantity:
            // The row can be read here because saleScanMatch() sets these two actions only
            // together with a row.
            return match.row->product_name.value_or(QString()) +
                   QStringLiteral(" added successfully");
        case ScanAction::openSerial:
        case ScanAction::openBatch:
            break;
    }
    return {};
}

}  // namespace codescan
