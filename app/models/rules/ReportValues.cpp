/*
 * Turns loosely typed JSON values into optional numbers, texts, flags and dates, and writes them
 * back as JSON. Each rule's read hands its value to one of the free conversions and stores the
 * result in out, while write turns none into null or, for ApiDate, an empty text. Whole numbers
 * build on the decimal conversion and dates on the text one, so a change to either base reaches
 * both. No state is kept between calls, apart from a constant word list.
 */
#include "ReportValues.h"

#include <charconv>
#include <cmath>
#include <string>

namespace reportvalues {

namespace {

// The text as a number would be read: trimmed, without grouping commas, rupee signs and
// percent signs.
QString cleanNumberText(const QString &text) {
    // Trimmed again at the end because removing a sign can expose a blank: "₹ 1,200" becomes "
    // 1200" and "12 %" becomes "12 ".
    QString cleaned = text.trimmed();
    cleaned.remove(QLatin1Char(','));
    cleaned.remove(QChar(0x20B9));
    cleaned.remove(QLatin1Char('%'));
    return cleaned.trimmed();
}

bool hasFractionForm(const QString &text) {
    return text.contains(QLatin1Char('.')) || text.contains(QLatin1Char('e')) ||
           text.contains(QLatin1Char('E'));
}

// Texts that read as a number but have no finite value: the words for not-a-number and
// infinity, and numerals beyond the range of a double.
bool isNonFiniteNumberText(const QString &text) {
    // These words match in this exact letter case only; other spellings of infinity, such as
    // "inf", are caught by the isinf test at the end.
    static const QStringList words{QStringLiteral("NaN"), QStringLiteral("Infinity"),
                                   QStringLiteral("+Infinity"), QStringLiteral("-Infinity")};
    if (words.contains(text)) {
        return true;
    }
    std::string digits = text.toStdString();
    // std::from_chars accepts a leading minus but no plus, so "+1e400" would otherwise not be read
    // at all.
    if (!digits.empty() && digits.front() == '+') {
        digits.erase(0, 1);
    }
    double parsed = 0;
    const char *end = digits.data() + digits.size();
    const auto result = std::from_chars(digits.data(), end, parsed);
    // The whole text must be a numeral, so "12abc" is left to the caller. Empty text needs its own
    // test, since there the pointer already equals the end.
    if (result.ptr != end || digits.empty()) {
        return false;
    }
    if (result.ec == std::errc::result_out_of_range) {
        // Out of range either way; only a large exponent overflows, a tiny value is zero.
        const auto e = digits.find_first_of("eE");
        // The search starts at the exponent, so the number's own sign does not count: "-1e400"
        // gives true, "1e-400" false.
        return e == std::string::npos || digits.find('-', e) == std::string::npos;
    }
    return std::isinf(parsed);
}

}  // namespace

std::optional<Decimal> _asNum(const Json &value) {
    if (value.is_number()) {
        return rules::decimalOfNumber(value);
    }
    if (value.is_boolean()) {
        return Decimal::fromWhole(value.get<bool>() ? 1 : 0);
    }
    if (!value.is_string()) {
        return std::nullopt;
    }
    const QString text = cleanNumberText(rules::toQString(value));
    if (text.isEmpty() || text.compare(QLatin1String("null"), Qt::CaseInsensitive) == 0) {
        return std::nullopt;
    }
    const auto parsed = Decimal::parse(QStringView(text));
    if (!parsed) {
        return std::nullopt;
    }
    // Both tests are needed: "1200" is whole, while "12.0" and "1e3" keep the fraction form
    // whatever their scale.
    if (!hasFractionForm(text) && parsed->scale() == 0) {
        return parsed->withForm(Decimal::Form::WholeNumber);
    }
    return parsed->withForm(Decimal::Form::Fraction);
}

rules::ReadResult<std::optional<qint64>> _asInt(const Json &value) {
    if (value.is_string()) {
        const QString text = cleanNumberText(rules::toQString(value));
        // Tested before _asNum, whose result can only be a number or none and so could not carry
        // this error.
        if (isNonFiniteNumberText(text)) {
            return rules::ReadError(QStringLiteral("a whole number that is not finite"));
        }
    }
    const auto number = _asNum(value);
    return number ? rules::wholeOfDecimal(*number) : std::nullopt;
}

std::optional<QString> _asString(const Json &value) {
    if (value.is_null()) {
        return std::nullopt;
    }
    const QString text = rules::textForm(value).trimmed();
    if (text.isEmpty() || text == QLatin1String("null")) {
        return std::nullopt;
    }
    return text;
}

std::optional<bool> _asBool(const Json &value) {
    if (value.is_boolean()) {
        return value.get<bool>();
    }
    if (value.is_number()) {
        const auto number = rules::decimalOfNumber(value);
        // A number that gives no decimal still counts as true.
        return !number || !number->isZero();
    }
    if (value.is_string()) {
        // Only these four words count, so the text "2" gives none although the number 2 gives
        // true.
        const QString text = rules::toQString(value).trimmed().toLower();
        if (text == QLatin1String("true") || text == QLatin1String("1")) {
            return true;
        }
        if (text == QLatin1String("false") || text == QLatin1String("0")) {
            return false;
        }
    }
    return std::nullopt;
}

std::optional<DateTime> _asDate(const Json &value) {
    const auto text = _asString(value);
    if (!text) {
        return std::nullopt;
    }
    return DateTime::parse(*text);
}

QString _fmtApiDate(const std::optional<DateTime> &value) {
    return value ? value->toDayText() : QString();
}

bool Num::read(const Json &value, Value &out, rules::ReadError &) {
    out = _asNum(value);
    return true;
}
Json Num::write(const Value &value) {
    return rules::decimalToJson(value);
}

bool Int::read(const Json &value, Value &out, rules::ReadError &error) {
    auto result = _asInt(value);
    // On failure out keeps its earlier value and only error is set.
    if (!result) {
        error = result.error();
        return false;
    }
    out = result.value();
    return true;
}
Json Int::write(const Value &value) {
    return value ? Json(*value) : Json();
}

bool String::read(const Json &value, Value &out, rules::ReadError &) {
    out = _asString(value);
    return true;
}
Json String::write(const Value &value) {
    return value ? rules::toJson(*value) : Json();
}

bool Bool::read(const Json &value, Value &out, rules::ReadError &) {
    out = _asBool(value);
    return true;
}
Json Bool::write(const Value &value) {
    return value ? Json(*value) : Json();
}

bool Date::read(const Json &value, Value &out, rules::ReadError &) {
    out = _asDate(value);
    return true;
}
Json Date::write(const Value &value) {
    return value ? rules::toJson(value->toDayText()) : Json();
}

bool ApiDate::read(const Json &value, Value &out, rules::ReadError &) {
    out = _asDate(value);
    return true;
}
// None is written as text here, never null, and _asDate reads that empty text back as none.
Json ApiDate::write(const Value &value) {
    return rules::toJson(_fmtApiDate(value));
}

}  // namespace reportvalues
