#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

#include "models/RestaurantModels.h"
#include "restaurant/rules/OrderLines.h"

// What the floor shows of its tables: merged groups and their names, the display status,
// guest labels, and the sent lines of a guest with their prices.
namespace restro {

// The table's id as decimal text; empty without an id.
QString uiId(const RestrotableDatum &table);
// table_name, else table_code, else "Table".
QString displayName(const RestrotableDatum &table);

// The tables of the list joined to table through merge_group_id, by id; the table alone
// when it is not merged, has no id or is not in the list.
QList<RestrotableDatum> groupMembers(const QList<RestrotableDatum> &tables,
                                     const RestrotableDatum &table);

// groupMembers for every table of one list, the groups found once: a floor of a hundred
// tables asks it for each of them on every change.
class FloorGroups {
public:
    explicit FloorGroups(const QList<RestrotableDatum> &tables);
    QList<RestrotableDatum> of(const RestrotableDatum &table) const;

private:
    QList<RestrotableDatum> m_tables;
    QHash<qint64, qint64> m_rootOf;             // table id -> its group
    QHash<qint64, QList<qsizetype>> m_members;  // group -> its tables, by id
};
QString mergedDisplayName(const QList<RestrotableDatum> &tables, const RestrotableDatum &table);
qint64 mergedCapacity(const QList<RestrotableDatum> &group);
// Seats of the guests; a guest without a count takes one.
qint64 seatsUsed(const RestrotableDatum &table);
qint64 mergedSeatsUsed(const QList<RestrotableDatum> &group);

struct GuestRef {
    QString tableId;
    TableGuest guest;
};
QList<GuestRef> mergedGuestRefs(const QList<RestrotableDatum> &group);

// "available", "occupied", "split", "reserved", "cleaning" or "out_of_service".
QString uiStatus(const RestrotableDatum &table);
QString statusLabel(const QString &status);
QString statusColor(const QString &status);

// "Z" -> "AA", "AZ" -> "BA", always upper case.
QString nextAlphaLabel(const QString &letters);
// The label proposed for the table's next guest; never one a guest of the table has.
QString nextGuestLabel(const RestrotableDatum &table);

// A kitchen status, however the server words it, as "1" to "5".
QString kitchenStatusCode(const std::optional<QString> &raw);
// qty read as a number, rounded half away from zero.
qint64 roundedQty(const KitchenItem &line);
// Not cancelled and of a quantity above zero: a part of a plate is billed too.
bool isLive(const KitchenItem &line);

// The lines sent for the guest: the kitchen view's when it holds any for the guest, else
// the table list's bill.
QList<KitchenItem> resolveBillItems(const QList<KitchenDisplayDatum> &kitchen,
                                    const QList<RestrotableDatum> &tables,
                                    const std::optional<QString> &tableId,
                                    std::optional<qint64> guestId);
// A sent line at the price it was sent with: rate, else total_amount / qty, else
// total_amount; the menu's current price only when the line carries none of them.
double billItemPrice(const KitchenItem &line, const StockIndex &stock);

// Columns of the floor grid for an available width.
int gridColumns(qreal width);
// The estimated height a card adds to its column.
int cardEstimate(int guestRefs);
// The column of each card, in order: each to the lowest column, the leftmost on ties.
QList<int> placeCards(const QList<int> &estimates, int columns);

}  // namespace restro
