/*
 * Turns the items of a loaded purchase bill into return lines, steps their quantities, values them
 * and writes them out as the products of a save. linesFromBillItems indexes the stock list first,
 * because the tracking type that shapes a line comes from the stock row and not from the bill
 * item. After that, effectiveReturnQty, lineTotal and _returnProductsForApi branch on the line's
 * isBatchTracked and isImeiTracked, so the quantity valued and the quantity sent have the same
 * source. Nothing is kept between calls; the step functions change the line or batch they are
 * handed.
 */
#include "billing/PurchaseReturnLines.h"

#include "billing/SaleTotals.h"
#include "billview/figures/BillFigures.h"
#include "core/text/QuantityEntry.h"
#include "models/rules/Converters.h"
#include "models/rules/Rules.h"
#include "state/business/BillCartGroup.h"
#include "state/business/CartFigures.h"

namespace purchasereturn {

namespace {

using Json = rules::Json;

// The lower bound for stepping a plain line; stepBatch passes zero instead.
const Decimal kReturnOne = Decimal::fromWhole(1);

// An empty short name counts as missing, so the unit name stands in; that one is passed on as it
// is, even when absent.
std::optional<QString> returnUnitOf(const InvoiceBatch &batch) {
    if (batch.unit_short_name && !batch.unit_short_name->isEmpty()) {
        return batch.unit_short_name;
    }
    return batch.unit_name;
}

// A quantity as the save carries a count: a whole number as a whole number, a part of one
// as a fraction.
Json returnQtyJson(const Decimal &qty) {
    // Only a whole quantity equals its own rounding: 3.0 goes out as the integer 3, while 2.5
    // differs from its rounding and goes out as 2.5.
    const Decimal whole = qty.rounded(0);
    return whole == qty ? Json(whole.truncated()) : Json(qty.toDouble());
}

// An absent text becomes a JSON null, so the key stays in the entry.
Json returnOptionalText(const std::optional<QString> &text) {
    return text ? Json(text->toStdString()) : Json();
}

Json returnOptionalWhole(const std::optional<qint64> &value) {
    return value ? Json(*value) : Json();
}

Json returnFraction(const Decimal &value) {
    return rules::decimalToJson(business::cartfigures::asFraction(value));
}

}  // namespace

TrackingIndex trackingIndexOf(const QList<StockRow> &stockList) {
    TrackingIndex index;
    index.reserve(stockList.size());
    for (const StockRow &row : stockList) {
        const std::optional<qint64> id = business::BillCartGroup::rowId(*row);
        // QHash::insert replaces the value of a known key, so the contains check is what lets the
        // first row of an id win. Rows without an id are left out.
        if (id && !index.contains(*id)) {
            index.insert(*id, row->tracking_type);
        }
    }
    return index;
}

std::optional<Decimal> batchQuantityOf(const std::optional<Decimal> &batchQty) {
    if (!batchQty) {
        return std::nullopt;
    }
    return batchQty->rounded(business::cartfigures::kQuantityDecimals);
}

// A line whose stock row says batch or serial can still end up with no batch or unit here.
// isBatchTracked and isImeiTracked then answer false, and the line is stepped, valued and sent as
// a plain one through returnQty.
PurchaseReturnLineItem _lineFromBillItem(const BillItem &item, const TrackingIndex &tracking) {
    PurchaseReturnLineItem line;
    line.stockId = item.stock_id;
    line.productName = item.product_name.value_or(QStringLiteral("Item"));
    line.rate = item.rate.value_or(Decimal());
    line.gstPct = item.gst_pct.value_or(Decimal());
    // Without a stock id, or with an id the index lacks, the tracking type stays unset and the
    // line is plain.
    if (item.stock_id) {
        const auto found = tracking.constFind(*item.stock_id);
        if (found != tracking.cend()) {
            line.trackingType = found.value();
        }
    }
    if (line.trackingType == QLatin1String("batch")) {
        for (const InvoiceBatch &row : item.inovicebatch) {
            const std::optional<Decimal> qty = batchQuantityOf(row.batch_qty);
            // The test runs on the rounded quantity: 0.0004 becomes 0 at three decimals and the
            // batch is dropped, which keeps purchasedQty above 0.
            if (!qty || *qty <= Decimal()) {
                continue;
            }
            PurchaseReturnBatchLine batch;
            batch.batchId = rules::lenientWhole(row.batch_id);
            batch.batchNumber = row.batch_number;
            batch.unit = returnUnitOf(row);
            // A batch without its own rate takes the item's rate, and zero when that is missing
            // too.
            batch.price = row.batch_rate ? *row.batch_rate : item.rate.value_or(Decimal());
            batch.purchasedQty = *qty;
            batch.returnQty = *qty;
            line.batchLines.append(std::move(batch));
        }
    } else if (line.trackingType == QLatin1String("imei_serial")) {
        for (const Item &unit : item.item) {
            // Units without a number are dropped, which keeps the rule that imeiNumber is never
            // empty.
            if (!unit.imei_number || unit.imei_number->isEmpty()) {
                continue;
            }
            line.imeiLines.append({unit.imei_id, *unit.imei_number, true});
        }
    }
    // Plain lines count in whole units, and a missing quantity counts as 1. Batch and serial lines
    // get these values too, but effectiveReturnQty ignores them there.
    const qint64 qty = item.qty ? item.qty->rounded(0).truncated() : 1;
    line.purchasedQty = qty;
    line.returnQty = qty;
    return line;
}

QList<PurchaseReturnLineItem> linesFromBillItems(const QList<BillItem> &items,
                                                 const QList<StockRow> &stockList) {
    const TrackingIndex tracking = trackingIndexOf(stockList);
    QList<PurchaseReturnLineItem> lines;
    lines.reserve(items.size());
    // One line per bill item, in bill order; two items of the same product stay two lines.
    for (const BillItem &item : items) {
        lines.append(_lineFromBillItem(item, tracking));
    }
    return lines;
}

// The quantity a line really returns, whatever its tracking. Batches of 2.5 and 1 give 3.5, two
// selected serials out of three give 2, and a plain line gives its returnQty.
Decimal effectiveReturnQty(const PurchaseReturnLineItem &line) {
    if (line.isBatchTracked()) {
        Decimal sum;
        for (const PurchaseReturnBatchLine &batch : line.batchLines) {
            sum += batch.returnQty;
        }
        return sum;
    }
    if (line.isImeiTracked()) {
        qint64 chosen = 0;
        for (const PurchaseReturnImeiLine &unit : line.imeiLines) {
            chosen += unit.selected ? 1 : 0;
        }
        return Decimal::fromWhole(chosen);
    }
    return Decimal::fromWhole(line.returnQty);
}

// Each batch is valued at its own price, so line.rate plays no part for a batch line. Serial and
// plain lines use line.rate with the effective quantity.
Decimal lineTotal(const PurchaseReturnLineItem &line) {
    if (line.isBatchTracked()) {
        Decimal sum;
        for (const PurchaseReturnBatchLine &batch : line.batchLines) {
            sum += BillFigures::lineAt(batch.price, batch.returnQty);
        }
        return sum;
    }
    return BillFigures::lineAt(line.rate, effectiveReturnQty(line));
}

// Steps by one between 1 and the purchased quantity. To return nothing of a plain line, the line
// has to be removed.
std::optional<QString> stepPlain(PurchaseReturnLineItem &line, bool up) {
    const quantityentry::Step next =
        quantityentry::step(Decimal::fromWhole(line.returnQty), up ? 1 : -1, kReturnOne,
                            Decimal::fromWhole(line.purchasedQty));
    // The answered quantity is stored even when the step is refused; the message is the caller's
    // only sign of the refusal.
    line.returnQty = next.quantity.truncated();
    return next.refused ? std::optional<QString>(kMorePlain) : std::nullopt;
}

// The lower bound is zero, so a batch can be kept back entirely while others of the same line are
// returned.
std::optional<QString> stepBatch(PurchaseReturnBatchLine &batch, bool up) {
    // A fractional batch (2.5 kg) stops at what was bought.
    const quantityentry::Step next =
        quantityentry::step(batch.returnQty, up ? 1 : -1, Decimal(), batch.purchasedQty);
    batch.returnQty = next.quantity;
    return next.refused ? std::optional<QString>(kMoreBatch) : std::nullopt;
}

// The sum is before GST, since gstPct enters no line total; an empty list gives zero.
Decimal _subtotal(const QList<PurchaseReturnLineItem> &lines) {
    Decimal sum;
    for (const PurchaseReturnLineItem &line : lines) {
        sum += lineTotal(line);
    }
    return sum;
}

Decimal _additionalChargesTotal(const QList<AdditionalChargeItem> &charges) {
    return saletotals::chargesTotal(charges);
}

QList<Json> _returnProductsForApi(const QList<PurchaseReturnLineItem> &lines) {
    QList<Json> products;
    products.reserve(lines.size());
    for (const PurchaseReturnLineItem &line : lines) {
        Json entry = Json::object();
        entry["stock_id"] = returnOptionalWhole(line.stockId);
        entry["product_name"] = line.productName.toStdString();
        // The product's quantity is sent as text, whereas a batch's qty below is a JSON number.
        entry["quantity"] =
            business::cartfigures::quantityText(effectiveReturnQty(line)).toStdString();
        entry["rate"] = returnFraction(line.rate);
        entry["gst_pct"] = returnFraction(line.gstPct);
        if (line.isBatchTracked()) {
            Json batches = Json::array();
            for (const PurchaseReturnBatchLine &batch : line.batchLines) {
                // Leaving out batches stepped down to zero does not change the product's quantity,
                // which is the sum over all batches. If every batch is at zero, the entry still
                // carries an empty batch array.
                if (batch.returnQty <= Decimal()) {
                    continue;
                }
                batches.push_back({{"batch_id", returnOptionalWhole(batch.batchId)},
                                   {"batch_number", returnOptionalText(batch.batchNumber)},
                                   {"qty", returnQtyJson(batch.returnQty)},
                                   {"unit", returnOptionalText(batch.unit)},
                                   {"price", returnFraction(batch.price)}});
            }
            entry["batch"] = std::move(batches);
        } else if (line.isImeiTracked()) {
            Json units = Json::array();
            for (const PurchaseReturnImeiLine &unit : line.imeiLines) {
                // Only selected units are listed, so their number equals the quantity sent for the
                // line.
                if (unit.selected) {
                    units.push_back({{"imei_id", returnOptionalWhole(unit.imeiId)},
                                     {"imei_number", unit.imeiNumber.toStdString()}});
                }
            }
            entry["imei_items"] = std::move(units);
        }
        products.append(std::move(entry));
    }
    return products;
}

QList<InvoiceBill> pickerRows(const QList<InvoiceBill> &bills, qint64 supplierId,
                              const QString &search) {
    // A search of blanks trims to nothing and keeps all of the supplier's purchase bills.
    const QString query = search.trimmed().toLower();
    QList<InvoiceBill> rows;
    for (const InvoiceBill &bill : bills) {
        // A debit note is no bill to return goods against.
        if (bill.bill_type != 3 || rules::tolerantWhole(bill.party_id) != supplierId) {
            continue;
        }
        if (!query.isEmpty()) {
            const QString order = bill.order_id.value_or(QString()).toLower();
            // The party name is a raw JSON value; anything but a string counts as empty, and then
            // only the order id can match.
            const QString party = bill.party_name.is_string()
                                      ? rules::textForm(bill.party_name).toLower()
                                      : QString();
            if (!order.contains(query) && !party.contains(query)) {
                continue;
            }
        }
        rows.append(bill);
    }
    return rows;
}

}  // namespace purchasereturn
