/*
 * Counts what has been taken back from each sale bill and subtracts it from the bill's items.
 * returnedBy sums return lines into plain quantities, batch quantities and serial ids; record
 * stores such a sum per sale bill and return, and returnedFrom adds them up again. withoutReturned
 * then uses that total to shorten a bill's item list. The tally is a single object held in memory
 * and shared by its callers.
 */
#include "billing/SaleReturnTally.h"

#include <algorithm>

#include "models/rules/Converters.h"

// Quantities add up per key, and a key not yet present starts at 0. Serials are a set, so the same
// serial in two returns counts once.
void ReturnedQuantities::add(const ReturnedQuantities &other) {
    for (auto it = other.plainByStock.cbegin(); it != other.plainByStock.cend(); ++it) {
        plainByStock[it.key()] += it.value();
    }
    for (auto it = other.byBatch.cbegin(); it != other.byBatch.cend(); ++it) {
        byBatch[it.key()] += it.value();
    }
    serials.unite(other.serials);
}

namespace salereturn {

// A unit is counted under its most exact key: batch id, serial id, or else the stock id. A batch
// line of stock 7 with 2 units of batch 4 and 3 units without a batch id gives byBatch[4] = 2 and
// plainByStock[7] = 3.
ReturnedQuantities returnedBy(const QList<ReturnLineItem> &lines) {
    ReturnedQuantities returned;
    for (const ReturnLineItem &line : lines) {
        if (line.isBatchTracked()) {
            for (const ReturnBatchLine &batch : line.batchLines) {
                if (batch.batchId && batch.returnQty > 0) {
                    returned.byBatch[*batch.batchId] += batch.returnQty;
                } else if (line.stockId && batch.returnQty > 0) {
                    returned.plainByStock[*line.stockId] += batch.returnQty;
                }
            }
        } else if (line.isImeiTracked()) {
            for (const ReturnImeiLine &serial : line.imeiLines) {
                if (!serial.selected) {
                    continue;
                }
                if (serial.imeiId) {
                    returned.serials.insert(*serial.imeiId);
                } else if (line.stockId) {
                    // A selected serial without an id still stands for one unit of its stock.
                    returned.plainByStock[*line.stockId] += 1;
                }
            }
        } else if (line.stockId && line.returnQty > 0) {
            returned.plainByStock[*line.stockId] += line.returnQty;
        }
    }
    return returned;
}

// returned is taken by value because it is used up as a running debt: what one line absorbs is no
// longer owed by the next. Serials go first, then batches, then plain stock.
QList<BillItem> withoutReturned(const QList<BillItem> &items, ReturnedQuantities returned) {
    if (returned.isEmpty()) {
        return items;
    }
    QList<BillItem> left;
    left.reserve(items.size());
    for (BillItem item : items) {
        // Whole units, as the return's lines count them.
        qint64 quantity = billedQuantity(item.qty);
        qint64 taken = 0;
        const qsizetype serialsBefore = item.item.size();
        item.item.removeIf([&returned](const Item &serial) {
            return serial.imei_id && returned.serials.contains(*serial.imei_id);
        });
        taken += serialsBefore - item.item.size();
        qint64 batchesLeft = 0;
        for (InvoiceBatch &batch : item.inovicebatch) {
            const qint64 held = billedQuantity(batch.batch_qty);
            const std::optional<qint64> id = rules::tolerantWhole(batch.batch_id);
            // An id not yet in the table gets a zero entry, so nothing is taken for it.
            qint64 &owed = id ? returned.byBatch[*id] : returned.byBatch[-1];
            // The inner max keeps the upper bound from falling below 0, which std::clamp requires.
            // With 5 owed and 3 held, 3 are taken and 2 stay owed for a later line.
            const qint64 take = std::clamp<qint64>(owed, 0, std::max<qint64>(0, held));
            owed -= take;
            taken += take;
            batch.batch_qty = Decimal::fromWhole(held - take);
            batchesLeft += held - take;
        }
        // A line of one batch carries its batch on the item itself.
        if (item.inovicebatch.isEmpty()) {
            if (const std::optional<qint64> id = rules::tolerantWhole(item.batch_id)) {
                if (returned.byBatch.contains(*id)) {
                    qint64 &owed = returned.byBatch[*id];
                    const qint64 take =
                        std::clamp<qint64>(owed, 0, std::max<qint64>(0, quantity - taken));
                    owed -= take;
                    taken += take;
                }
            }
        }
        if (item.stock_id && returned.plainByStock.contains(*item.stock_id)) {
            qint64 &owed = returned.plainByStock[*item.stock_id];
            // Limited to what serials and batches have left of the line. With quantity 10, 4
            // already taken and 8 owed, 6 are taken and 2 carry over.
            const qint64 take = std::clamp<qint64>(owed, 0, std::max<qint64>(0, quantity - taken));
            owed -= take;
            taken += take;
        }
        // A line with nothing taken keeps its original qty and is not rewritten in whole units.
        if (taken == 0) {
            left.append(item);
            continue;
        }
        quantity -= taken;
        // A line used up is dropped, as is one whose batches are all empty. Otherwise a quantity
        // of 5 with 2 taken stays listed as 3.
        if (quantity <= 0 || (!item.inovicebatch.isEmpty() && batchesLeft <= 0)) {
            continue;
        }
        item.qty = Decimal::fromWhole(quantity);
        left.append(item);
    }
    return left;
}

}  // namespace salereturn

SaleReturnTally &SaleReturnTally::instance() {
    static SaleReturnTally tally;
    return tally;
}

void SaleReturnTally::record(const QString &saleBillId, const std::optional<QString> &returnId,
                             const ReturnedQuantities &returned) {
    if (saleBillId.isEmpty()) {
        return;
    }
    // A new return has no id yet, so it gets a numbered key of its own and two new returns of one
    // sale both count. With an id, the insert below replaces the earlier entry, so saving an edit
    // again does not count it twice.
    const QString key = returnId && !returnId->isEmpty()
                            ? *returnId
                            : QStringLiteral("new:") + QString::number(++m_unnamed);
    m_bills[saleBillId].insert(key, returned);
}

// Leaving out one return lets an edit see the bill without its own quantities. An unknown sale
// bill gives an empty total, and constFind adds no entry for it.
ReturnedQuantities SaleReturnTally::returnedFrom(const QString &saleBillId,
                                                 const std::optional<QString> &exceptReturn) const {
    ReturnedQuantities all;
    const auto bill = m_bills.constFind(saleBillId);
    if (bill == m_bills.cend()) {
        return all;
    }
    for (auto it = bill->cbegin(); it != bill->cend(); ++it) {
        if (!exceptReturn || it.key() != *exceptReturn) {
            all.add(it.value());
        }
    }
    return all;
}
