/*
 * Turns a saved bill and the view settings into the amounts, labels, tax rows and payment text
 * that are shown for it. _lineAmount is the base: it picks the best source for a line's amount,
 * and the subtotal, the GST rows and _sums build on it, with a line's tax taken as the amount with
 * tax less the amount before it. _sums gathers the rows and totals, using _computeTotals for the
 * discount and round-off alone. _gstOff() is true when the GST details switch is on, and amounts
 * are then shown before tax.
 */
#include "billview/figures/BillFigures.h"

#include <QUrl>

#include <cmath>

#include "billview/figures/TaxMode.h"
#include "models/rules/Converters.h"
#include "models/rules/LineAmount.h"

namespace {

// The compiler's 128-bit integer, named with __extension__ so -pedantic accepts it.
__extension__ using FiguresWide = __int128;

const Decimal kFigZero = Decimal::fromWhole(0);
const Decimal kFigOne = Decimal::fromWhole(1);
// Serves both as the factor of a percentage and, in unitPrice, as a step of one paisa.
const Decimal kFigHundredth = Decimal::fromUnits(1, 2);
const Decimal kFigHalf = Decimal::fromUnits(5, 1);

// 10^n for n in 0..38.
FiguresWide figuresPow10(int n) {
    FiguresWide p = 1;
    for (int i = 0; i < n; ++i) {
        p *= 10;
    }
    return p;
}

// A fraction of a percentage: x * pct / 100.
Decimal figuresPercentOf(const Decimal &x, const Decimal &pct) {
    return x * pct * kFigHundredth;
}

// Trailing zeros of the fraction removed, and the point when nothing is left after it.
QString figuresTrimFraction(QString text) {
    // Without a point the zeros belong to the whole number: "100" must not become "1". With one,
    // "12.50" becomes "12.5" and "12.00" becomes "12".
    if (!text.contains(QLatin1Char('.'))) {
        return text;
    }
    while (text.endsWith(QLatin1Char('0'))) {
        text.chop(1);
    }
    if (text.endsWith(QLatin1Char('.'))) {
        text.chop(1);
    }
    return text;
}

QString figuresOptionalText(const std::optional<QString> &text) {
    return text.value_or(QString());
}

// The first whose predicate holds, or none.
template <class Pred>
std::optional<PaymentMethodResult> figuresFirstAccount(const QList<PaymentMethodResult> &rows,
                                                       Pred pred) {
    for (const PaymentMethodResult &row : rows) {
        if (pred(row)) {
            return row;
        }
    }
    return std::nullopt;
}

// A missing id gives an empty text, which cannot equal a payment mode or preferred id that is
// filled in.
QString figuresIdText(const std::optional<qint64> &id) {
    return id ? QString::number(*id) : QString();
}

}  // namespace

rules::Json GstBreakdownRow::toJson() const {
    // JSON gets plain doubles, so the exact decimals end here; sums belong before this step.
    const auto number = [](const Decimal &d) { return rules::Json(d.toDouble()); };
    rules::Json json = rules::Json::object();
    json["pct"] = number(pct);
    json["taxableAmount"] = number(taxableAmount);
    json["cgst"] = number(cgst);
    json["sgst"] = number(sgst);
    json["igst"] = number(igst);
    json["cess"] = number(cess);
    json["totalAmount"] = number(totalAmount);
    return json;
}

// The list keeps a fixed order and one value type, which is why hasDiscount travels as 1 or 0.
QList<std::pair<QString, Decimal>> BillTotals::entries() const {
    return {{QStringLiteral("subtotal"), subtotal},
            {QStringLiteral("ecTotalBase"), ecTotalBase},
            {QStringLiteral("ecTotalGst"), ecTotalGst},
            {QStringLiteral("gstTaxTotal"), gstTaxTotal},
            {QStringLiteral("ecTotalAll"), ecTotalAll},
            {QStringLiteral("discountAmt"), discountAmt},
            {QStringLiteral("roundoffAmount"), roundoffAmount},
            {QStringLiteral("rawNetTotal"), rawNetTotal},
            {QStringLiteral("netTotal"), netTotal},
            {QStringLiteral("receivedAmount"), receivedAmount},
            {QStringLiteral("balanceDue"), balanceDue},
            {QStringLiteral("hasDiscount"), hasDiscount}};
}

BillFigures::BillFigures(std::optional<Bill> bill, BillViewSettings settings)
    : m_bill(std::move(bill)), m_settings(std::move(settings)) {}

std::optional<Bill> BillFigures::billOf(const BillDetailsModel &reply) {
    // A reply may lack its data or the bill inside it; both come out as no bill, which the figures
    // below treat as zeros and empty rows.
    if (!reply.data || !reply.data->bill) {
        return std::nullopt;
    }
    return reply.data->bill;
}

// --- number reading

Decimal BillFigures::readNumber(const std::optional<Decimal> &value) {
    return value.value_or(kFigZero);
}

Decimal BillFigures::readNumber(const std::optional<QString> &value) {
    return value ? readNumber(*value) : kFigZero;
}

