/*
 * Builds rupee text by setting the sign aside, rounding the magnitude and grouping its bare digits
 * from the right.
 */
#include "models/rules/InrFormat.h"

namespace rules {

QString indianGrouping(const QString &digits) {
    if (digits.size() <= 3) {
        return digits;
    }
    QString head = digits.left(digits.size() - 3);
    QString grouped = digits.right(3);
    // Pairs come off the end of head: 123456 starts as 456, then 23,456, then 1,23,456.
    while (!head.isEmpty()) {
        const qsizetype take = qMin<qsizetype>(2, head.size());
        grouped.prepend(QLatin1Char(','));
        grouped.prepend(head.right(take));
        head.chop(take);
    }
    return grouped;
}

QString inr(const std::optional<Decimal> &amount) {
    const Decimal value = amount.value_or(Decimal());
    const bool negative = value.isNegative();
    const Decimal whole = (negative ? -value : value).rounded(0);
    // Fixed notation keeps an exponent out of the digits to be grouped.
    const QString digits = whole.isApproximate() ? QString::number(whole.toDouble(), 'f', 0)
                                                 : QString::number(whole.units());
    return (negative ? QStringLiteral("-\u20B9") : QStringLiteral("\u20B9")) +
           indianGrouping(digits);
}

}  // namespace rules
