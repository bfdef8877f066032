/*
 * Rounds on decimal text instead of on the double. The digits before and after the point are
 * joined into one string, so a carry can run across the point, and the point and sign are put back
 * last.
 */
#include "core/text/MoneyFormat.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <string>

QString MoneyFormat::toStringAsFixed(double value, int digits) {
    if (std::isnan(value)) {
        return QStringLiteral("NaN");
    }
    if (std::isinf(value)) {
        return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    }
    digits = std::clamp(digits, 0, 20);

    // The shortest fixed text that reads back as the same double: at most 309 integer
    // digits, or about 325 for the smallest subnormals.
    std::array<char, 400> buffer{};
    // The sign is left out here and decided after rounding. A whole value such as 12 is written
    // without a point, which leaves the fraction empty.
    const auto written = std::to_chars(buffer.data(), buffer.data() + buffer.size(),
                                       std::fabs(value), std::chars_format::fixed);
    const std::string text(buffer.data(), written.ptr);
    const auto point = text.find('.');
    std::string whole = text.substr(0, point);
    std::string fraction = point == std::string::npos ? std::string() : text.substr(point + 1);

    // Must be read before the resize, which cuts off the deciding digit. For 2.675 at two digits
    // that digit is '5', so "267" becomes "268" and then "2.68".
    const bool roundUp = fraction.size() > size_t(digits) && fraction[size_t(digits)] >= '5';
    fraction.resize(size_t(digits), '0');
    std::string number = whole + fraction;
    if (roundUp) {
        int i = int(number.size()) - 1;
        for (; i >= 0 && number[size_t(i)] == '9'; --i) {
            number[size_t(i)] = '0';
        }
        // Only nines were left: 9.995 gives "999", then "000", then "1000", shown as "10.00".
        if (i < 0) {
            number.insert(number.begin(), '1');
        } else {
            ++number[size_t(i)];
        }
    }

    // Tested on the rounded digits, so -0.001 at two digits gives "0.00".
    const bool zero = number.find_first_not_of('0') == std::string::npos;
    std::string result = (value < 0 && !zero) ? "-" : "";
    // Counted from the end because a carry may have added a leading digit.
    const size_t wholeDigits = number.size() - size_t(digits);
    result += number.substr(0, wholeDigits);
    if (digits > 0) {
        result += '.';
        result += number.substr(wholeDigits);
    }
    return QString::fromLatin1(result.data(), qsizetype(result.size()));
}

QString MoneyFormat::money(double value) {
    QString text = toStringAsFixed(value, 2);
    if (text.endsWith(QLatin1String(".00"))) {
        text.chop(3);
    }
    return text;
}