// Spaces around the number are ignored and text that is no number reads as 0, so a caller cannot
// tell "abc" from "0" by the result.
Decimal BillFigures::readNumber(const QString &value) {
    return Decimal::parse(QStringView(value).trimmed()).value_or(kFigZero);
}

Decimal BillFigures::readNumber(const rules::Json &value) {
    return rules::lenientDecimal(value).value_or(kFigZero);
}

// Gives a string value its bare characters, without JSON quotes, and null an empty text, so
// callers can test both with isEmpty.
QString BillFigures::jsonText(const rules::Json &value) {
    if (value.is_null()) {
        return QString();
    }
    if (value.is_string()) {
        return QString::fromStdString(value.get<std::string>());
    }
    return rules::textForm(value);
}

// Divides in whole units with one rounding at the end: 200 / 3 to two decimals becomes 20000 / 3 =
// 6666 with 2 left over, and as twice 2 reaches 3 it goes up to 66.67. A divisor of 0 gives 0, so
// callers need no test of their own.
Decimal BillFigures::divide(const Decimal &a, const Decimal &b, int scale) {
    if (b.isZero()) {
        return kFigZero;
    }
    // The power of ten that brings the quotient to the wanted scale. With 64-bit units a shift of
    // up to 18 stays below 1e37 and fits 128 bits; a larger one, or an approximate operand, is
    // divided as doubles instead.
    const int shift = b.scale() + scale - a.scale();
    if (a.isApproximate() || b.isApproximate() || shift > 18 || shift < -18) {
        return Decimal::fromDouble(a.toDouble() / b.toDouble()).value_or(kFigZero).rounded(scale);
    }
    // units(a) * 10^(sb + s) / (units(b) * 10^sa), rounded half away from zero.
    FiguresWide num = FiguresWide(a.units());
    FiguresWide den = FiguresWide(b.units());
    if (shift >= 0) {
        num *= figuresPow10(shift);
    } else {
        den *= figuresPow10(-shift);
    }
    // The sign is set aside because the remainder test works on magnitudes. So -0.125 at two
    // decimals becomes 125 / 10 = 12 with 5 left, goes up to 13 and returns as -0.13.
    const bool negative = (num < 0) != (den < 0);
    if (num < 0) {
        num = -num;
    }
    if (den < 0) {
        den = -den;
    }
    FiguresWide q = num / den;
    if ((num % den) * 2 >= den) {
        ++q;
    }
    return Decimal::fromUnits(qint64(negative ? -q : q), scale);
}

// --- texts

QString BillFigures::_fmt(const Decimal &x) {
    return x.rounded(2).toString();
}

QString BillFigures::_fmtQty(const Decimal &x) {
    // An infinite or undefined quantity has no digits to print and shows as 0.
    if (x.isApproximate() && !std::isfinite(x.toDouble())) {
        return QStringLiteral("0");
    }
    return figuresTrimFraction(x.rounded(2).toString());
}

bool BillFigures::_hasGst(const QString &value) {
    // Parsed here and not with readNumber, though the outcome is alike: empty, unreadable, zero
    // and negative rates all count as no GST.
    const std::optional<Decimal> parsed = Decimal::parse(QStringView(value).trimmed());
    return parsed && *parsed > kFigZero;
}

bool BillFigures::_hasGst(const rules::Json &value) {
    return !value.is_null() && _hasGst(jsonText(value));
}

QString BillFigures::_invoiceTitle(const Bill *bill) {
    if (bill && bill->extra_data && bill->extra_data->table_name &&
        !bill->extra_data->table_name->trimmed().isEmpty()) {
        return QStringLiteral("Memo");
    }
    // A missing bill or type is titled as a sale. The table name is tested before this, so a bill
    // with one is a memo whatever its type.
    const qint64 type = bill ? bill->bill_type.value_or(1) : 1;
    switch (type) {
        case 1:
            return QStringLiteral("SALE INVOICE");
        case 2:
            return QStringLiteral("SALE RETURN");
        case 3:
            return QStringLiteral("PURCHASE");
        case 4:
            return QStringLiteral("PURCHASE RETURN");
        default:
            return QStringLiteral("UNKNOWN");
    }
}

// --- units and names

QString BillFigures::_formatUnitLabel(const QString &shortName, const QString &longName) {
    QString raw = shortName.trimmed();
    if (raw.isEmpty()) {
        raw = longName.trimmed();
    }
    raw.replace(QLatin1Char('_'), QLatin1Char(' '));
    QStringList pieces = raw.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (QString &piece : pieces) {
        // Splitting skipped the empty parts, so a first character exists. Just that one is raised:
        // "square_feet" becomes "Square Feet" and "KGS" stays as it is.
        piece[0] = piece[0].toUpper();
    }
    return pieces.join(QLatin1Char(' '));
}

