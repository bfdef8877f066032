#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "models/StockListModel.h"

// Which stock row a scanned code names and what a scan then does to the bill. Pure: the
// sale editor's scan handling and the purchase editor read these, the tests table them.
namespace codescan {

// What a matched row asks for.
enum class ScanAction {
    noMatch,      // "No match for scanned code: " and the code
    openSerial,   // the serial picker for the row
    openBatch,    // the batch picker for the row
    addToBatch,   // one more unit from the row's only batch
    addQuantity,  // one more unit of the row, by its id
    missingId,    // an ordinary row without stock or product id
};

struct ScanMatch {
    StockRow row;  // null without a match
    ScanAction action = ScanAction::noMatch;
    // Set when a row met before the match could not be read.
    std::optional<QString> error;
};

// The row's barcode as a scanner reads it: a text as it stands, a whole number stored as a
// JSON number by its digits; none for null or anything else (the row then matches by SKU).
std::optional<QString> scanBarcodeText(const StockListDatum &row);

// --- The sale editor's rule: barcode, then SKU, each through the "SKU-" normalising.

// An absent text is empty; trimmed, upper case, a leading "SKU-" dropped.
QString _normalizeCode(const std::optional<QString> &text);
// A non-empty normalised candidate equal to the normalised scanned code.
bool _codeMatches(const std::optional<QString> &candidate, const QString &scanned);
// The first row, in list order, whose barcode or SKU matches the trimmed code; each row is
// tried by barcode, then SKU, before the next one.
ScanMatch saleScanMatch(const QList<StockRow> &stockList, const QString &code);
// The unit one scanned unit of a single-batch row is counted in: the selected unit, else
// the first base unit, else the first; null without units.
const Unit *saleScanUnit(const StockListDatum &row);

// What the editor shows after a scan of code that matched as given ("<name> added
// successfully", the no-match and missing-id texts); empty where a sheet opens instead.
QString scanMessage(const ScanMatch &match, const QString &code);

}  // namespace codescan
