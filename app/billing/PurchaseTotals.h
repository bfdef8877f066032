#pragma once

#include <QList>
#include <QString>

#include "models/StockListModel.h"
#include "models/rules/Decimal.h"
#include "state/business/AdditionalChargeItem.h"

// The figures of a purchase bill being entered: Subtotal (line price x quantity), Total
// (plus the charges) and Net Total (less the discount, kept within 0 and the total, then
// the round-off while its section is open). Purchase prices are GST-inclusive: nothing here
// adds tax. Money texts are the bill figures' one rounding (two decimals, halves away from
// zero).
namespace purchasetotals {

QString _fmt(const Decimal &x);

// The price of a row on this bill: its typed purchase price when above 0, else its
// catalogue purchase price, else 0.
Decimal _effectivePrice(const StockListDatum &row);
// A row's quantity on the bill, as the cart reads it (0 when it is not a bill quantity).
// A batch row's is the sum of its batch quantities, which the business state keeps.
Decimal quantityOf(const StockListDatum &row);
// What a line comes to: its batch lines at their prices, else line price x quantity
// (business::hasBatchLines).
Decimal lineAmount(const StockListDatum &row);
// The line amounts of the rows on the bill.
Decimal _subtotal(const QList<StockRow> &rows);
// Every charge's total (its amount without a slab), whether its section is open or not.
Decimal _additionalChargesTotal(const QList<AdditionalChargeItem> &charges);

// What the net total reads besides the base and the discount.
struct RoundOff {
    bool open = false;  // only an open section counts
    bool plus = false;
    QString text{};
};
// b - d kept within 0 and b (a negative base leaves 0), then the round-off, rounded to
// paise. Not held at 0 afterwards: a minus round-off larger than the rest goes below.
Decimal _grandTotal(const Decimal &base, const Decimal &discount, const RoundOff &roundOff);

// The attachment's kind by the text after its last ".", in lower case.
bool _isImagePath(const QString &path);
QString _fileTypeLabel(const QString &path);
// The last segment of a path, by "/" or "\".
QString fileNameOf(const QString &path);

}  // namespace purchasetotals