// Decides where the unit is printed: a short name over 3 characters goes behind the product name,
// a shorter one behind the quantity. _itemName and the quantity texts test it in opposite ways, so
// the unit appears in one of the two places; changing one side alone would print it twice or not
// at all.
bool BillFigures::_showUnitInName(const BillItem &item) {
    return figuresOptionalText(item.unit_short_name).trimmed().size() > 3;
}

QString BillFigures::productWithVariant(const BillItem &item) {
    QString name = figuresOptionalText(item.product_name);
    // A variant is part of what was sold: the 5 kg pack is not the 1 kg one.
    const QString variant = jsonText(item.variant_name).trimmed();
    // A name that already ends with the variant is left alone, whatever the case: "Rice 5 KG" with
    // variant "5 kg" does not get it again.
    if (!variant.isEmpty() && !name.endsWith(variant, Qt::CaseInsensitive)) {
        name += (name.isEmpty() ? QString() : QStringLiteral(" ")) + variant;
    }
    return name;
}

QString BillFigures::_itemName(const BillItem &item) {
    QString name = productWithVariant(item);
    if (_showUnitInName(item)) {
        const QString label = _formatUnitLabel(figuresOptionalText(item.unit_short_name),
                                               figuresOptionalText(item.unit_name));
        if (!label.isEmpty()) {
            name += QStringLiteral(" (") + label + QLatin1Char(')');
        }
    }
    return name;
}

QString BillFigures::_qtyWithUnit(const BillItem &item) {
    QString text = _fmtQty(readNumber(item.qty));
    if (!_showUnitInName(item)) {
        // A missing short name has length 0, so the long name lands here, behind the quantity.
        const QString label = _formatUnitLabel(figuresOptionalText(item.unit_short_name),
                                               figuresOptionalText(item.unit_name));
        if (!label.isEmpty()) {
            text += QLatin1Char(' ') + label;
        }
    }
    return text;
}

QString BillFigures::_batchQtyWithUnit(const BillItem &item, const InvoiceBatch &batch,
                                       const Decimal &q) {
    QString text = _fmtQty(q);
    if (!_showUnitInName(item)) {
        // The batch's own unit goes before the item's, but where the unit is printed still depends
        // on the item, as the product name is shared by its batches.
        const QString shortName = batch.unit_short_name && !batch.unit_short_name->isEmpty()
                                      ? *batch.unit_short_name
                                      : figuresOptionalText(item.unit_short_name);
        const QString label = _formatUnitLabel(shortName, figuresOptionalText(item.unit_name));
        if (!label.isEmpty()) {
            text += QLatin1Char(' ') + label;
        }
    }
    return text;
}

// --- amounts

bool BillFigures::isBatched(const BillItem &item) {
    // Needs both a batch id with some text and at least one batch row. An id without rows would
    // otherwise add up to nothing; such an item is figured as a plain one.
    return !item.batch_id.is_null() && !jsonText(item.batch_id).isEmpty() &&
           !item.inovicebatch.isEmpty();
}

// A stored total is taken as it is; without one the rate counts as before tax, so 100 x 2 at 18%
// gives 200 x 1.18 = 236. The result is not rounded here.
Decimal BillFigures::_itemInclAmt(const BillItem &item) {
    const Decimal total = readNumber(item.total_amount);
    if (total > kFigZero) {
        return total;
    }
    return readNumber(item.rate) * readNumber(item.qty) *
           (kFigOne + readNumber(item.gst_pct) * kFigHundredth);
}

Decimal BillFigures::_totalQty(const QList<BillItem> &items) {
    Decimal sum = kFigZero;
    for (const BillItem &item : items) {
        if (isBatched(item)) {
            // The batch quantities stand in for the item's own quantity; adding both would count
            // the goods twice.
            for (const InvoiceBatch &batch : item.inovicebatch) {
                sum += readNumber(batch.batch_qty);
            }
        } else {
            sum += readNumber(item.qty);
        }
    }
    return sum;
}

QString BillFigures::_subtotalText(const Bill *bill) const {
    // The sum of the line amounts printed above it, before or with tax as they are.
    Decimal sum = kFigZero;
    if (bill) {
        for (const BillItem &item : bill->bill_items) {
            // Passes the switch inverted: with GST details shown the lines are before tax,
            // otherwise they include it.
            sum += _lineAmount(item, !_gstOff());
        }
    }
    return _fmt(sum);
}

QString BillFigures::_netTotalText(const Bill *bill) {
    // Prints the stored total and does not add anything up, so it can differ from a sum of the
    // rows.
    return _fmt(bill ? readNumber(bill->total_amount) : kFigZero);
}

// Counts a charge's GST just while the GST details are shown, for _computeTotals. _ecGstPctView
// reads the rate whatever the switch says, and _sums uses that one.
Decimal BillFigures::_ecGstPct(const ExtraCharge &charge) const {
    return _gstOff() ? readNumber(charge.gst_pct) : kFigZero;
}

Decimal BillFigures::_ecGstPctView(const ExtraCharge &charge) {
    return readNumber(charge.gst_pct);
}

