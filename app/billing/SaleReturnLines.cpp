/*
 * Turns the items of a sold bill into return lines, keeps their quantities and money figures, and
 * builds the product maps a saved return sends. A line starts from a bill item with everything
 * billed marked as coming back, then the step functions and the serial ticks lower that. Totals
 * and the product maps both read the quantity through one method, which picks batches, serials or
 * the plain count, so the two agree. Stock indexes supply the tracking type that decides which of
 * those a line uses. The remaining functions filter and title the sale bills to return and scale a
 * whole-bill figure to the returned part. The code keeps no state between calls.
 */
#include "billing/SaleReturnLines.h"

#include <algorithm>

#include "billview/figures/BillFigures.h"
#include "core/text/QuantityEntry.h"
#include "models/rules/Converters.h"
#include "models/rules/Rules.h"
#include "state/business/BillCartGroup.h"

namespace {

using SaleReturnJson = nlohmann::ordered_json;

// One unit at two decimal places, 0.01: turns a GST percentage into a fraction by multiplying, so
// no division is needed.
const Decimal kSaleReturnHundredth = Decimal::fromUnits(1, 2);

// A batch's quantity: a number rounded halves away from zero; a text only when it is a whole
// number ("2.5" is none of those and counts 0).
qint64 saleReturnBatchQuantity(const std::optional<Decimal> &qty) {
    if (!qty) {
        return 0;
    }
    if (qty->form() == Decimal::Form::Text) {
        return qty->scale() == 0 ? qty->truncated() : 0;
    }
    return qty->rounded(0).truncated();
}

// Accepts an id stored as a JSON number or as text with spaces around it. Anything else, null
// included, gives no id instead of an error.
std::optional<qint64> saleReturnWholeOf(const rules::Json &value) {
    if (const std::optional<qint64> whole = rules::wholeOfNumber(value)) {
        return whole;
    }
    if (value.is_string()) {
        return rules::parseWholeText(QString::fromStdString(value.get<std::string>()).trimmed());
    }
    return std::nullopt;
}

// A missing text becomes JSON null, while a present but empty one stays an empty string, so the
// two remain distinct in the output.
SaleReturnJson saleReturnTextJson(const std::optional<QString> &text) {
    return text ? SaleReturnJson(text->toStdString()) : SaleReturnJson();
}

}  // namespace

// --- Lines --------------------------------------------------------------------------

ReturnLineItem ReturnLineItem::fromBillItem(const BillItem &item,
                                            const std::optional<QString> &trackingType,
                                            std::optional<qint64> returnQty) {
    ReturnLineItem line;
    line.stockId = item.stock_id;
    line.productName = item.product_name.value_or(QString());
    if (line.productName.isEmpty()) {
        line.productName = QStringLiteral("Item");
    }
    line.rate = item.rate.value_or(Decimal());
    line.gstPct = item.gst_pct.value_or(Decimal());
    line.hsn = item.hsn_code.value_or(QString()).trimmed();
    line.billedQty = salereturn::billedQuantity(item.qty);
    line.trackingType = trackingType;
    // Detail rows are read only for the matching tracking type. An item with no tracking type
    // matches neither branch and stays a plain line.
    if (trackingType == QLatin1String("batch")) {
        for (const InvoiceBatch &batch : item.inovicebatch) {
            const qint64 qty = saleReturnBatchQuantity(batch.batch_qty);
            // Batches that count less than one unit are left out. If none remain, isBatchTracked()
            // is false and the line falls back to its plain quantity.
            if (qty < 1) {
                continue;
            }
            ReturnBatchLine entry;
            entry.batchId = saleReturnWholeOf(batch.batch_id);
            entry.batchNumber = batch.batch_number;
            entry.unit = batch.unit_short_name ? batch.unit_short_name : batch.unit_name;
            // A batch without its own rate is priced at the item's rate, which is why line.rate
            // must be set before this loop.
            entry.price = batch.batch_rate ? *batch.batch_rate : line.rate;
            entry.billedQty = qty;
            entry.returnQty = qty;
            line.batchLines.append(entry);
        }
    } else if (trackingType == QLatin1String("imei_serial")) {
        for (const Item &serial : item.item) {
            const QString number = serial.imei_number.value_or(QString());
            // Skipping blank numbers keeps the rule that a serial line's imeiNumber is never
            // empty.
            if (number.isEmpty()) {
                continue;
            }
            line.imeiLines.append(ReturnImeiLine{serial.imei_id, number, true});
        }
    }
    // The requested quantity is held within 1 and the billed one: with 5 billed, a request of 8
    // gives 5, 0 gives 1 and none gives 5. std::clamp needs its lower bound not above its upper
    // one, which holds because billedQuantity() never returns less than 1. Batch and serial lines
    // ignore this value while they have detail rows.
    line.returnQty = std::clamp(returnQty.value_or(line.billedQty), qint64(1), line.billedQty);
    return line;
}

