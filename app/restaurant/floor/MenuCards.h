#pragma once

#include <QList>
#include <QString>

#include "models/StockListModel.h"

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
// The card of one menu group.
QWidget *menuRowFor(RestroTableState &state, const QList<StockRow> &group, QWidget *parent);
// The section, or null when the guest has nothing sent or pending.
QWidget *orderStatusSection(RestroTableState &state, QWidget *parent);
// One badge; actionable when it has ids and next statuses.
QWidget *statusBadge(RestroTableState &state, const QString &label, qint64 qty,
                     const QList<qint64> &itemIds, QWidget *parent);

}  // namespace menucards
