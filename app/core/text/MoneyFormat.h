#pragma once

#include <QString>

// Money and other fixed-decimal texts. Rounding works on the decimal a value stands
// for (its shortest round-trip form), halves away from zero, so 2.675 shows as 2.68
// and 0.125 as 0.13, where printf would round the binary value or ties to even. A
// value that rounds to zero never carries a minus sign.
class MoneyFormat {
public:
    // Exactly `digits` decimals (0 to 20); "NaN", "Infinity" or "-Infinity" for those values.
    static QString toStringAsFixed(double value, int digits);
    // Two decimals, with a trailing ".00" dropped: 12 -> "12", 12.5 -> "12.50".
    static QString money(double value);
};
