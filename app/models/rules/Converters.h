#pragma once

#include <QString>
#include <QStringView>

#include <optional>

#include "Decimal.h"
#include "Json.h"

// The conversions behind the reading rules. The lenient ones never fail: a value they
// cannot understand gives none. Rules.h wraps them as per-key rules; other code may call
// them directly on any decoded value.
namespace rules {

// A whole number written in decimal: optional white space, an optional sign, digits.
std::optional<qint64> parseWholeText(QStringView text);
// A JSON whole number within 64 bits; none for any other value.
std::optional<qint64> wholeOfNumber(const Json &value);
// A JSON number as a decimal, keeping its kind (WholeNumber or Fraction); one beyond the
// exact range (1e19) is approximate. None for any other value.
std::optional<Decimal> decimalOfNumber(const Json &value);
// The whole part cut toward zero; none for an approximate value, which is beyond 64 bits.
std::optional<qint64> wholeOfDecimal(const Decimal &value);

// The value's text form: a text as it stands, a number as JSON writes it (5, 5.0, 2.5),
// true / false, a list or object as compact JSON, and null (or a missing key) as "null".
QString textForm(const Json &value);

// none for null; otherwise the text form read as a decimal and held as one: the JSON whole
// number 120 reads as 120.0 and is written back so; 120.5 and "120.50" read too (a parsed
// text has the form Text); "abc", true give none.
std::optional<Decimal> lenientDecimal(const Json &value);
// none for null; otherwise the text form read as a whole number. 2 and "2" give 2;
// 2.0, "2.0", "" and "two" give none.
std::optional<qint64> lenientWhole(const Json &value);
// Whole numbers out of anything numeric: a whole number as it is, a fraction cut toward
// zero (12.7 -> 12, -12.7 -> -12), a text read as a whole number or else as a decimal cut
// toward zero ("12.50" -> 12); everything else none.
std::optional<qint64> tolerantWhole(const Json &value);
// none for null; otherwise the text form.
std::optional<QString> textFormOrNone(const Json &value);

}  // namespace rules
