#include "state/business/CartFigures.h"

#include <algorithm>

#include "billview/figures/BillFigures.h"

namespace business::cartfigures {

namespace {

const Decimal kCartHundred = Decimal::fromWhole(100);

// Fraction digits the value needs: 2.50 needs 1, 2.000 none.
int neededDecimals(const Decimal &value) {
    int scale = value.scale();
    qint64 units = value.units();
    while (scale > 0 && units % 10 == 0) {
        units /= 10;
        --scale;
    }
    return scale;
}

}  // namespace

std::optional<Decimal> lineQuantity(QStringView text) {
    const std::optional<Decimal> value = Decimal::parse(text.trimmed());
    if (!value || value->isApproximate() || *value <= Decimal() ||
        neededDecimals(*value) > kQuantityDecimals) {
        return std::nullopt;
    }
    return value;
}

Decimal quantityOrZero(QStringView text) {
    return lineQuantity(text).value_or(Decimal());
}

QString quantityText(const Decimal &quantity) {
    const int needed = neededDecimals(quantity);
    if (needed == 0) {
        return QString::number(quantity.truncated());
    }
    return quantity.rounded(std::max(needed, 2)).toString();
}

Decimal priceOf(const std::optional<QString> &text) {
    return BillFigures::readNumber(text);
}

QString numberText(const Decimal &value) {
    const int needed = neededDecimals(value);
    if (needed == 0) {
        return QString::number(value.truncated()) + QStringLiteral(".0");
    }
    return value.rounded(needed).toString();
}

Decimal taxExclusive(const Decimal &amount, const Decimal &gstPct, const Decimal &quantity) {
    const Decimal taxed = (kCartHundred + gstPct) * quantity;
    Decimal rate = BillFigures::divide(amount * kCartHundred, taxed, kRateScale);
    // Never below the price: the bill's outputs put the tax back on this rate and round to
    // paise, and a rate a hair low would turn a line of 5.005 into 5.00 there.
    const Decimal back = rate * taxed;
    if (!back.isApproximate() && back < amount * kCartHundred) {
        rate += Decimal::fromUnits(1, kRateScale);
    }
    return asFraction(rate);
}

Decimal taxInclusive(const Decimal &rate, const Decimal &gstPct) {
    // Exact: dividing by 100 only moves the point.
    return rate * (kCartHundred + gstPct) * Decimal::fromUnits(1, 2);
}

Decimal asFraction(const Decimal &value) {
    return value.withForm(Decimal::Form::Fraction);
}

}  // namespace business::cartfigures
