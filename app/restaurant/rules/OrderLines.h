#pragma once

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>

#include "models/StockListModel.h"
#include "models/rules/Json.h"

// The pending lines of the floor: what a waiter has chosen for a guest and not yet sent to
// the kitchen, and how a line is read back as a stock row, a unit, a label and a price.
namespace restro {

// One pending line: the item (stock id, else product id, else 0) and, for an item sold in
// one of several units, the unit. Kept as the pair so no item or unit id can be mistaken
// for another.
struct OrderLineKey {
    qint64 itemId = 0;
    std::optional<qint64> unitId{};

    friend bool operator==(const OrderLineKey &a, const OrderLineKey &b) {
        return a.itemId == b.itemId && a.unitId == b.unitId;
    }
    friend bool operator<(const OrderLineKey &a, const OrderLineKey &b) {
        if (a.itemId != b.itemId) {
            return a.itemId < b.itemId;
        }
        return a.unitId < b.unitId;
    }
};

// Line -> quantity, always 1 or more.
using GuestOrder = QMap<OrderLineKey, int>;

struct OrderLineInfo {
    QString label;
    double price = 0;
    std::optional<qint64> stockId{};
    std::optional<qint64> unitId{};
};

struct UnitKeyMatch {
    StockRow row;
    const Unit *unit = nullptr;
};

// The item id of a row: stock_id, else product_id, else 0.
qint64 itemIdOf(const StockListDatum &row);
// product_name, a blank and variant_name, trimmed.
QString itemName(const StockListDatum &row);
// The sale-price text (else the purchase-price text) as a number; 0 when it does not read.
double itemPrice(const StockListDatum &row);
double unitPrice(const StockListDatum &row, const Unit &unit);
// "kg" -> "Kg", "plate_half" -> "Plate Half", "PCS" stays; empty when both are blank.
QString formatUnitLabel(const std::optional<QString> &shortName,
                        const std::optional<QString> &name);
// The same, "Unit" when empty.
QString unitLabel(const Unit &unit);
// The unit marked selected, else the one with is_base 1, else the first; null without units.
const Unit *defaultUnitFor(const StockListDatum &row);
const Unit *unitWithId(const StockListDatum &row, qint64 unitId);
// Every character but digits, "." and a leading "-" dropped, then read; 0 when it does not.
double toDouble(const QString &text);
double toDouble(const rules::Json &value);

// The stock rows by item id, the first row of an id winning; built once per list so that
// resolving lines over a large menu never walks it.
class StockIndex {
public:
    StockIndex() = default;
    explicit StockIndex(const QList<StockRow> &rows);

    StockRow find(qint64 itemId) const { return m_rows.value(itemId); }
    bool isEmpty() const { return m_rows.isEmpty(); }

private:
    QHash<qint64, StockRow> m_rows;
};

std::optional<UnitKeyMatch> resolveUnitKey(const OrderLineKey &key, const StockIndex &stock);
// None when the line's row (or, for a unit line, its unit) is no longer loaded.
std::optional<OrderLineInfo> resolveOrderLineKey(const OrderLineKey &key, const StockIndex &stock);

}  // namespace restro
