#pragma once

#include <QString>

#include "models/rules/Decimal.h"

// Rupees in whole numbers, as rules::inr writes them: 1234.5 gives "₹1,235", 123456
// "₹1,23,456". Halves round away from zero; a negative amount keeps its sign in front.
QString expenseInr(const Decimal &amount);

// "₹ 1,23,456.50": the rupee sign, a space, two decimals, Indian digit grouping.
QString expenseMoney(const Decimal &amount);
// expenseMoney, with "-" in front of a negative amount's figure ("-₹ 500.00").
QString expenseSignedMoney(const Decimal &amount);

// An entry's amount as the entry sheet saves it: a number above 0 with at most two
// decimals. `error` is the field's message when the text is refused ("." and "0" are).
struct EntryAmount {
    QString amount;  // the text to send, a trailing point dropped ("12." gives "12")
    QString error;   // empty when accepted
};
EntryAmount entryAmountOf(const QString &text);
