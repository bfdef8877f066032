#pragma once

#include <QString>

#include "models/rules/JsonInstances.h"

// How the dues screens write numbers, so that every tile, card and row agrees.
namespace duestext {

// A server value read as a decimal: absent or null 0, a number as it is, anything else its
// text form parsed, 0 when that fails.
double toDouble(const nlohmann::ordered_json &value);

// The shortest text that reads back as the same double, with at least one decimal:
// 1250 -> "1250.0", 99.5 -> "99.5".
QString shortestDecimal(double value);

// value rounded to `decimals` places, halves away from zero, without grouping. The halves
// are those of the shortest decimal text, so 0.285 gives "0.29" and 49.5 gives "50".
QString rounded(double value, int decimals);

// Two-decimal rupees without grouping or sign: rounded(value, 2).
inline QString rupees2(double value) {
    return rounded(value, 2);
}

// A value printed as the server sent it: a text as it stands, a number as JSON writes it,
// "0" when absent or null.
QString asReceived(const nlohmann::ordered_json &value);

}  // namespace duestext
