/*
 * Calculates the money figures of a sale bill while it is being entered. The cart gives the line
 * amounts, _calculateSubtotal adds them, calculateTaxes puts the charges on top, and
 * netBeforeFloor takes off the discount and applies the round-off. saleFigures runs the later
 * steps of that chain for a subtotal already worked out. The functions keep no state between
 * calls, and typed text that is no number counts 0.
 */
#include "billing/SaleTotals.h"

#include "billview/figures/BillFigures.h"
#include "state/business/BillCartGroup.h"
#include "state/business/CartFigures.h"

namespace saletotals {

namespace {

const Decimal kSaleHundred = Decimal::fromWhole(100);
// Multiplying by 0.01 keeps a percentage exact, where a division would have to round.
const Decimal kSaleHundredth = Decimal::fromUnits(1, 2);

Decimal saleNumberOf(const QString &text) {
    return BillFigures::readNumber(text);
}

Decimal saleSlabRate(const std::optional<QString> &text) {
    return BillFigures::readNumber(text);
}

}  // namespace

QString _fmt(const Decimal &x) {
    return BillFigures::_fmt(x);
}

Decimal _lineTotalFor(const business::BillCartGroup &cart, const StockListDatum &row) {
    return cart.lineAmount(row);
}

Decimal _calculateSubtotal(const business::BillCartGroup &cart, const QList<StockRow> &rows) {
    Decimal sum;
    // The rows are dereferenced without a test, so the list must not hold a null row.
    for (const StockRow &row : rows) {
        if (business::cartfigures::lineQuantity(row->qtyController)) {
            sum += cart.lineAmount(*row);
        }
    }
    return sum;
}

Decimal chargesTotal(const QList<AdditionalChargeItem> &charges) {
    Decimal sum;
    for (const AdditionalChargeItem &charge : charges) {
        sum += charge.total();
    }
    return sum;
}

Decimal chargesTax(const QList<AdditionalChargeItem> &charges) {
    Decimal sum;
    for (const AdditionalChargeItem &charge : charges) {
        sum += charge.gstAmount() + charge.cessAmount();
    }
    return sum;
}

Decimal calculateTaxes(const Decimal &itemsSubtotal, const QList<AdditionalChargeItem> &charges) {
    // Just the items are held at 0; the charges are added as they are. With items at -20 and
    // charges of 59 the grand total is 59, not 39.
    const Decimal items = itemsSubtotal.isNegative() ? Decimal() : itemsSubtotal;
    return items + chargesTotal(charges);
}

Decimal netBeforeFloor(const Decimal &grandTotal, const FinalTotalInputs &inputs) {
    Decimal x = grandTotal - saleNumberOf(inputs.discountAmtText);
    if (inputs.roundOffOn) {
        const Decimal r = saleNumberOf(inputs.roundOffText);
        // The round-off text carries no direction, the flag does: 500 less a discount of 20 with
        // 0.40 subtracted is 479.60.
        x = inputs.roundOffAdd ? x + r : x - r;
    }
    return x.rounded(2);
}

Decimal _computeFinalTotal(const Decimal &grandTotal, const FinalTotalInputs &inputs) {
    const Decimal x = netBeforeFloor(grandTotal, inputs);
    return x.isNegative() ? Decimal().rounded(2) : x;
}

// Turns the typed percentage into an amount: 12.5 on a base of 200 is 200 x 12.5 x 0.01, "25.00".
// Text that cannot be read counts 0 and so gives an empty field too.
QString discountAmountForPercent(const Decimal &base, const QString &percentText) {
    const Decimal p = saleNumberOf(percentText);
    if (p.isZero()) {
        return QString();
    }
    return _fmt(base * p * kSaleHundredth);
}

// The reverse of discountAmountForPercent: 50 on a base of 400 is 5000 / 400, "12.50". On a base
// of 0 the division returns 0 and the field reads "0.00".
QString discountPercentForAmount(const Decimal &base, const QString &amountText) {
    const Decimal a = saleNumberOf(amountText);
    if (a.isZero()) {
        return QString();
    }
    // One rounding, straight to paise: divide rounds half away from zero itself.
    return _fmt(BillFigures::divide(a * kSaleHundred, base, 2));
}

bool showsGstLabels(const StockListDatum &row) {
    // A missing rate counts 0, so a line with neither rate set has no labels.
    return row.gst_percent.value_or(Decimal()) > Decimal() ||
           row.cess_percent.value_or(Decimal()) > Decimal();
}

QString gstInclLabel(const Decimal &rate) {
    return QStringLiteral("GST Incl.(") + _fmt(rate) + QStringLiteral("%)");
}

// The price already holds the tax, so the tax is price x rate / (100 + rate): for 118 at 18 that
// is 2124 / 118 = 18.00.
QString _buildItemGstLabel(const Decimal &rate, const Decimal &price, const QString &gstMode) {
    const Decimal taxed = price * rate;
    const Decimal inclusive = rate + kSaleHundred;
    if (gstMode == kIgst) {
        return QStringLiteral("IGST ") + _fmt(rate) + QStringLiteral("% @ ") +
               _fmt(BillFigures::divide(taxed, inclusive, 2));
    }
    const QString halfRate = _fmt(BillFigures::divide(rate, Decimal::fromWhole(2), 2));
    // The 2 goes into the divisor so that the half is rounded once, from the exact value: 2124 /
    // 236 = 9.00.
    const QString halfTax = _fmt(BillFigures::divide(taxed, inclusive * Decimal::fromWhole(2), 2));
    const QString part = QStringLiteral("%)  \u20B9") + halfTax;
    return QStringLiteral("(CGST ") + halfRate + part + QStringLiteral(" + (SGST ") + halfRate +
           part;
}

SaleFigures saleFigures(const Decimal &itemsSubtotal, const QList<AdditionalChargeItem> &charges,
                        const FinalTotalInputs &inputs) {
    SaleFigures figures;
    // The subtotal is passed on as given, even when negative; just the grand total counts it as 0.
    figures.itemsSubtotal = itemsSubtotal;
    figures.chargesTotal = chargesTotal(charges);
    figures.grandTotal = calculateTaxes(itemsSubtotal, charges);
    figures.netTotal = _computeFinalTotal(figures.grandTotal, inputs);
    return figures;
}

// Runs through the accounts once per rule, so a cash account late in the list still wins over a
// default one before it.
std::optional<PaymentMethodResult> _pickDefaultMethod(const QList<PaymentMethodResult> &accounts) {
    if (accounts.isEmpty()) {
        return std::nullopt;
    }
    const auto isCash = [](const std::optional<QString> &text) {
        // The whole text has to match after trimming and lowering: " Cash " does, "Cash Box" does
        // not.
        return text && text->trimmed().toLower() == QLatin1String("cash");
    };
    for (const PaymentMethodResult &account : accounts) {
        if (isCash(account.name) || isCash(account.tab_label)) {
            return account;
        }
    }
    for (const PaymentMethodResult &account : accounts) {
        if (account.is_default.value_or(false)) {
            return account;
        }
    }
    return accounts.first();
}

void applySlab(AdditionalChargeItem &charge, const Result &slab) {
    charge.slabPercent = saleSlabRate(slab.gst_percent);
    charge.slabCessPercent = saleSlabRate(slab.cess_percent);
    charge.slabLabel = slab.label;
}

// Clearing savedGstPct marks a charge as done, so a second call leaves it and a slab chosen since
// then alone.
void matchPendingGstRates(QList<AdditionalChargeItem> &charges, const QList<Result> &slabs) {
    const Decimal tolerance = Decimal::fromUnits(1, 3);
    for (AdditionalChargeItem &charge : charges) {
        if (!charge.savedGstPct) {
            continue;
        }
        // The rate the bill was saved with stays the charge's when no slab has it (or the
        // slabs did not load): an edit never drops a charge's GST.
        charge.clearSlab();
        charge.slabPercent = charge.savedGstPct;
        for (const Result &slab : slabs) {
            const std::optional<Decimal> rate =
                slab.gst_percent ? Decimal::parse(QStringView(*slab.gst_percent).trimmed())
                                 : std::nullopt;
            // A slab whose rate is missing or unreadable is passed over; read as 0, it would match
            // a charge saved at 0.
            if (!rate) {
                continue;
            }
            const Decimal gap = *rate - *charge.savedGstPct;
            // The gap has to be strictly below 0.001: a slab of 18 matches a stored 18.0005 but
            // not 18.001. The first match wins, and applySlab then replaces the stored rate with
            // the slab's own.
            if ((gap.isNegative() ? -gap : gap) < tolerance) {
                applySlab(charge, slab);
                break;
            }
        }
        charge.savedGstPct.reset();
    }
}

}  // namespace saletotals