// Adds up the bill from rate x quantity without looking at stored line amounts or batches, and
// rounds nothing. The figures can therefore be some paise away from those of _sums, which rounds
// by line.
BillTotals BillFigures::_computeTotals(const Bill *bill) const {
    BillTotals t;
    if (!bill) {
        return t;
    }
    const bool gstOn = _gstOff();
    for (const BillItem &item : bill->bill_items) {
        const Decimal line = readNumber(item.rate) * readNumber(item.qty);
        t.subtotal += line;
        if (gstOn) {
            t.gstTaxTotal += figuresPercentOf(line, readNumber(item.gst_pct));
        }
    }
    for (const ExtraCharge &charge : bill->extra_charges) {
        const Decimal amount = readNumber(charge.amount);
        t.ecTotalBase += amount;
        t.ecTotalGst += figuresPercentOf(amount, _ecGstPct(charge));
    }
    t.ecTotalAll = t.ecTotalBase + t.ecTotalGst;

    const QString discount = figuresOptionalText(bill->discount_value).trimmed();
    if (!discount.isEmpty() && discount != QStringLiteral("0") &&
        discount != QStringLiteral("0.00")) {
        t.hasDiscount = kFigOne;
        const Decimal v = readNumber(discount);
        const bool flat =
            jsonText(bill->discount_type).trimmed().toLower() == QStringLiteral("flat");
        // A discount type other than "flat", a missing one included, is read as a percentage of
        // the subtotal before tax: 10 on 500 takes off 50.
        t.discountAmt = flat ? v : figuresPercentOf(t.subtotal, v);
    }

    t.roundoffAmount = readNumber(bill->roundoff_amount);
    // The editors send the amount without sign and the direction in roundoff_type: "-"
    // takes it off, "+" (or no type, as older bills have) adds it.
    const bool subtractRoundoff = jsonText(bill->roundoff_type).trimmed() == QStringLiteral("-");
    const Decimal roundoff = subtractRoundoff ? -t.roundoffAmount : t.roundoffAmount;
    t.rawNetTotal = t.subtotal + t.gstTaxTotal + t.ecTotalAll + roundoff - t.discountAmt;
    t.netTotal = t.rawNetTotal;

    t.receivedAmount = readNumber(bill->received_amount);
    const Decimal due = t.netTotal - t.receivedAmount;
    // A bill paid beyond its total owes nothing, not a negative amount.
    t.balanceDue = due > kFigZero ? due : kFigZero;
    return t;
}

Decimal BillFigures::_calculateGrossTotal(const Bill *bill, const QList<BillItem> *items,
                                          bool excludeTax) {
    if (!bill || !items) {
        return kFigZero;
    }
    Decimal sum = kFigZero;
    for (const BillItem &item : *items) {
        // With tax the stored line totals are added, so a line saved without one adds 0; before
        // tax the amounts come from the rates, of the batches where there are some.
        if (!excludeTax) {
            sum += readNumber(item.total_amount);
        } else if (!item.inovicebatch.isEmpty()) {
            for (const InvoiceBatch &batch : item.inovicebatch) {
                sum += readNumber(batch.batch_rate) * readNumber(batch.batch_qty);
            }
        } else {
            sum += readNumber(item.rate) * readNumber(item.qty);
        }
    }
    for (const ExtraCharge &charge : bill->extra_charges) {
        sum += readNumber(charge.amount);
        if (!excludeTax) {
            sum += charge.gst_amount;
        }
    }
    return sum;
}

// Splits a tax into two halves that add up to it at paise. One half is rounded and the other is
// what remains: 0.05 gives 0.03 and 0.02, where rounding both would make 0.06. lowFirst puts the
// smaller one in front.
std::pair<Decimal, Decimal> BillFigures::splitHalves(const Decimal &tax, bool lowFirst) {
    const Decimal whole = tax.rounded(2);
    const Decimal high = (whole * kFigHalf).rounded(2);
    const Decimal low = whole - high;
    return lowFirst ? std::pair{low, high} : std::pair{high, low};
}

Decimal BillFigures::lineAt(const Decimal &price, const Decimal &quantity) {
    return rules::lineAmount(price, quantity);
}

// Works out the amount with tax first and takes the tax back out of it, so the two forms belong
// together: a rate of 100 at 5% for 3 is 105 x 3 = 315, and 315 / 1.05 = 300.00 before tax.
Decimal BillFigures::_batchAmount(const BillItem &item, const InvoiceBatch &batch, bool withTax) {
    const Decimal factor = kFigOne + readNumber(item.gst_pct) * kFigHundredth;
    const Decimal inclusive =
        lineAt(readNumber(batch.batch_rate) * factor, readNumber(batch.batch_qty));
    return withTax ? inclusive : divide(inclusive, factor, 2);
}

