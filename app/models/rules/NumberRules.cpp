/*
 * Turns reply values into optional 64-bit whole numbers or decimals, and writes them back as JSON.
 * Integer text is trimmed here and split by prefix: hexadecimal digits are accumulated locally,
 * anything else goes to parseWholeText. The JSON rules share no state; the real-number ones mark
 * each decimal they obtain as a fraction, so its written form doesn't depend on how it arrived.
 */
#include "NumberRules.h"

#include <limits>

namespace rules {

namespace {

// Accepts ASCII digits and letters only; -1 marks any other character, a second sign included.
int hexDigit(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9') {
        return u - u'0';
    }
    if (u >= u'a' && u <= u'f') {
        return u - u'a' + 10;
    }
    if (u >= u'A' && u <= u'F') {
        return u - u'A' + 10;
    }
    return -1;
}

std::optional<qint64> parseHex(QStringView digits, bool negative) {
    if (digits.isEmpty()) {
        return std::nullopt;
    }
    quint64 value = 0;
    constexpr quint64 kLimit = quint64(std::numeric_limits<qint64>::max()) + 1;
    for (const QChar c : digits) {
        const int d = hexDigit(c);
        // Tested before multiplying, so value never passes 2^63 and cannot wrap: at 2^59 a further
        // digit 0 still fits, a 1 does not.
        if (d < 0 || value > (kLimit - quint64(d)) / 16) {
            return std::nullopt;
        }
        value = value * 16 + quint64(d);
    }
    if (negative) {
        // The magnitude 2^63 exists only as a negative, and negating it as a qint64 would
        // overflow, hence the separate case.
        return value == kLimit ? std::numeric_limits<qint64>::min() : -qint64(value);
    }
    if (value == kLimit) {
        return std::nullopt;
    }
    return qint64(value);
}

}  // namespace

std::optional<qint64> parseIntegerText(QStringView text) {
    text = text.trimmed();
    QStringView rest = text;
    bool negative = false;
    if (!rest.isEmpty() && (rest[0] == QLatin1Char('+') || rest[0] == QLatin1Char('-'))) {
        negative = rest[0] == QLatin1Char('-');
        rest = rest.mid(1);
    }
    // "-0x10" gives -16; a bare "0x" has no digits and falls through to parseWholeText.
    if (rest.size() > 2 && rest[0] == QLatin1Char('0') &&
        (rest[1] == QLatin1Char('x') || rest[1] == QLatin1Char('X'))) {
        return parseHex(rest.mid(2), negative);
    }
    // Passes the trimmed text with its sign still on, not `rest`.
    return parseWholeText(text);
}

std::optional<Decimal> lenientReal(const Json &value) {
    const auto decimal = lenientDecimal(value);
    if (!decimal) {
        return std::nullopt;
    }
    return decimal->withForm(Decimal::Form::Fraction);
}

bool NumberAsWhole::read(const Json &value, Value &out, ReadError &error) {
    out.reset();
    if (value.is_null()) {
        return true;
    }
    if (!value.is_number()) {
        error = ReadError(QStringLiteral("a number is due, found ") + kindName(value));
        return false;
    }
    const auto decimal = decimalOfNumber(value);
    // An empty result here means failure, since null has already returned above.
    out = decimal ? wholeOfDecimal(*decimal) : std::nullopt;
    if (!out) {
        error = ReadError(QStringLiteral("a number beyond the 64-bit whole range"));
        return false;
    }
    return true;
}
Json NumberAsWhole::write(const Value &value) {
    return value ? Json(*value) : Json();
}

bool NumberAsReal::read(const Json &value, Value &out, ReadError &error) {
    if (!StrictDecimal::read(value, out, error)) {
        return false;
    }
    if (out) {
        out = out->withForm(Decimal::Form::Fraction);
    }
    return true;
}
Json NumberAsReal::write(const Value &value) {
    return decimalToJson(value);
}

bool LenientReal::read(const Json &value, Value &out, ReadError &) {
    // A value that gives no decimal leaves `out` empty, just as null does.
    out = lenientReal(value);
    return true;
}
Json LenientReal::write(const Value &value) {
    return decimalToJson(value);
}

}  // namespace rules
