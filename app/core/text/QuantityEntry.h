#pragma once

#include <QString>

#include <optional>

#include "models/rules/Decimal.h"

// How a bill line's quantity is typed and stepped, apart from any widget: the kit's
// QuantityField follows these rules, and so does the item list, whose rows are painted.
namespace quantityentry {

// A typed quantity is at most this many digits, so it always reads as a whole number.
inline constexpr int kMaxDigits = 9;

// On each change: the whole number typed, 0 when empty.
qint64 typedQuantity(const QString &text);
// On submit: the whole number typed, none when there is none to read.
std::optional<qint64> submittedQuantity(const QString &text);
// A stepped quantity shown between its steps: two digits at least ("05").
QString padded(qint64 quantity);

// One step of a quantity kept within lowest .. highest. A step up from the top is refused
// (the line tells why); a step down stops at the bottom and never raises the quantity.
struct Step {
    Decimal quantity;
    bool refused = false;
};
Step step(const Decimal &current, int by, const Decimal &lowest, const Decimal &highest);

}  // namespace quantityentry