std::optional<std::pair<Decimal, Decimal>> BillFigures::storedLine(const BillItem &item) {
    // What the server charged for the line, when it kept it: the amount with tax and the
    // tax in it. A rate kept at paise cannot give these back (3 x 94.07 is not 282.20).
    const Decimal total = readNumber(item.total_amount);
    if (!(total > kFigZero) || !item.gst_amount) {
        return std::nullopt;
    }
    const Decimal gst = item.gst_amount->rounded(2);
    // A tax below 0 or above the total cannot belong to this line. Turning it down keeps the
    // amount before tax from going negative and sends the callers to their other sources.
    if (gst.isNegative() || gst > total) {
        return std::nullopt;
    }
    return std::pair{total.rounded(2), gst};
}

// Tries the sources from the most to the least exact: the stored total with its tax, the stored
// total alone for an item without batches, the batch rows, then rate x quantity. The same order
// serves both values of withTax, which the GST rows rely on when they subtract one from the other.
Decimal BillFigures::_lineAmount(const BillItem &item, bool withTax) {
    if (const auto stored = storedLine(item)) {
        // A stored 236 with 36 of tax gives 236.00 with tax and 200.00 before it.
        return withTax ? stored->first : stored->first - stored->second;
    }
    const Decimal total = readNumber(item.total_amount);
    // Here the tax was not stored, so it is taken out by the rate: 105 at 5% gives 105 / 1.05 =
    // 100.00.
    if (total > kFigZero && !isBatched(item)) {
        // The amount charged stands; the value before tax is taken out of it, as a rate
        // kept at paise cannot give it back.
        return withTax ? total.rounded(2)
                       : divide(total.rounded(2),
                                kFigOne + readNumber(item.gst_pct) * kFigHundredth, 2);
    }
    if (isBatched(item)) {
        Decimal sum = kFigZero;
        for (const InvoiceBatch &batch : item.inovicebatch) {
            sum += _batchAmount(item, batch, withTax);
        }
        return sum;
    }
    // No stored total above 0 is left at this point, so _itemInclAmt works from the rate as well.
    return withTax ? _itemInclAmt(item).rounded(2)
                   : lineAt(readNumber(item.rate), readNumber(item.qty));
}

// Gives one amount per batch row, in the order of the rows.
QList<Decimal> BillFigures::batchAmounts(const BillItem &item, bool withTax) {
    QList<Decimal> amounts;
    amounts.reserve(item.inovicebatch.size());
    Decimal sum = kFigZero;
    for (const InvoiceBatch &batch : item.inovicebatch) {
        amounts.append(_batchAmount(item, batch, withTax));
        sum += amounts.last();
    }
    // The rows print the line the server kept: the last row carries what the batch
    // prices at paise leave over.
    if (!amounts.isEmpty() && storedLine(item)) {
        // Two rows of 100.01 on a stored line of 200.00 leave -0.02, so the last one becomes 99.99
        // and the column adds up to the line. Without a stored line _lineAmount is itself the sum
        // of these rows and nothing needs moving.
        amounts.last() += _lineAmount(item, withTax) - sum;
    }
    return amounts;
}

// Before tax this is the rate at paise. With tax it looks for the price that leads back to the
// stored line, so that price x quantity on paper agrees with the amount beside it.
Decimal BillFigures::unitPrice(const BillItem &item, bool withTax) {
    const Decimal rate = readNumber(item.rate);
    if (!withTax) {
        return rate.rounded(2);
    }
    const Decimal price = (rate * (kFigOne + readNumber(item.gst_pct) * kFigHundredth)).rounded(2);
    const Decimal qty = readNumber(item.qty);
    // Without a stored line there is nothing to agree with, a batched item has its prices in the
    // batches, and a quantity of 0 or less cannot be divided by.
    if (!storedLine(item) || isBatched(item) || !(qty > kFigZero)) {
        return price;
    }
    // The price typed is the one whose line is the amount kept; a rate at paise can land
    // a paisa either side of it.
    const Decimal line = _lineAmount(item, true);
    // The calculated price is tried first, so it stays when it fits. A rate of 95.23 at 5% gives
    // 99.99; for 2 pieces and a line of 200.00 neither 99.99 nor 99.98 fits, but 100.00 does.
    for (const Decimal &candidate : {price, price - kFigHundredth, price + kFigHundredth}) {
        if (lineAt(candidate, qty) == line) {
            return candidate;
        }
    }
    // No price at paise gives the line exactly, so the nearest one is shown: 282.20 / 3 is 94.07.
    return divide(line, qty, 2);
}

// The batch has its own rate, but the tax on it is figured at the item's GST rate.
Decimal BillFigures::batchPrice(const BillItem &item, const InvoiceBatch &batch, bool withTax) {
    const Decimal rate = readNumber(batch.batch_rate);
    return withTax ? (rate * (kFigOne + readNumber(item.gst_pct) * kFigHundredth)).rounded(2)
                   : rate.rounded(2);
}

// Splits the signed round-off back into the form the bill stores, a direction here and an amount
// without sign in roundOffAmount: -0.40 becomes "-" and 0.40. Zero has no direction.
QString BillSums::roundOffType() const {
    if (roundOff.isZero()) {
        return QString();
    }
    return roundOff.isNegative() ? QStringLiteral("-") : QStringLiteral("+");
}

