#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

#include "models/RestaurantModels.h"

// The kitchen display's cards: each guest bill of the open sessions, divided by kitchen
// lane and by the ticket its lines were sent with, and what moving a card on sends.
namespace restro {

enum class KotStatus { pending, preparing, ready, served };

// "pending", "preparing", "ready" or "served".
QString kotStatusName(KotStatus status);
// Words and codes alike ("ready" and "3"), through kitchenStatusCode; anything unknown is
// pending. Cancelled lines never get this far.
KotStatus statusFromCode(const std::optional<QString> &raw);
// The code a card's lines move to: "2", "3", then "4".
QString nextStatusCode(KotStatus status);
// "#FF8D28", "#8B5CF6", "#16A34A"; grey for served.
QString laneColor(KotStatus status);

// One guest bill on the display, with the lines that reach the kitchen.
struct KitchenOrder {
    QString key;                // session_table_guest_bill, each part empty when absent
    KitchenDisplayTable table;  // without its guest
    KitchenGuest guest;         // without its bill
    QList<KitchenItem> items;

    // The first line's creation time; none sorts after every order that has one.
    std::optional<QDateTime> placedAt() const;
};

// One card: the lines of one lane of an order that share a ticket.
struct KitchenOrderGroup {
    KitchenOrder order;
    KotStatus status = KotStatus::pending;
    QList<KitchenItem> items;
    std::optional<qint64> batchId;
    std::optional<QString> batchDescription;
};

// One printed line of a card.
struct KotItem {
    QString name;
    QString quantity;  // "2", "1.5", "0"
    QString unit;
};

// iskot_allow is exactly 1.
bool isKotAllowed(const KitchenItem &line);
// Orders by their first line's time, oldest first; cancelled lines and lines that do not
// go to the kitchen left out, and bills left with no line give no order.
QList<KitchenOrder> buildOrders(const QList<KitchenDisplayDatum> &sessions);
// filter: "active" (pending, preparing and ready lanes of each order, in that order) or
// one lane's name. Within a lane, one group per ticket in the order of first lines.
QList<KitchenOrderGroup> filteredOrders(const QList<KitchenOrder> &orders, const QString &filter);
// order key | lane | batch id ("null") | batch description
QString laneKey(const KitchenOrderGroup &group);
// The server ids of the group's lines, in order; local (negative) and missing ids left out.
QStringList laneItemIds(const KitchenOrderGroup &group);
KotItem toKotItem(const KitchenItem &line);
// A quantity text as a number without needless zeros: "2.000" -> "2", "abc" -> "0".
QString kotQuantityText(const std::optional<QString> &qty);
// Columns of the grid for a logical window width; 1 on a narrow window.
int kitchenColumnCount(qreal width, bool narrow);
// The column of each card, in order: each to the column with the fewest estimated lines
// (lines + 4), the leftmost on ties.
QList<int> placeKitchenCards(const QList<KitchenOrderGroup> &groups, int columns);

}  // namespace restro