bool ReturnLineItem::isBatchTracked() const {
    return trackingType == QLatin1String("batch") && !batchLines.isEmpty();
}

// Testing for batches first makes the two kinds exclusive, so callers may check them in either
// order.
bool ReturnLineItem::isImeiTracked() const {
    return !isBatchTracked() && trackingType == QLatin1String("imei_serial") &&
           !imeiLines.isEmpty();
}

qint64 ReturnLineItem::selectedImeiCount() const {
    qint64 count = 0;
    for (const ReturnImeiLine &serial : imeiLines) {
        count += serial.selected ? 1 : 0;
    }
    return count;
}

// The quantity to use for figures and output; the returnQty field alone is right only for plain
// lines. Tracked lines can reach 0 here when every batch is at 0 or no serial is ticked.
qint64 ReturnLineItem::effectiveReturnQty() const {
    if (isBatchTracked()) {
        qint64 sum = 0;
        for (const ReturnBatchLine &batch : batchLines) {
            sum += batch.returnQty;
        }
        return sum;
    }
    return isImeiTracked() ? selectedImeiCount() : returnQty;
}

// GST is added on top of the price: 100 at 18 percent gives 100 + 100 x 18 x 0.01 = 118.
Decimal ReturnLineItem::withGst(const Decimal &price) const {
    return price + price * gstPct * kSaleReturnHundredth;
}

// Batches may carry different prices, so each is priced on its own and the results are summed; the
// line's rate is not used then.
Decimal ReturnLineItem::lineTotal() const {
    if (isBatchTracked()) {
        Decimal sum;
        for (const ReturnBatchLine &batch : batchLines) {
            sum += BillFigures::lineAt(withGst(batch.price), Decimal::fromWhole(batch.returnQty));
        }
        return sum;
    }
    return BillFigures::lineAt(withGst(rate), Decimal::fromWhole(effectiveReturnQty()));
}

