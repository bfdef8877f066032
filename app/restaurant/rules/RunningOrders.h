#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <optional>

#include "models/RestaurantModels.h"
#include "models/rules/Decimal.h"
#include "restaurant/rules/OrderLines.h"

// The running orders: every open guest bill of the kitchen view, searched by table, guest
// or line, with the amounts of its lines and its total.
namespace restro {

struct RunningRef {
    KitchenDisplayTable table;  // without its guest
    KitchenGuest guest;         // with its bill
};

using LineName = std::function<QString(const KitchenItem &)>;

// Each table entry of each session whose guest has a bill, in the order held; a bill
// without lines still counts.
QList<RunningRef> kitchenRunningRefs(const QList<KitchenDisplayDatum> &sessions);
// The refs whose table name (else code), guest label or any line's name holds the search,
// in any case; all of them for a blank search.
QList<RunningRef> filteredRunningRefs(const QList<RunningRef> &refs, const QString &search,
                                      const LineName &lineName);
// table_name, else table_code, else "Table".
QString runningTableName(const KitchenDisplayTable &table);
// A line's amount as the floor and the order pane count it (sentLineAmount): rate x qty at
// paise, else its total_amount read leniently; a refund line stays negative.
Decimal runningLineAmount(const KitchenItem &line, const StockIndex &stock);
// The lines a guest is billed for, as the floor and the order pane count them: no
// cancelled line, none of no quantity.
QList<KitchenItem> runningLines(const KitchenBill &bill);
// The sum of runningLines' amounts.
Decimal runningBillTotal(const KitchenBill &bill, const StockIndex &stock);
// "₹" and the amount rounded half away from zero to whole rupees.
QString wholeRupeeText(const Decimal &amount);

}  // namespace restro
