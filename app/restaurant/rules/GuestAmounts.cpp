/*
 * Works out what a guest owes in decimal arithmetic, from the order not yet sent and the lines
 * already sent. Each line is priced and rounded by itself, then added up; guestOrderTotal leaves
 * GST out and guestBillTotal adds it line by line. Both pass over sent lines that isLive rejects
 * and pending keys the stock index cannot resolve.
 */
#include "restaurant/rules/GuestAmounts.h"

#include "models/rules/LineAmount.h"
#include "restaurant/rules/FloorRules.h"

namespace restro {

namespace {

// Keeps digits, dots and a leading minus, so "₹1,250.50" reads as 1250.50. No value is returned
// for text that does not parse or that Decimal holds just approximately, which lets callers fall
// back.
std::optional<Decimal> readLenient(const std::optional<QString> &text) {
    if (!text) {
        return std::nullopt;
    }
    QString kept;
    const QString trimmed = text->trimmed();
    kept.reserve(trimmed.size());
    for (const QChar c : trimmed) {
        if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.') ||
            (c == QLatin1Char('-') && kept.isEmpty())) {
            kept.append(c);
        }
    }
    const std::optional<Decimal> value = Decimal::parse(kept);
    return value && !value->isApproximate() ? value : std::nullopt;
}

Decimal withGst(const Decimal &amount, const Decimal &gstPct) {
    if (!(gstPct > Decimal())) {
        return amount;
    }
    // The tax is rounded before it is added: 18% of 99.99 is 17.9982, so 18.00 is added and the
    // result is 117.99.
    return amount + (amount * gstPct * Decimal::fromUnits(1, 2)).rounded(2);
}

Decimal rowGst(const StockIndex &stock, std::optional<qint64> stockId) {
    const StockRow row = stockId ? stock.find(*stockId) : StockRow();
    return row ? row->gst_percent.value_or(Decimal()) : Decimal();
}

}  // namespace

Decimal lenientDecimal(const std::optional<QString> &text) {
    return readLenient(text).value_or(Decimal());
}

Decimal lineQuantity(const KitchenItem &line) {
    return lenientDecimal(line.qty);
}

// Rounding to two places removes the binary error of a double before it is multiplied by a
// quantity.
Decimal priceAtPaise(double price) {
    return Decimal::fromDouble(price).value_or(Decimal()).rounded(2);
}

Decimal pendingLineAmount(const OrderLineInfo &info, int qty) {
    return rules::lineAmount(priceAtPaise(info.price), Decimal::fromWhole(qty));
}

Decimal sentLineAmount(const KitchenItem &line, const StockIndex &stock) {
    if (line.rate) {
        if (const std::optional<Decimal> rate = Decimal::parse(line.rate->trimmed());
            rate && !rate->isApproximate()) {
            return rules::lineAmount(*rate, lineQuantity(line));
        }
    }
    // The total already covers the whole quantity, so it is used as it is. Going through a unit
    // price would lose money: 100 for 3 gives 33.33 each, and 99.99 for the line.
    if (const std::optional<Decimal> total = readLenient(line.total_amount)) {
        return total->rounded(2);
    }
    return rules::lineAmount(priceAtPaise(billItemPrice(line, stock)), lineQuantity(line));
}

Decimal guestOrderTotal(const GuestOrder &order, const QList<KitchenItem> &lines,
                        const StockIndex &stock) {
    Decimal total;
    for (auto it = order.cbegin(); it != order.cend(); ++it) {
        if (const std::optional<OrderLineInfo> info = resolveOrderLineKey(it.key(), stock)) {
            total += pendingLineAmount(*info, it.value());
        }
    }
    for (const KitchenItem &line : lines) {
        if (isLive(line)) {
            total += sentLineAmount(line, stock);
        }
    }
    return total;
}

// GST is rounded on each line, so the sum can differ from tax on the whole: three lines of 0.33 at
// 5% add 0.02 each, 0.06 together, while 5% of 0.99 rounds to 0.05.
Decimal guestBillTotal(const GuestOrder &order, const QList<KitchenItem> &lines,
                       const StockIndex &stock) {
    Decimal total;
    for (auto it = order.cbegin(); it != order.cend(); ++it) {
        if (const std::optional<OrderLineInfo> info = resolveOrderLineKey(it.key(), stock)) {
            total += withGst(pendingLineAmount(*info, it.value()), rowGst(stock, info->stockId));
        }
    }
    for (const KitchenItem &line : lines) {
        if (!isLive(line)) {
            continue;
        }
        const std::optional<Decimal> own = readLenient(line.gst_pct);
        // A line's own rate of zero counts as a rate and adds no tax; the menu's rate is used when
        // the line has none that can be read.
        total += withGst(sentLineAmount(line, stock), own ? *own : rowGst(stock, line.stock_id));
    }
    return total;
}

}  // namespace restro
