/*
 * Carries what the user chose on stock rows (ticks, quantities, units, batches, serials and
 * prices) over to rows newly read from the server. collect files the rows with such state under
 * their key; merge is then called with each page and puts the kept row objects, refilled with the
 * new data, in place of the page's own. waiting lists the rows not met so far, and finish returns
 * the bill lines that were not met and empties the state. Because the row objects are reused,
 * other holders of those pointers see the fresh data too.
 */
#include "state/business/StockCartCarry.h"

#include <QSet>

#include "models/rules/Converters.h"
#include "state/business/CartFigures.h"

namespace business {

// The stock id wins over the product id. The flag keeps the two kinds of number apart: stock 7 is
// {true, 7}, product 7 is {false, 7}.
std::optional<StockRowKey> cartKeyOf(const StockListDatum &row) {
    if (row.stock_id) {
        return StockRowKey{true, *row.stock_id};
    }
    if (row.productId) {
        return StockRowKey{false, *row.productId};
    }
    return std::nullopt;
}

bool isBillLine(const StockListDatum &row) {
    return cartfigures::lineQuantity(row.qtyController).has_value();
}

// Wider than isBillLine: a tick is enough, and so is field text other than exactly "0", including
// an empty or half-typed one.
bool hasCartState(const StockListDatum &row) {
    if (row.isSelected.value_or(false) || row.qtyController != QLatin1String("0")) {
        return true;
    }
    for (const Unit &unit : row.units) {
        if (unit.selected) {
            return true;
        }
    }
    for (const Batch &batch : row.batches) {
        if (batch.selectedQty) {
            return true;
        }
    }
    for (const ImeiDatum &serial : row.imei) {
        if (serial.isSelected) {
            return true;
        }
    }
    return false;
}

namespace {

// Carries the first selected unit. With 3 chosen, units 2, 3, 4 end with only 3 selected; with
// none chosen, the new row keeps its own selection.
void carryUnits(const StockListDatum &from, StockListDatum &into) {
    std::optional<qint64> chosen;
    for (const Unit &unit : from.units) {
        if (unit.selected) {
            chosen = unit.unitId;
            break;
        }
    }
    if (!chosen) {
        return;
    }
    for (Unit &unit : into.units) {
        unit.selected = unit.unitId == chosen;
    }
}

}  // namespace

void carryBatchLines(const StockListDatum &from, StockListDatum &into) {
    for (const Batch &line : from.batches) {
        if (!line.selectedQty && !line.selectedPrice && !line.selectedUnitName) {
            continue;
        }
        Batch *same = nullptr;
        for (Batch &batch : into.batches) {
            // A line with an id is matched by id alone; the batch number serves only lines without
            // one.
            if (line.batch_id ? batch.batch_id == line.batch_id
                              : batch.batch_number == line.batch_number) {
                same = &batch;
                break;
            }
        }
        // The new data no longer lists this batch, so the whole line is added rather than losing
        // the choice.
        if (same == nullptr) {
            into.batches.append(line);
            continue;
        }
        // Only the user's choices are written; the rest of the batch stays as the server sent it.
        same->selectedQty = line.selectedQty;
        same->selectedUnitName = line.selectedUnitName;
        same->selectedPrice = line.selectedPrice;
    }
}

namespace {

void carrySerials(const StockListDatum &from, StockListDatum &into) {
    bool anyChosen = false;
    for (const ImeiDatum &serial : from.imei) {
        anyChosen = anyChosen || serial.isSelected;
    }
    if (!anyChosen) {
        return;
    }
    // The serials are read on demand; a page that carries none keeps the ones chosen.
    if (into.imei.isEmpty()) {
        into.imei = from.imei;
        return;
    }
    // Holds pointers into from.imei, which is not modified here. An id of 0 is treated like a
    // missing one.
    QHash<qint64, const ImeiDatum *> chosen;
    for (const ImeiDatum &serial : from.imei) {
        if (serial.isSelected && serial.id && *serial.id != 0) {
            chosen.insert(*serial.id, &serial);
        }
    }
    for (ImeiDatum &serial : into.imei) {
        const auto it = serial.id ? chosen.constFind(*serial.id) : chosen.constEnd();
        if (it != chosen.constEnd()) {
            serial.isSelected = true;
            serial.cutomimeino = (*it)->cutomimeino;
        }
    }
    // Chosen serials without a usable id cannot be matched, so they are appended as they are.
    for (const ImeiDatum &serial : from.imei) {
        if (serial.isSelected && (!serial.id || *serial.id == 0)) {
            into.imei.append(serial);
        }
    }
}

}  // namespace

void carryCartState(const StockListDatum &from, StockListDatum &into) {
    into.qtyController = from.qtyController;
    into.isSelected = from.isSelected;
    // A quantity on a batch makes the row count as a bill line even if its own field holds none.
    bool hasLines = isBillLine(from);
    for (const Batch &batch : from.batches) {
        hasLines = hasLines || batch.selectedQty.has_value();
    }
    // The price of a bill line is what the user agreed on; a row only ticked takes the
    // server's.
    if (hasLines) {
        into.CustomsalePrice = from.CustomsalePrice;
        into.CustomsalepurchasePrice = from.CustomsalepurchasePrice;
    }
    carryUnits(from, into);
    carryBatchLines(from, into);
    carrySerials(from, into);
}

void StockCartCarry::collect(const QList<StockRow> &rows) {
    m_waiting.clear();
    m_pending.clear();
    m_order.clear();
    m_unkeyed.clear();
    for (const StockRow &row : rows) {
        // The same row object may be passed in twice; m_pending lets it wait only once.
        if (!hasCartState(*row) || m_pending.contains(row.get())) {
            continue;
        }
        const std::optional<StockRowKey> key = cartKeyOf(*row);
        // Without a key no page can match the row, so a bill line is set aside for finish and a
        // merely ticked row is dropped.
        if (!key) {
            if (isBillLine(*row)) {
                m_unkeyed.append(row);
            }
            continue;
        }
        m_waiting[*key].append(row);
        m_pending.insert(row.get());
        m_order.append(row);
    }
}

QList<StockRow> StockCartCarry::merge(QList<StockRow> page, QList<StockRow> *found) {
    if (m_waiting.isEmpty()) {
        return page;
    }
    QList<StockRow> merged;
    merged.reserve(page.size() + m_pending.size());
    for (StockRow &row : page) {
        const std::optional<StockRowKey> key = cartKeyOf(*row);
        const auto it = key ? m_waiting.find(*key) : m_waiting.end();
        if (it == m_waiting.end()) {
            merged.append(std::move(row));
            continue;
        }
        // The key is used up by its first match; a later page row with the same key is kept as a
        // row of its own. Two kept lines of stock 7 and a page of 7 and 8 give three rows: both
        // lines, then 8.
        const QList<StockRow> kept = std::move(it.value());
        m_waiting.erase(it);
        // Every waiting row of the item takes the server's new data under its own cart state.
        const StockListDatum fresh = *row;
        for (const StockRow &line : kept) {
            // Built in a separate copy because carryCartState still reads the old state from the
            // kept row.
            StockListDatum next = fresh;
            carryCartState(*line, next);
            *line = std::move(next);
            m_pending.remove(line.get());
            merged.append(line);
            if (found != nullptr) {
                found->append(line);
            }
        }
    }
    return merged;
}

// Walks m_order because m_pending is an unordered set: the rows come out in the order collect met
// them.
QList<StockRow> StockCartCarry::waiting() const {
    QList<StockRow> rows;
    for (const StockRow &row : m_order) {
        if (m_pending.contains(row.get())) {
            rows.append(row);
        }
    }
    return rows;
}

// Rows that were only ticked are left out. The list has to be built before the clears, since
// waiting reads m_order and m_pending.
QList<StockRow> StockCartCarry::finish() {
    QList<StockRow> gone = m_unkeyed;
    for (const StockRow &row : waiting()) {
        if (isBillLine(*row)) {
            gone.append(row);
        }
    }
    m_waiting.clear();
    m_pending.clear();
    m_order.clear();
    m_unkeyed.clear();
    return gone;
}

}  // namespace business