Decimal BillSums::roundOffAmount() const {
    return roundOff.isNegative() ? -roundOff : roundOff;
}

// Gathers the printed rows and the totals below them in one pass, so both come from the same
// rounded values. Without a bill the figures stay at their defaults.
BillSums BillFigures::_sums() const {
    BillSums s;
    const Bill *b = bill();
    if (!b) {
        return s;
    }
    // Read once and before the loop, because the subtotal and the gross total have to agree on
    // whether the lines hold the tax.
    s.ratesBeforeTax = _gstOff();
    for (const BillItem &item : b->bill_items) {
        s.subtotal += _lineAmount(item, !s.ratesBeforeTax);
    }
    // The rows are worked out whatever the switch says; _gstRowsFor is the one that hides them.
    s.gstRows = _computeGstRows(b->bill_items, _isIgst(b), lowHalfFirst(b));
    for (const GstBreakdownRow &row : s.gstRows) {
        // The total row adds up rows of different rates, so its own rate is left unset.
        s.gstTotal.taxableAmount += row.taxableAmount;
        s.gstTotal.cgst += row.cgst;
        s.gstTotal.sgst += row.sgst;
        s.gstTotal.igst += row.igst;
        s.gstTotal.totalAmount += row.totalAmount;
    }
    for (const ExtraCharge &charge : b->extra_charges) {
        ChargeFigures c;
        c.name = figuresOptionalText(charge.charge_name);
        // Amount and tax are rounded per charge before they are added, so the totals equal the sum
        // of the printed rows. A charge of 50 at 18% has 9.00 of tax, split into 4.50 and 4.50,
        // and a total of 59.00.
        c.amount = readNumber(charge.amount).rounded(2);
        c.pct = _ecGstPctView(charge);
        c.tax = figuresPercentOf(c.amount, c.pct).rounded(2);
        std::tie(c.cgst, c.sgst) = splitHalves(c.tax, lowHalfFirst(b));
        c.total = c.amount + c.tax;
        s.chargesTotal.amount += c.amount;
        s.chargesTotal.tax += c.tax;
        s.chargesTotal.cgst += c.cgst;
        s.chargesTotal.sgst += c.sgst;
        s.chargesTotal.total += c.total;
        s.charges.append(c);
    }
    // Item rows before tax leave the tax to the GST rows printed below them.
    s.grossTotal =
        s.subtotal + (s.ratesBeforeTax ? s.gstTotal.totalAmount : kFigZero) + s.chargesTotal.total;
    const BillTotals totals = _computeTotals(b);
    s.hasDiscount = totals.hasDiscount > kFigZero;
    s.discount = totals.discountAmt.rounded(2);
    // The round-off and the net are the ones stored: what was charged. Where the rows
    // above cannot reproduce them the stored figures still print; no round-off is made up.
    s.roundOff = totals.roundoffAmount.rounded(2);
    // The sign of the stored amount is dropped and the type below alone sets the direction, so an
    // amount saved as -0.40 with type "-" is not turned into an addition.
    if (s.roundOff.isNegative()) {
        s.roundOff = -s.roundOff;
    }
    if (jsonText(b->roundoff_type).trimmed() == QStringLiteral("-")) {
        s.roundOff = -s.roundOff;
    }
    // The calculated total is used just when none was stored: a gross of 236 less 10 with a
    // round-off of -0.40 gives 225.60.
    s.netTotal = b->total_amount ? readNumber(b->total_amount).rounded(2)
                                 : s.grossTotal - s.discount + s.roundOff;
    return s;
}

// --- GST rows

QString BillFigures::_gstKey(const BillItem &item) const {
    if (!_gstOff() || !item.gst_pct) {
        return QStringLiteral("0");
    }
    // Brings equal rates to one text whatever decimals they were stored with: 18 and 18.00 both
    // become "18.0", and 2.50 becomes "2.5". The key can then be compared as plain text.
    QString text = figuresTrimFraction(item.gst_pct->toString());
    if (!text.contains(QLatin1Char('.'))) {
        text += QStringLiteral(".0");
    }
    return text;
}

bool BillFigures::_hasGstUi(const QString &key) const {
    // With the GST details hidden no key counts as taxed, whatever rate it holds.
    return _gstOff() && _hasGst(key);
}

