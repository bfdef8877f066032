#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "models/RestaurantModels.h"
#include "models/rules/Decimal.h"
#include "restaurant/rules/OrderLines.h"

// What a guest's order comes to, one rule for the floor, the order pane, the running orders
// and the kitchen order: each line's amount is its price times its quantity at paise (the
// bills' rule), fractional quantities as they stand, cancelled lines left out.
namespace restro {

// Every character but digits, "." and a leading "-" dropped, then read exactly; zero when
// absent or when what is left does not read.
Decimal lenientDecimal(const std::optional<QString> &text);
// A sent line's qty read so.
Decimal lineQuantity(const KitchenItem &line);
// A menu price as an order line carries it: at paise.
Decimal priceAtPaise(double price);
// A pending line of that many plates.
Decimal pendingLineAmount(const OrderLineInfo &info, int qty);
// A sent line: its rate times its quantity; a line without a readable rate is its own
// total_amount; one with neither is priced at the menu's current price of its dish.
Decimal sentLineAmount(const KitchenItem &line, const StockIndex &stock);
// The pending lines that resolve and the live sent lines.
Decimal guestOrderTotal(const GuestOrder &order, const QList<KitchenItem> &lines,
                        const StockIndex &stock);
// What the guest's table bill will come to: the same lines, each with its GST added at
// paise as the bill adds it (a sent line at its own percent, else its dish's; a pending
// line at its dish's).
Decimal guestBillTotal(const GuestOrder &order, const QList<KitchenItem> &lines,
                       const StockIndex &stock);

}  // namespace restro
