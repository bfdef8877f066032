#pragma once

#include <QString>

#include <optional>

#include "Decimal.h"

namespace rules {

// Rupees in whole numbers with Indian digit grouping: "₹12,34,567", "-₹1,500". None counts
// as 0; the amount is taken to the nearest rupee, halves away from zero, and keeps the sign
// it had before rounding (-0.4 gives "-₹0"). Our own grouping, whatever the locale says.
QString inr(const std::optional<Decimal> &amount);

// The digits of a whole number of rupees grouped the Indian way: "1234567" gives
// "12,34,567"; three digits or fewer stay as they are.
QString indianGrouping(const QString &digits);

}  // namespace rules
