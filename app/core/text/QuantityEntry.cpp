/*
 * Turns typed text into whole quantities and moves a Decimal quantity one unit at a time between
 * two bounds.
 */
#include "core/text/QuantityEntry.h"

#include <algorithm>

#include "models/rules/Converters.h"

namespace quantityentry {

qint64 typedQuantity(const QString &text) {
    // Unreadable and negative entries both count as 0.
    return std::max<qint64>(0, rules::parseWholeText(text).value_or(0));
}

std::optional<qint64> submittedQuantity(const QString &text) {
    return rules::parseWholeText(text);
}

QString padded(qint64 quantity) {
    return QStringLiteral("%1").arg(quantity, 2, 10, QLatin1Char('0'));
}

// Only the sign of `by` matters; each call moves by at most 1. With a highest of 3, 2.5 goes to 3
// and the next step up is refused.
Step step(const Decimal &current, int by, const Decimal &lowest, const Decimal &highest) {
    const Decimal one = Decimal::fromWhole(1);
    if (by > 0) {
        if (current >= highest) {
            return {current, true};
        }
        return {std::min(current + one, highest), false};
    }
    // Without the comparison, max() would lift a quantity already below the lowest up to it.
    if (by < 0 && current > lowest) {
        return {std::max(current - one, lowest), false};
    }
    return {current, false};
}

}  // namespace quantityentry