namespace salereturn {

QString money(const Decimal &x) {
    return BillFigures::_fmt(x);
}

// The floor of 1 also covers zero and negative quantities: 0.4 rounds to 0 and is raised to 1,
// while 2.5 gives 3.
qint64 billedQuantity(const std::optional<Decimal> &qty) {
    const qint64 whole = qty ? qty->rounded(0).truncated() : 1;
    return whole < 1 ? 1 : whole;
}

qint64 sheetQuantity(const std::optional<Decimal> &qty) {
    return qty ? qty->rounded(0).truncated() : 1;
}

TrackingIndex trackingIndex(const QList<StockRow> &stock) {
    TrackingIndex index;
    index.reserve(stock.size());
    for (const StockRow &row : stock) {
        // QHash::insert replaces an existing value, so the contains check is what lets the first
        // row of an id win. Rows without an id are skipped.
        if (const std::optional<qint64> id = business::BillCartGroup::rowId(*row);
            id && !index.contains(*id)) {
            index.insert(*id, row->tracking_type);
        }
    }
    return index;
}

CategoryIndex categoryIndex(const QList<StockRow> &stock) {
    CategoryIndex index;
    index.reserve(stock.size());
    for (const StockRow &row : stock) {
        if (const std::optional<qint64> id = business::BillCartGroup::rowId(*row);
            id && !index.contains(*id)) {
            index.insert(*id, row->sub_category_id);
        }
    }
    return index;
}

namespace {

// Shared by the three steppers, which differ only in lowest bound and message. The quantity is
// always the one quantityentry::step settled on; the message is added only when that step was
// refused.
StepResult saleReturnStepWithin(qint64 current, int step, qint64 lowest, qint64 billed,
                                const QString &refusal) {
    const quantityentry::Step next = quantityentry::step(
        Decimal::fromWhole(current), step, Decimal::fromWhole(lowest), Decimal::fromWhole(billed));
    return {next.quantity.truncated(), next.refused ? std::optional(refusal) : std::nullopt};
}

}  // namespace

StepResult stepPlain(qint64 current, qint64 billed, int step) {
    return saleReturnStepWithin(current, step, 1, billed,
                                QStringLiteral("Cannot return more than billed quantity"));
}

// The lowest value is 0, unlike a plain line's 1, so one batch can be left out while others of the
// same line are returned.
StepResult stepBatch(qint64 current, qint64 billed, int step) {
    return saleReturnStepWithin(current, step, 0, billed,
                                QStringLiteral("Cannot return more than billed batch quantity"));
}

StepResult stepSheet(qint64 current, qint64 billed, int step) {
    return saleReturnStepWithin(current, step, 1, billed,
                                QStringLiteral("Cannot return more than billed quantity"));
}

void mergeLines(QList<ReturnLineItem> &lines, const QList<ReturnLineItem> &returned) {
    // Positions by stock id, built once; appended lines join the index.
    QHash<qint64, qsizetype> at;
    QList<qsizetype> withoutId;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines.at(i).stockId) {
            // Looking up the id with i as the default keeps the first position when an id repeats:
            // for ids 7, 9, 7 the entry for 7 stays 0.
            at.insert(*lines.at(i).stockId, at.value(*lines.at(i).stockId, i));
        } else if (withoutId.isEmpty()) {
            withoutId.append(i);
        }
    }
    for (const ReturnLineItem &line : returned) {
        qsizetype index = -1;
        if (line.stockId) {
            index = at.value(*line.stockId, -1);
        } else if (!withoutId.isEmpty()) {
            index = withoutId.first();
        }
        // The new line takes the old one's place in the list and replaces it whole; quantities are
        // not added together.
        if (index >= 0) {
            lines[index] = line;
            continue;
        }
        lines.append(line);
        if (line.stockId) {
            // Indexing the appended line lets a later entry of the same id in this call replace it
            // instead of adding a second line.
            at.insert(*line.stockId, lines.size() - 1);
        } else {
            withoutId.append(lines.size() - 1);
        }
    }
}

Decimal subtotal(const QList<ReturnLineItem> &lines) {
    Decimal sum;
    for (const ReturnLineItem &line : lines) {
        sum += line.lineTotal();
    }
    return sum;
}

Decimal shownTotal(const ReturnFigureInputs &in) {
    return in.subtotal - in.discount + in.charges;
}

// The discount is limited before charges are added, so it can never eat into them: subtotal 100,
// discount 120 and charges 10 give 10, where shownTotal() gives -10. A negative discount cannot
// lift the base above the subtotal.
Decimal grandTotal(const ReturnFigureInputs &in) {
    Decimal base = in.subtotal - in.discount;
    if (base.isNegative()) {
        base = Decimal();
    } else if (base > in.subtotal) {
        base = in.subtotal;
    }
    Decimal total = base + in.charges;
    if (in.roundOffOn) {
        const Decimal r = BillFigures::readNumber(in.roundOffText.trimmed());
        // The direction comes from the flag, not from the text: 117.60 with "0.40" gives 118.00
        // when adding and 117.20 when subtracting.
        total = in.roundOffAdd ? total + r : total - r;
    }
    return total.rounded(2);
}

