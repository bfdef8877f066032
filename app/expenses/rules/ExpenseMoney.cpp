#include "expenses/rules/ExpenseMoney.h"

namespace {

// 1234567 as "12,34,567".
QString expenseGrouped(QString digits) {
    if (digits.size() > 3) {
        QString grouped = digits.right(3);
        QString rest = digits.left(digits.size() - 3);
        while (rest.size() > 2) {
            grouped.prepend(rest.right(2) + QLatin1Char(','));
            rest.chop(2);
        }
        digits = rest + QLatin1Char(',') + grouped;
    }
    return digits;
}

}  // namespace

QString expenseInr(const Decimal &amount) {
    const Decimal whole = amount.rounded(0);
    QString digits = QString::number(whole.truncated());
    const bool negative = digits.startsWith(QLatin1Char('-'));
    if (negative) {
        digits.remove(0, 1);
    }
    return (negative ? QStringLiteral("-₹") : QStringLiteral("₹")) + expenseGrouped(digits);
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
    return (negative ? QStringLiteral("-₹ ") : QStringLiteral("₹ ")) + expenseGrouped(whole) +
           QLatin1Char('.') + fraction;
}

QString expenseSignedMoney(const Decimal &amount) {
    if (!amount.isNegative()) {
        return expenseMoney(amount);
    }
    return QStringLiteral("-") + expenseMoney(-amount);
}
