#pragma once

#include "models/rules/Decimal.h"

namespace rules {

// The one rule of a line's amount, for every bill and every order: price x quantity at
// paise, halves away from zero (0.333 kg at 149.99 is 49.95), so a total is the sum of the
// amounts its lines show.
Decimal lineAmount(const Decimal &price, const Decimal &quantity);

}  // namespace rules
