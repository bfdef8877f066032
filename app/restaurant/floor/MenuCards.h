#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include "models/RestaurantModels.h"
#include "models/StockListModel.h"
#include "restaurant/rules/OrderLines.h"

class QLabel;
class QWidget;
class RestroTableState;

// The cards of the take-order menu (a dish, a dish with variants, a dish sold by units)
// with their steppers, and the order status section with its badges.
namespace menucards {

QString primaryColor();
// A dish picture below the server's uploads, square with rounded corners; the app's own
// picture while it loads or when it cannot.
QLabel *dishPicture(const QString &thumbnail, int size, QWidget *parent);
// What every card of one build reads, gathered once per build rather than once per card:
// the guest's pending lines, its sent lines by dish, and how many guests share the table.
struct CardContext {
    RestroTableState *state = nullptr;
    restro::GuestOrder order;
    QHash<qint64, QList<KitchenItem>> sentByStock;
    qsizetype tableGuests = 0;

    static CardContext of(RestroTableState &state);
    int pending(const restro::OrderLineKey &key) const { return order.value(key, 0); }
    QList<KitchenItem> sent(std::optional<qint64> stockId) const {
        return stockId ? sentByStock.value(*stockId) : QList<KitchenItem>();
    }
};

// The card of one menu group.
QWidget *menuRowFor(const CardContext &context, const QList<StockRow> &group, QWidget *parent);
// The section, or null when the guest has nothing sent or pending.
QWidget *orderStatusSection(RestroTableState &state, QWidget *parent);
// One badge; actionable when it has ids and next statuses.
QWidget *statusBadge(RestroTableState &state, const QString &label, qint64 qty,
                     const QList<qint64> &itemIds, QWidget *parent);

}  // namespace menucards