QList<GstBreakdownRow> BillFigures::_computeGstRows(const QList<BillItem> &items, bool interState,
                                                    bool lowHalfFirst) {
    // Groups by rate, kept sorted by rate; a handful of rates per bill at most. The tax of
    // a group is what its lines carry over their amounts before tax, so that the rows
    // before tax and their GST add up to the lines with tax.
    struct Group {
        Decimal rate;
        Decimal taxable;
        Decimal tax;
    };
    QList<Group> groups;
    for (const BillItem &item : items) {
        const Decimal rate = readNumber(item.gst_pct);
        // Lines without GST form no group, so their value is missing from the taxable amounts on
        // purpose and these can add up to less than the subtotal.
        if (!(rate > kFigZero)) {
            continue;
        }
        const Decimal taxable = _lineAmount(item, false);
        // Taken as a difference and not as taxable x rate, which could land a paisa off the amount
        // with tax.
        const Decimal tax = _lineAmount(item, true) - taxable;
        // Finds the group of this rate or the place where it belongs, which works as long as the
        // list stays sorted. Lines at 18, 5 and 18 give the groups 5 and 18, the second holding
        // two lines.
        auto at =
            std::lower_bound(groups.begin(), groups.end(), rate,
                             [](const Group &group, const Decimal &r) { return group.rate < r; });
        if (at != groups.end() && at->rate == rate) {
            at->taxable += taxable;
            at->tax += tax;
        } else {
            groups.insert(at, {rate, taxable, tax});
        }
    }
    QList<GstBreakdownRow> rows;
    rows.reserve(groups.size());
    for (const Group &group : groups) {
        GstBreakdownRow row;
        row.pct = group.rate;
        row.taxableAmount = group.taxable;
        row.totalAmount = group.tax;
        if (interState) {
            row.igst = row.totalAmount;
        } else {
            // The halves are taken from the group's tax and not line by line: two lines with 0.05
            // each make 0.10 and split into 0.05 and 0.05, where halves per line would add up to
            // 0.06 and 0.04.
            std::tie(row.cgst, row.sgst) = splitHalves(row.totalAmount, lowHalfFirst);
        }
        rows.append(row);
    }
    return rows;
}

bool BillFigures::lowHalfFirst(const Bill *bill) {
    // The halves as the server split them: its CGST the smaller paisa or the larger.
    if (!bill || !bill->cgst || !bill->sgst) {
        return false;
    }
    // A stored 0.02 and 0.03 put the smaller half first. Equal halves, or a bill without both
    // figures, keep the larger one in front.
    return readNumber(bill->cgst) < readNumber(bill->sgst);
}

// Gives no rows while the GST details are hidden, as the lines then show their amounts with tax
// included.
QList<GstBreakdownRow> BillFigures::_gstRowsFor(const QList<BillItem> &items,
                                                bool interState) const {
    return _gstOff() ? _computeGstRows(items, interState, lowHalfFirst(bill()))
                     : QList<GstBreakdownRow>();
}

bool BillFigures::_isIgst(const Bill *bill) {
    if (!bill) {
        return false;
    }
    // The two GST numbers and the stored type go to the shared tax rule, missing ones as empty
    // text, so the choice between IGST and the two halves is made in one place.
    return taxmode::isInterState(figuresOptionalText(bill->bussiness_gst_number),
                                 jsonText(bill->gst_number), jsonText(bill->gst_type));
}

std::optional<std::pair<QString, QString>> BillFigures::_returnedInvoiceRow() const {
    const Bill *b = bill();
    const QString number = m_settings.returnedInvoice.trimmed();
    // Just a sale return names the invoice it goes against. A bill without a type is not equal to
    // 2 and gets no row either.
    if (!b || b->bill_type != 2 || number.isEmpty()) {
        return std::nullopt;
    }
    return std::pair{QStringLiteral("Against Invoice:"), QLatin1Char('#') + number};
}

// --- terms and legal rows

QList<QString> BillFigures::_termsList() const {
    QList<QString> terms;
    if (!_showTerms() || !m_settings.invoiceSettings) {
        return terms;
    }
    for (const QString &term : m_settings.invoiceSettings->terms_conditions) {
        const QString trimmed = term.trimmed();
        // Blank terms are dropped so that they leave no empty lines in the list.
        if (!trimmed.isEmpty()) {
            terms.append(trimmed);
        }
    }
    return terms;
}

std::pair<QList<LegalRow>, QList<QString>> BillFigures::_getSettingsTermsAndLegal() const {
    QList<LegalRow> legal;
    if (m_settings.invoiceSettings && m_settings.invoiceSettings->other_legal_details) {
        for (const OtherLegalDetail &detail : *m_settings.invoiceSettings->other_legal_details) {
            LegalRow row{figuresOptionalText(detail.label).trimmed(),
                         figuresOptionalText(detail.value).trimmed()};
            // One filled side is enough to keep a row; a detail with both sides blank goes.
            if (!row.label.isEmpty() || !row.value.isEmpty()) {
                legal.append(row);
            }
        }
    }
    return {legal, _termsList()};
}

// --- switches

bool BillFigures::switchOn(qint64 id, bool defaultValue) const {
    // Without a lookup in the settings the default decides. It is also passed to the lookup, so
    // each caller's default has to say what should show when nothing is known.
    return m_settings.isPermissionIdOn ? m_settings.isPermissionIdOn(id, defaultValue)
                                       : defaultValue;
}

// True when the GST details switch is ON, the opposite of what the name suggests. Callers read it
// as "GST is shown", so turning it round would swap amounts before and with tax throughout.
bool BillFigures::_gstOff() const {
    return switchOn(kSwitchGstDetails, false);
}

bool BillFigures::_showTerms() const {
    return switchOn(kSwitchTerms, false);
}

