#pragma once

#include <QList>
#include <QMap>
#include <QString>

#include "models/rules/Json.h"
#include "restaurant/rules/OrderLines.h"

// A guest's pending lines as the kitchen order the server takes, as the lines the "sent"
// sheet lists, and as the lines the kitchen ticket prints.
namespace restro {

// The client_item_id of each pending line of one guest, kept from the first send of the
// lines until the kitchen took them: a send repeated after a lost reply carries the same
// ids, so the server can tell it from a new order. A line whose quantity changed is a new
// line and gets a new id.
class KotLineIds {
public:
    QString idFor(const OrderLineKey &key, int qty);

private:
    struct Held {
        int qty = 0;
        QString id;
    };
    QMap<OrderLineKey, Held> m_ids;
};

// One record per line, in order: client_item_id (from ids when given, else a new version 4
// UUID each call), stock_id, unit_id, unit_short_name, unit_name, status "2", rate,
// total_amount, product_name, variant_name (only when not empty), qty, iskot_allow.
QList<rules::Json> kotItems(const GuestOrder &order, const StockIndex &stock,
                            KotLineIds *ids = nullptr);

struct SentLine {
    QString image;  // the row's thumbnail, empty when none
    QString name;   // the line's label, empty when it no longer resolves
    int qty = 0;
};
QList<SentLine> sentLines(const GuestOrder &order, const StockIndex &stock);

// The lines with a stock id whose row is printed for the kitchen (iskot_allow 1).
GuestOrder kotPrintableOrder(const GuestOrder &order, const StockIndex &stock);

}  // namespace restro
