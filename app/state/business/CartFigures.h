#pragma once

#include <QString>
#include <QStringView>

#include <optional>

#include "models/rules/Decimal.h"

// The numbers of the bill cart, read and written one way for the cart's subtotal, the save
// request and the edit prefill, so that the three agree to the paisa. Amounts are exact
// decimals; the only division (taking GST out of an inclusive price, a mean of batch
// prices) keeps kRateScale digits.
namespace business::cartfigures {

// Digits a tax-exclusive rate keeps: far below a paisa even on a line of 1000 units.
inline constexpr int kRateScale = 9;
// A quantity carries at most this many decimals (grams of a kilogram, millilitres).
inline constexpr int kQuantityDecimals = 3;

// A bill line's quantity: a number above 0 with at most three decimals ("2", "2.50",
// "0.125"); none for anything else (empty, letters, "0", "-1", "1.0005").
std::optional<Decimal> lineQuantity(QStringView text);
// lineQuantity, or 0 when the text is not a line quantity.
Decimal quantityOrZero(QStringView text);
// A quantity written for the quantity field: whole numbers bare ("2"), others with at
// least two decimals ("2.50", "0.125").
QString quantityText(const Decimal &quantity);

// A price text read as a number: a missing or unreadable text is 0.
Decimal priceOf(const std::optional<QString> &text);
// A number text as the server's decimal fields take it: a whole value keeps one decimal
// place ("8.0"), others without trailing zeros ("7.25").
QString numberText(const Decimal &value);

// The price before GST of a tax-inclusive total `amount` for `quantity` units at gstPct
// percent: amount * 100 / ((100 + gstPct) * quantity). 118 for 1 at 18 % is 100.
Decimal taxExclusive(const Decimal &amount, const Decimal &gstPct,
                     const Decimal &quantity = Decimal::fromWhole(1));
// The tax-inclusive price of a rate before GST: rate * (100 + gstPct) / 100, exact.
Decimal taxInclusive(const Decimal &rate, const Decimal &gstPct);

// The value as a JSON fraction (written 100.0, not 100).
Decimal asFraction(const Decimal &value);

}  // namespace business::cartfigures