bool BillFigures::_showDueAmount() const {
    return switchOn(kSwitchDueAmount, false);
}

bool BillFigures::_showUpiQr() const {
    // The one switch here that is on by default: the code shows unless it was turned off.
    return switchOn(kSwitchUpiQr, true);
}

bool BillFigures::_showShopLogo() const {
    return m_settings.invoiceSettings && m_settings.invoiceSettings->show_shop_logo == 1;
}

bool BillFigures::_showMobileNumber() const {
    return m_settings.invoiceSettings && m_settings.invoiceSettings->show_mobile_number == 1;
}

// --- UPI

std::optional<QString> BillFigures::_cleanUpi(const std::optional<QString> &id) {
    if (!id) {
        return std::nullopt;
    }
    const QString trimmed = id->trimmed();
    // The text "null" counts as no id, so it does not end up as the payee in a payment code.
    if (trimmed.isEmpty() || trimmed == QStringLiteral("null")) {
        return std::nullopt;
    }
    return trimmed;
}

// Builds the payment text for the amount still due. The account is looked for in steps: the one
// the bill was paid with, another of its group, the default one, then the first; a step counts
// just when its account has a UPI id.
std::optional<QString> BillFigures::_billUpiData() const {
    const Bill *b = bill();
    // The code asks the customer to pay the shop: a sale with something still due, never a
    // purchase, a return or a bill paid in full.
    if (!_showUpiQr() || !b || figuresOptionalText(b->status).trimmed() == QStringLiteral("3") ||
        b->bill_type.value_or(1) != 1) {
        return std::nullopt;
    }
    const Decimal amount = readNumber(b->balance_due_amount);
    if (!(amount > kFigZero)) {
        return std::nullopt;
    }
    const QList<PaymentMethodResult> &accounts = m_settings.paymentAccounts;
    const auto upiCapable = [](const PaymentMethodResult &row) {
        return _cleanUpi(row.upi_id).has_value();
    };
    // Leaves early when no account has a UPI id. This is also what makes the last fallback sure to
    // find one, so that chosen and its id can be read below without a test.
    if (!figuresFirstAccount(accounts, upiCapable)) {
        return std::nullopt;
    }
    std::optional<PaymentMethodResult> chosen;
    const QString mode = m_settings.paymentMode;
    if (!mode.isEmpty()) {
        const std::optional<PaymentMethodResult> found = figuresFirstAccount(
            accounts,
            [&](const PaymentMethodResult &row) { return figuresIdText(row.id) == mode; });
        if (found && upiCapable(*found)) {
            chosen = found;
        } else if (found && found->group_id) {
            // The bill's own account has no UPI id, so one of the same group takes its place. An
            // account without a group skips this step.
            chosen = figuresFirstAccount(accounts, [&](const PaymentMethodResult &row) {
                return upiCapable(row) && row.group_id == found->group_id;
            });
        }
    }
    if (!chosen) {
        chosen = figuresFirstAccount(accounts, [&](const PaymentMethodResult &row) {
            return upiCapable(row) && row.is_default.value_or(false);
        });
    }
    if (!chosen) {
        chosen = figuresFirstAccount(accounts, upiCapable);
    }
    // Each part as a URI component, so a name holding "&" or "=" stays inside its field.
    const auto part = [](const QString &text) {
        // Letters, digits and the marks listed stay as they are and the rest is encoded: "A & B"
        // becomes "A%20%26%20B".
        return QString::fromLatin1(QUrl::toPercentEncoding(text, QByteArrayLiteral("!'()*")));
    };
    return QStringLiteral("upi://pay?pa=") + part(*_cleanUpi(chosen->upi_id)) +
           QStringLiteral("&pn=") + part(figuresOptionalText(b->bussiness_name)) +
           QStringLiteral("&am=") + _fmt(amount) + QStringLiteral("&cu=INR&tn=PaymentFor_") +
           part(b->invoice_id);
}

// Picks the row to preselect: the preferred one, else the default, else the first. Unlike
// _billUpiData it does not look at the UPI ids, so the row returned may have none.
std::optional<PaymentMethodResult> BillFigures::_defaultUpiRow(
    const QList<PaymentMethodResult> &rows, const std::optional<QString> &preferredId,
    const std::optional<QString> &paymentMode) {
    if (rows.isEmpty()) {
        return std::nullopt;
    }
    // A preferred id that is set replaces the payment mode even when it is empty; the mode counts
    // just when there is no preferred id at all.
    const QString preferred = preferredId ? *preferredId : paymentMode.value_or(QString());
    if (!preferred.isEmpty()) {
        if (auto match = figuresFirstAccount(rows, [&](const PaymentMethodResult &row) {
                return figuresIdText(row.id) == preferred;
            })) {
            return match;
        }
    }
    if (auto byDefault = figuresFirstAccount(
            rows, [](const PaymentMethodResult &row) { return row.is_default.value_or(false); })) {
        return byDefault;
    }
    return rows.first();
}
