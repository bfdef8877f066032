#pragma once

#include <QDate>
#include <QString>

#include <optional>

#include "models/rules/Decimal.h"
#include "models/rules/Json.h"

// How the product form writes stored values into its fields, and the one date form it
// sends. Pure functions.
namespace productform {

// Empty for none, zero or no number; whole values without decimals (120), any other
// with two (99.50).
QString formatPrice(const std::optional<Decimal> &value);
QString formatPriceText(const std::optional<QString> &text);
// "0" for none or no number; whole values without decimals (12.00 gives 12), any other
// in its shortest form (2.50 gives 2.5).
QString formatQty(const std::optional<QString> &text);
// The stored code as text, trimmed; blanks and the word null give an empty text.
QString cleanBarcode(const rules::Json &value);
QString cleanBarcodeText(const QString &text);
// The shortest text that keeps one decimal on whole values (18 gives 18.0); `none`
// when there is no value.
QString decimalOneText(const std::optional<Decimal> &value, const QString &none);
// "dd-MM-yyyy" read leniently and written "yyyy-MM-dd"; blank gives empty, a text that
// does not read comes back as given.
QString toApiDate(const QString &text);

// The as-of date field holds one of three forms depending on how it was filled (a new
// form "dd-MM-yyyy", picked or loaded "dd MMM yyyy", after a reset "yyyy-MM-dd"); the
// server reads "yyyy-MM-dd". Any of the three becomes that form; blank or unreadable
// gives empty, so no stray text reaches the server as a date.
QString asOfDateForServer(const QString &text);
// The field's date in any of the three forms; none when it reads as none of them.
std::optional<QDate> readAsOfDate(const QString &text);
// "dd MMM yyyy" with English month names, whatever the system language.
QString displayDate(const QDate &date);

}  // namespace productform
