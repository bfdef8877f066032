#include "dues/rules/DuesText.h"

#include <array>
#include <charconv>
#include <cmath>

#include "models/rules/Converters.h"

namespace duestext {

double toDouble(const nlohmann::ordered_json &value) {
    if (value.is_null()) {
        return 0;
    }
    if (value.is_number()) {
        const double number = value.get<double>();
        return std::isfinite(number) ? number : 0;
    }
    bool ok = false;
    const double parsed = rules::textForm(value).trimmed().toDouble(&ok);
    return ok && std::isfinite(parsed) ? parsed : 0;
}

namespace {

// The shortest fixed-point text of a finite double that reads back as it.
QString duesShortestFixed(double value) {
    // In fixed form the smallest doubles run to about 327 characters, so 400 holds any finite
    // value.
    std::array<char, 400> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                      std::chars_format::fixed);
    if (result.ec != std::errc()) {
        return QString::number(value, 'f', 2);
    }
    return QString::fromLatin1(buffer.data(), int(result.ptr - buffer.data()));
}

}  // namespace

QString shortestDecimal(double value) {
    if (!std::isfinite(value)) {
        return QStringLiteral("0.0");
    }
    if (value == 0) {
        value = 0;  // no "-0.0"
    }
    QString text = duesShortestFixed(value);
    if (!text.contains(QLatin1Char('.'))) {
        text += QStringLiteral(".0");
    }
    return text;
}

// Rounds by carrying through a digit string. 0.285 at two places splits into "0" and "285", keeps
// "28", sees the 5 and turns "028" into "029", giving "0.29"; the double itself lies just below
// 0.285. decimals must not be negative.
QString rounded(double value, int decimals) {
    if (!std::isfinite(value)) {
        value = 0;
    }
    QString text = duesShortestFixed(std::fabs(value));
    const bool negative = value < 0;
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    QString whole = dot < 0 ? text : text.left(dot);
    QString fraction = dot < 0 ? QString() : text.mid(dot + 1);
    bool roundUp = false;
    if (fraction.size() > decimals) {
        roundUp = fraction.at(decimals) >= QLatin1Char('5');
        fraction.truncate(decimals);
    }
    while (fraction.size() < decimals) {
        fraction += QLatin1Char('0');
    }
    QString digits = whole + fraction;
    if (roundUp) {
        qsizetype at = digits.size() - 1;
        while (at >= 0 && digits.at(at) == QLatin1Char('9')) {
            digits[at] = QLatin1Char('0');
            --at;
        }
        if (at < 0) {
            // Every digit was a 9: 9.995 goes from "999" to "1000", and because the split below
            // counts from the right it reads "10.00".
            digits.prepend(QLatin1Char('1'));
        } else {
            digits[at] = QChar(digits.at(at).unicode() + 1);
        }
    }
    whole = digits.left(digits.size() - decimals);
    fraction = digits.right(decimals);
    QString out = decimals > 0 ? whole + QLatin1Char('.') + fraction : whole;
    bool allZero = true;
    for (const QChar c : digits) {
        if (c != QLatin1Char('0')) {
            allZero = false;
            break;
        }
    }
    // A value that rounds away loses its sign: -0.004 at two places is "0.00".
    return negative && !allZero ? QLatin1Char('-') + out : out;
}

QString asReceived(const nlohmann::ordered_json &value) {
    if (value.is_null()) {
        return QStringLiteral("0");
    }
    return rules::textForm(value);
}

}  // namespace duestext