QList<rules::Json> returnProductsForApi(const QList<ReturnLineItem> &lines) {
    QList<rules::Json> products;
    products.reserve(lines.size());
    for (const ReturnLineItem &line : lines) {
        SaleReturnJson map = SaleReturnJson::object();
        map["stock_id"] = line.stockId ? SaleReturnJson(*line.stockId) : SaleReturnJson();
        map["product_name"] = line.productName.toStdString();
        // The line's quantity goes out as text, while a batch's qty below is a number.
        map["quantity"] = std::to_string(line.effectiveReturnQty());
        map["rate"] = rules::decimalToJson(line.rate);
        map["gst_pct"] = rules::decimalToJson(line.gstPct);
        map["hsn"] = line.hsn.toStdString();
        if (line.isBatchTracked()) {
            SaleReturnJson batches = SaleReturnJson::array();
            for (const ReturnBatchLine &batch : line.batchLines) {
                // Batches at 0 are dropped, but the line itself stays, even with an empty batch
                // list.
                if (batch.returnQty <= 0) {
                    continue;
                }
                // Each inner pair starts with a string key, so nlohmann::json builds an object
                // from the braces and not a nested array.
                batches.push_back({{"batch_id", batch.batchId ? SaleReturnJson(*batch.batchId)
                                                              : SaleReturnJson()},
                                   {"batch_number", saleReturnTextJson(batch.batchNumber)},
                                   {"qty", batch.returnQty},
                                   {"unit", saleReturnTextJson(batch.unit)},
                                   {"price", rules::decimalToJson(batch.price)}});
            }
            map["batch"] = std::move(batches);
        } else if (line.isImeiTracked()) {
            SaleReturnJson serials = SaleReturnJson::array();
            for (const ReturnImeiLine &serial : line.imeiLines) {
                // Only ticked serials are listed, so the list's length equals the quantity written
                // above.
                if (serial.selected) {
                    serials.push_back({{"imei_id", serial.imeiId ? SaleReturnJson(*serial.imeiId)
                                                                 : SaleReturnJson()},
                                       {"imei_number", serial.imeiNumber.toStdString()}});
                }
            }
            map["imei_items"] = std::move(serials);
        }
        products.append(std::move(map));
    }
    return products;
}

// No party chosen, a party without an id and id 0 all count as walk-in.
bool isWalkInParty(const std::optional<PartyListDatum> &party) {
    return !party || party->id.value_or(0) == 0;
}

bool billPickable(const InvoiceBill &bill, const std::optional<PartyListDatum> &party,
                  const QString &search) {
    if (bill.bill_type != 1 || bill.return_status) {
        return false;
    }
    // A party id that can't be read as a whole number counts as 0, the same as no party, so such a
    // bill is offered to walk-in returns only.
    const qint64 billParty = rules::tolerantWhole(bill.party_id).value_or(0);
    if (isWalkInParty(party) ? billParty != 0 : billParty != party->id.value_or(0)) {
        return false;
    }
    const QString needle = search.trimmed().toLower();
    if (needle.isEmpty()) {
        return true;
    }
    // Reading a non-string JSON value as std::string would throw, so a null name is treated as
    // empty and the search relies on the order id.
    const QString name = bill.party_name.is_string()
                             ? QString::fromStdString(bill.party_name.get<std::string>())
                             : QString();
    return bill.order_id.value_or(QString()).toLower().contains(needle) ||
           name.toLower().contains(needle);
}

QString billPickerTitle(const InvoiceBill &bill) {
    // The number printed on the bill; older rows without one by their order id.
    const QString number = bill.invoice_id.trimmed();
    if (!number.isEmpty()) {
        const QString prefix = bill.invoice_prefix.value_or(QString()).trimmed();
        // The prefix is added only when the number doesn't already begin with it: prefix "INV-"
        // with "12" or "INV-12" gives "Bill #INV-12" both times.
        return QStringLiteral("Bill #") + (number.startsWith(prefix) ? number : prefix + number);
    }
    if (bill.order_id) {
        return QStringLiteral("Bill #") + *bill.order_id;
    }
    return QStringLiteral("Bill #") + (bill.id ? QString::number(*bill.id) : QString());
}

bool itemMatches(const BillItem &item, const QString &search) {
    const QString needle = search.trimmed().toLower();
    return needle.isEmpty() || item.product_name.value_or(QString()).toLower().contains(needle);
}

Decimal shareOf(const Decimal &whole, const Decimal &part, const Decimal &base) {
    // This test comes first because it also keeps a zero base away from the division. The order
    // matters for the result too: with no base, even a part of 0 gets the whole figure.
    if (!(base > Decimal()) || part >= base) {
        return whole.rounded(2);
    }
    if (!(part > Decimal())) {
        return Decimal();
    }
    // Multiplying before dividing leaves a single rounding at the end: a discount of 50 on items
    // worth 1000, with 300 returned, gives 50 x 300 / 1000 = 15.
    return BillFigures::divide(whole * part, base, 2);
}

}  // namespace salereturn
