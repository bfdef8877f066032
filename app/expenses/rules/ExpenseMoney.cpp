#include "expenses/rules/ExpenseMoney.h"

QString expenseInr(const Decimal &amount) {
    const Decimal whole = amount.rounded(0);
    QString digits = QString::number(whole.truncated());
    const bool negative = digits.startsWith(QLatin1Char('-'));
    if (negative) {
        digits.remove(0, 1);
    }
    if (digits.size() > 3) {
        QString grouped = digits.right(3);
        QString rest = digits.left(digits.size() - 3);
        while (rest.size() > 2) {
            grouped.prepend(rest.right(2) + QLatin1Char(','));
            rest.chop(2);
        }
        digits = rest + QLatin1Char(',') + grouped;
    }
    return (negative ? QStringLiteral("-₹") : QStringLiteral("₹")) + digits;
}
