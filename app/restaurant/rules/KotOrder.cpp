/*
 * Reads one guest's pending order in three ways: as JSON records for the server, as rows for the
 * sent sheet and as the smaller order the ticket prints. Each walks the order in key order and
 * looks its lines up in the same StockIndex. The first two keep a line that no longer resolves,
 * while the printable order drops it. The only lasting state is KotLineIds, which the caller must
 * keep and pass again for a repeated send to carry the same ids.
 */
#include "restaurant/rules/KotOrder.h"

#include <QUuid>

#include "models/rules/Decimal.h"
#include "models/rules/Rules.h"
#include "restaurant/rules/GuestAmounts.h"

namespace restro {

namespace {

QString newKotLineId() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

}  // namespace

QString KotLineIds::idFor(const OrderLineKey &key, int qty) {
    Held &held = m_ids[key];
    // A key seen for the first time has just been created with an empty id, so it gets one here.
    // Only the latest quantity is held: 2, then 3, then 2 again gives three different ids.
    if (held.id.isEmpty() || held.qty != qty) {
        held = Held{qty, newKotLineId()};
    }
    return held.id;
}

QList<rules::Json> kotItems(const GuestOrder &order, const StockIndex &stock, KotLineIds *ids) {
    QList<rules::Json> items;
    for (auto it = order.cbegin(); it != order.cend(); ++it) {
        const OrderLineKey &key = it.key();
        const double qty = it.value();
        const std::optional<OrderLineInfo> info = resolveOrderLineKey(key, stock);
        const StockRow row = stock.find(key.itemId);
        const std::optional<UnitKeyMatch> unitMatch = resolveUnitKey(key, stock);
        const Unit *unit = unitMatch ? unitMatch->unit : nullptr;

        qint64 unitId = 0;
        // The resolved line carries a unit only when its key names one. Otherwise the row's first
        // unit is sent, or 0 when the row has no units or is not loaded.
        if (info && info->unitId) {
            unitId = *info->unitId;
        } else if (row && !row->units.isEmpty()) {
            unitId = row->units.first().unitId.value_or(0);
        }
        // In paise as the bill editors send them: 3 x 1162.80 is 3488.40, never 3488.3999….
        const Decimal rate = priceAtPaise(info ? info->price : 0.0);
        // Taken from the same function as the guest's totals, so the amount sent and the amount
        // shown for a line agree. An unresolved line has rate and total zero.
        const Decimal total = info ? pendingLineAmount(*info, it.value()) : Decimal();
        rules::Json item = rules::Json::object();
        item["client_item_id"] = (ids ? ids->idFor(key, it.value()) : newKotLineId()).toStdString();
        // Without a resolved stock id the key's item id goes out instead, which for a row without
        // a stock id is its product id.
        item["stock_id"] = info && info->stockId ? *info->stockId : key.itemId;
        item["unit_id"] = unitId;
        item["unit_short_name"] =
            unit ? unit->unitShortName.value_or(QString()).toStdString() : std::string();
        item["unit_name"] = unit ? unit->unitName.value_or(QString()).toStdString() : std::string();
        item["status"] = "2";
        item["rate"] = rules::decimalToJson(rate.withForm(Decimal::Form::Fraction));
        item["total_amount"] = rules::decimalToJson(total.withForm(Decimal::Form::Fraction));
        item["product_name"] = row ? row->product_name.value_or(QString()).toStdString() : "";
        const QString variant = row ? row->variant_name.value_or(QString()) : QString();
        if (!variant.isEmpty()) {
            item["variant_name"] = variant.toStdString();
        }
        item["qty"] = qty;
        item["iskot_allow"] = row ? row->iskot_allow.value_or(0) : 0;
        items << item;
    }
    return items;
}

QList<SentLine> sentLines(const GuestOrder &order, const StockIndex &stock) {
    QList<SentLine> lines;
    for (auto it = order.cbegin(); it != order.cend(); ++it) {
        const StockRow row = stock.find(it.key().itemId);
        const std::optional<OrderLineInfo> info = resolveOrderLineKey(it.key(), stock);
        lines << SentLine{row ? row->thumbnail.value_or(QString()) : QString(),
                          info ? info->label : QString(), it.value()};
    }
    return lines;
}

GuestOrder kotPrintableOrder(const GuestOrder &order, const StockIndex &stock) {
    GuestOrder printable;
    for (auto it = order.cbegin(); it != order.cend(); ++it) {
        const std::optional<OrderLineInfo> info = resolveOrderLineKey(it.key(), stock);
        // A row known only by its product id resolves but has no stock id, so it is left out as
        // well. Keys and quantities are copied unchanged, which lets the result be read like any
        // other order.
        if (!info || !info->stockId) {
            continue;
        }
        const StockRow row = stock.find(*info->stockId);
        if (row && row->iskot_allow == 1) {
            printable.insert(it.key(), it.value());
        }
    }
    return printable;
}

}  // namespace restro
