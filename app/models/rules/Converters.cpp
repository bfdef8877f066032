/*
 * Turns decoded JSON values into whole numbers, decimals and text, giving none where a value does
 * not fit. The strict helpers for numbers and digit texts come first, and the lenient and tolerant
 * readers build on them, differing in which kinds of value they let through.
 */
#include "Converters.h"

#include <limits>

namespace rules {

std::optional<qint64> parseWholeText(QStringView text) {
    text = text.trimmed();
    qsizetype pos = 0;
    bool negative = false;
    if (pos < text.size() && (text[pos] == QLatin1Char('+') || text[pos] == QLatin1Char('-'))) {
        negative = text[pos] == QLatin1Char('-');
        ++pos;
    }
    // Catches empty or blank text and a sign on its own, which would otherwise read as 0.
    if (pos == text.size()) {
        return std::nullopt;
    }
    // Accumulated negatively so that the smallest 64-bit value reads too.
    qint64 value = 0;
    constexpr qint64 kMin = std::numeric_limits<qint64>::min();
    for (; pos < text.size(); ++pos) {
        const char16_t c = text[pos].unicode();
        if (c < u'0' || c > u'9') {
            return std::nullopt;
        }
        const int digit = c - u'0';
        // Checks before multiplying, as signed overflow is undefined. With value at
        // -922337203685477580, the digit 8 has the limit -922337203685477580 and passes, giving
        // the smallest value; the digit 9 has the limit -922337203685477579 and gives none.
        if (value < (kMin + digit) / 10) {
            return std::nullopt;
        }
        value = value * 10 - digit;
    }
    if (!negative) {
        // The smallest value has no positive counterpart, so "9223372036854775808" without a minus
        // gives none instead of overflowing on negation.
        if (value == kMin) {
            return std::nullopt;
        }
        value = -value;
    }
    return value;
}

std::optional<qint64> wholeOfNumber(const Json &value) {
    // Comes before the signed case because is_number_integer also holds for unsigned numbers, and
    // a large one would turn negative in the cast.
    if (value.is_number_unsigned()) {
        const auto v = value.get<Json::number_unsigned_t>();
        if (v > Json::number_unsigned_t(std::numeric_limits<qint64>::max())) {
            return std::nullopt;
        }
        return qint64(v);
    }
    if (value.is_number_integer()) {
        return qint64(value.get<Json::number_integer_t>());
    }
    return std::nullopt;
}

std::optional<Decimal> decimalOfNumber(const Json &value) {
    // Whole numbers in the signed range never pass through double, which cannot hold each one
    // above 2^53 exactly.
    if (const auto whole = wholeOfNumber(value)) {
        return Decimal::fromWhole(*whole);
    }
    if (value.is_number_unsigned()) {
        // Beyond the signed 64-bit range: approximate, still a whole number.
        const double beyond = double(value.get<Json::number_unsigned_t>());
        return Decimal::fromDouble(beyond)->withForm(Decimal::Form::WholeNumber);
    }
    if (value.is_number_float()) {
        return Decimal::fromDouble(value.get<double>());
    }
    return std::nullopt;
}

std::optional<qint64> wholeOfDecimal(const Decimal &value) {
    if (value.isApproximate()) {
        return std::nullopt;
    }
    return value.truncated();
}

QString textForm(const Json &value) {
    // dump would put quotes around a text and escape characters in it.
    if (value.is_string()) {
        return toQString(value);
    }
    return QString::fromStdString(dump(value));
}

std::optional<Decimal> lenientDecimal(const Json &value) {
    if (value.is_null()) {
        return std::nullopt;
    }
    if (value.is_number()) {
        // Held as a decimal whatever its kind: 120 is written back as 120.0.
        if (const auto number = decimalOfNumber(value)) {
            return number->withForm(Decimal::Form::Fraction);
        }
        return std::nullopt;
    }
    if (value.is_string()) {
        return Decimal::parse(std::string_view(value.get_ref<const std::string &>()));
    }
    return std::nullopt;  // flags, lists and objects have no numeric text form
}

std::optional<qint64> lenientWhole(const Json &value) {
    if (value.is_null()) {
        return std::nullopt;
    }
    if (value.is_number_integer()) {
        return wholeOfNumber(value);
    }
    if (value.is_string()) {
        return parseWholeText(toQString(value));
    }
    return std::nullopt;  // a fraction's text form ("2.0") is no whole number
}

std::optional<qint64> tolerantWhole(const Json &value) {
    if (value.is_number_integer()) {
        return wholeOfNumber(value);
    }
    if (value.is_string()) {
        // "12.50" stops at the dot and gives none here, then reads as a decimal below and is cut
        // to 12.
        if (const auto whole = parseWholeText(toQString(value))) {
            return whole;
        }
    }
    if (value.is_number_float() || value.is_string()) {
        // Values beyond 64 bits give none, so the cut is always exact.
        if (const auto decimal = lenientDecimal(value)) {
            return wholeOfDecimal(*decimal);
        }
    }
    return std::nullopt;
}

std::optional<QString> textFormOrNone(const Json &value) {
    // Has to come before textForm, which would turn null into the text "null".
    if (value.is_null()) {
        return std::nullopt;
    }
    return textForm(value);
}

}  // namespace rules
