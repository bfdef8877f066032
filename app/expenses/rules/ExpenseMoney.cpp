/*
 * Writes amounts as rupee text for the screen and checks the text typed for a new one. Display
 * rounds to two decimals, while entryAmountOf() refuses further decimals instead of rounding them.
 */
#include "expenses/rules/ExpenseMoney.h"

#include "models/rules/InrFormat.h"

// The book's tiles show rupees as the reports do.
QString expenseInr(const Decimal &amount) {
    return rules::inr(amount);
}

QString expenseMoney(const Decimal &amount) {
    QString text = amount.rounded(2).toString();
    const bool negative = text.startsWith(QLatin1Char('-'));
    // The sign comes off first, so that the grouping gets digits alone.
    if (negative) {
        text.remove(0, 1);
    }
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    QString whole = point < 0 ? text : text.left(point);
    QString fraction = point < 0 ? QString() : text.mid(point + 1);
    // Padding and cutting give two digits: "5" becomes "50", and no fraction becomes "00".
    fraction = (fraction + QStringLiteral("00")).left(2);
    return (negative ? QStringLiteral("-₹ ") : QStringLiteral("₹ ")) +
           rules::indianGrouping(whole) + QLatin1Char('.') + fraction;
}

QString expenseSignedMoney(const Decimal &amount) {
    if (!amount.isNegative()) {
        return expenseMoney(amount);
    }
    // The amount is negated first because expenseMoney() would write a minus of its own.
    return QStringLiteral("-") + expenseMoney(-amount);
}

EntryAmount entryAmountOf(const QString &text) {
    QString trimmed = text.trimmed();
    // A lone "." becomes empty here and is refused below.
    if (trimmed.endsWith(QLatin1Char('.'))) {
        trimmed.chop(1);
    }
    bool plain = !trimmed.isEmpty();
    int point = -1;
    for (qsizetype i = 0; plain && i < trimmed.size(); ++i) {
        const QChar c = trimmed.at(i);
        if (c == QLatin1Char('.') && point < 0) {
            point = int(i);
        } else if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            plain = false;
        }
    }
    if (plain && point == 0) {
        trimmed.prepend(QLatin1Char('0'));  // ".5" is sent as "0.5"
        // The point has moved along with the added zero, and the decimals below are counted from
        // it.
        point = 1;
    }
    // Only plain digits with one point: "1e3", "+5" and "-5" are no amounts here.
    const std::optional<Decimal> value =
        plain ? Decimal::parse(QStringView(trimmed)) : std::nullopt;
    if (!value || value->isNegative() || value->isZero()) {
        return {trimmed, QStringLiteral("Enter an amount above ₹0")};
    }
    // Digits are counted as typed, so "1.500" is refused although its value needs one decimal.
    if (point >= 0 && trimmed.size() - point - 1 > 2) {
        return {trimmed, QStringLiteral("Enter at most two decimals")};
    }
    return {trimmed, QString()};
}
