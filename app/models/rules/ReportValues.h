#pragma once

#include <QString>

#include <optional>

#include "Rules.h"

// The tolerant conversions of the bill reports (sales returns, purchases, purchase returns):
// a value of an unexpected kind becomes none instead of failing the report. The rules below
// wrap them for the report records' schemas.
namespace reportvalues {

using rules::Json;

// A number as received: a JSON number keeps its kind (whole or with a fraction); a text is
// trimmed, stripped of every ",", "₹" and "%", and read as a whole number or, with a point
// or an exponent, as a number with a fraction; empty or "null" in any letter case gives
// none. A flag gives 1 or 0; anything else none.
std::optional<Decimal> _asNum(const Json &value);
// _asNum cut toward zero. A text that reads as NaN or an infinite number fails the reading
// of the whole report, the one failure these conversions have.
rules::ReadResult<std::optional<qint64>> _asInt(const Json &value);
// The text form, trimmed; empty or exactly "null" gives none.
std::optional<QString> _asString(const Json &value);
// A flag as it is, a number true unless 0, a text "true"/"1" or "false"/"0" (trimmed, any
// letter case); anything else none.
std::optional<bool> _asBool(const Json &value);
// _asString read as an ISO 8601 date or date-time; none when it does not parse.
std::optional<DateTime> _asDate(const Json &value);
// The day of a date as year-month-day, or the empty text for none.
QString _fmtApiDate(const std::optional<DateTime> &value);

struct Num {
    using Value = std::optional<Decimal>;
    static bool read(const Json &value, Value &out, rules::ReadError &error);
    static Json write(const Value &value);
};
struct Int {
    using Value = std::optional<qint64>;
    static bool read(const Json &value, Value &out, rules::ReadError &error);
    static Json write(const Value &value);
};
struct String {
    using Value = std::optional<QString>;
    static bool read(const Json &value, Value &out, rules::ReadError &error);
    static Json write(const Value &value);
};
struct Bool {
    using Value = std::optional<bool>;
    static bool read(const Json &value, Value &out, rules::ReadError &error);
    static Json write(const Value &value);
};
// Written as the day text, or null for none.
struct Date {
    using Value = std::optional<DateTime>;
    static bool read(const Json &value, Value &out, rules::ReadError &error);
    static Json write(const Value &value);
};
// Written through _fmtApiDate: the day text, or the empty text for none.
struct ApiDate {
    using Value = std::optional<DateTime>;
    static bool read(const Json &value, Value &out, rules::ReadError &error);
    static Json write(const Value &value);
};

}  // namespace reportvalues
