#include "expenses/rules/ExpenseMoney.h"

#include "models/rules/InrFormat.h"

// The book's tiles show rupees as the reports do.
QString expenseInr(const Decimal &amount) {
    return rules::inr(amount);
}

QString expenseMoney(const Decimal &amount) {
    QString text = amount.rounded(2).toString();
    const bool negative = text.startsWith(QLatin1Char('-'));
    if (negative) {
        text.remove(0, 1);
    }
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    QString whole = point < 0 ? text : text.left(point);
    QString fraction = point < 0 ? QString() : text.mid(point + 1);
    fraction = (fraction + QStringLiteral("00")).left(2);
    return (negative ? QStringLiteral("-₹ ") : QStringLiteral("₹ ")) +
           rules::indianGrouping(whole) + QLatin1Char('.') + fraction;
}

QString expenseSignedMoney(const Decimal &amount) {
    if (!amount.isNegative()) {
        return expenseMoney(amount);
    }
    return QStringLiteral("-") + expenseMoney(-amount);
}
