#pragma once

#include <QStringView>

#include <optional>

#include "Rules.h"

// Number rules beyond Rules.h: replies that take any JSON number where a whole number or a
// real is due, and the real-number readers shared by the lenient records.
namespace rules {

// A whole number in text: surrounding white space, an optional sign, then decimal digits or
// "0x" and hexadecimal digits. None for anything else or beyond 64 bits.
std::optional<qint64> parseIntegerText(QStringView text);

// none for null; otherwise the text form read as a decimal, held as a real number: 5 and
// "5" both give 5.0 when written back.
std::optional<Decimal> lenientReal(const Json &value);

// Any JSON number as a whole number, a fraction cut toward zero (12.7 -> 12); null gives
// none; any other kind fails, and so does a number beyond the 64-bit whole range.
struct NumberAsWhole {
    using Value = std::optional<qint64>;
    static bool read(const Json &value, Value &out, ReadError &error);
    static Json write(const Value &value);
};

// Any JSON number held as a real (3 reads as 3.0 and is written back with a fraction);
// null gives none; any other kind fails.
struct NumberAsReal {
    using Value = std::optional<Decimal>;
    static bool read(const Json &value, Value &out, ReadError &error);
    static Json write(const Value &value);
};

// lenientReal as a rule: never fails.
struct LenientReal {
    using Value = std::optional<Decimal>;
    static bool read(const Json &value, Value &out, ReadError &error);
    static Json write(const Value &value);
};

}  // namespace rules
