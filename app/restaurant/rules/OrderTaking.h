#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <optional>

#include "models/RestaurantModels.h"
#include "models/StockListModel.h"
#include "models/rules/Decimal.h"
#include "restaurant/rules/OrderLines.h"

// What the take-order view shows of the menu and of a guest's order: the menu filter and
// its groups, the kitchen status of sent lines, the tallies on the cards, the count and
// total, and which bottom action the guest gets.
namespace restro {

// --- The menu

// The food-category ids of a row, as trimmed texts; empty ones dropped.
QStringList menuItemLabels(const StockListDatum &row);
// The rows in the category ("all" for every one) whose name, variant, barcode, HSN or SKU
// holds the search, in any case; in list order.
QList<StockRow> filteredList(const QList<StockRow> &rows, const QString &category,
                             const QString &search);
// Rows of one product_id (else one product_name) together, each group where its first row
// stands.
QList<QList<StockRow>> groupMenuItems(const QList<StockRow> &rows);
// The units with allow_sale 1; a unit that says nothing counts as sellable.
QList<Unit> sellableUnits(const StockListDatum &row);
bool hasMultipleUnits(const StockListDatum &row);
// floor((W - 32) / 340), at least 1.
int menuGridColumns(qreal width);
// 70 + 40 a: a the sellable units of a multi-unit first row, else the rows of a group of
// two or more, else 0.
int menuCardEstimate(const QList<StockRow> &group);

// --- Kitchen status

// "In Kitchen", "Ready", "Served" or "Cancelled" for a code "1" to "5".
QString kitchenStatusLabel(const QString &code);
inline QString notSentLabel() {
    return QStringLiteral("Not Sent");
}
QString statusColorFor(const QString &label);
// Option text and the code it moves the lines to, in the order offered.
QList<QPair<QString, QString>> nextKitchenStatusOptions(const QString &label);
// "Paneer Tikka (Half) (Plate)": name, variant in brackets, then the unit of the line.
QString billItemDisplayName(const KitchenItem &line, const StockIndex &stock);

struct StatusCount {
    QList<qint64> ids;
    qint64 qty = 0;
};
// Label -> lines, in the order the labels first came.
using KitchenTally = QList<QPair<QString, StatusCount>>;
void addToTally(KitchenTally &tally, const QString &label, qint64 qty, std::optional<qint64> id);
// Everything but the cancelled lines.
qint64 inKitchenQty(const KitchenTally &tally);
// The sent lines of a dish (by stock id, any unit).
KitchenTally sentStatusForMenuItem(qint64 rowKey, const QList<KitchenItem> &lines);
// The sent lines of one unit of a row; empty for a row without a stock id.
KitchenTally sentStatusForUnit(std::optional<qint64> stockId, std::optional<qint64> unitId,
                               const QList<KitchenItem> &lines);
// A unit id of a sent line as it came (a number or a text of one).
std::optional<qint64> lineUnitId(const KitchenItem &line);

// Display name -> its badges, in the order the names first came: the sent lines, then the
// pending ones as "Not Sent".
using OrderStatus = QList<QPair<QString, KitchenTally>>;
OrderStatus orderStatusFor(const QList<KitchenItem> &lines, const GuestOrder &order,
                           const StockIndex &stock);

// --- Count, total and the bottom actions

struct OrderSummary {
    int count = 0;         // plates: a sent line's quantity rounded to whole ones
    Decimal total;         // guestOrderTotal
    Decimal billTotal;     // guestBillTotal: what the table bill will ask
    bool hasSent = false;  // a live sent line
};
OrderSummary orderSummary(const GuestOrder &order, const QList<KitchenItem> &lines,
                          const StockIndex &stock);

// A chip of the guest switch row: label, " · ", seats and "p", then the plates pending in
// brackets when there are any ("Guest - A · 2p (3)"); "Guest" and 1 seat when absent.
QString guestSwitchText(const TableGuest &guest, const GuestOrder &pending);

struct BottomActions {
    bool kitchenSlot = false;
    bool billingSlot = false;
    QString banner;  // empty for none
};
// pending, sending, sent, billed (requested here or sent to settlement); settlement tells
// which banner a billed guest gets.
BottomActions bottomActions(bool pending, bool sending, bool sent, bool billed,
                            bool sentToSettlement);

}  // namespace restro
