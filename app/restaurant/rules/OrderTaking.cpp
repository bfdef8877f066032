/*
 * Serves the order-taking screen: it filters and groups the menu, sums up what a guest has ordered
 * and picks the actions to show. Sent lines pass through kitchenStatusCode and kitchenStatusLabel
 * into tallies kept by label, and those labels are what the colours, next steps and kitchen sums
 * compare against, so their texts must stay the same throughout. Pending lines come from the
 * GuestOrder and join the sent ones in orderStatusFor and orderSummary. The functions keep no
 * state and work on what they are given.
 */
#include "restaurant/rules/OrderTaking.h"

#include <cmath>

#include "models/rules/Converters.h"
#include "restaurant/rules/FloorRules.h"
#include "restaurant/rules/GuestAmounts.h"

namespace restro {

namespace {

QString lowerText(const std::optional<QString> &text) {
    return text.value_or(QString()).toLower();
}

QString lowerText(const rules::Json &value) {
    if (value.is_null()) {
        return {};
    }
    return rules::textForm(value).toLower();
}

// The lines that count, each of at least one whole plate, by their status label.
template <class Counts>
KitchenTally tallyOf(const QList<KitchenItem> &lines, Counts counts) {
    KitchenTally tally;
    for (const KitchenItem &line : lines) {
        const qint64 k = roundedQty(line);
        if (counts(line) && k > 0) {
            addToTally(tally, kitchenStatusLabel(kitchenStatusCode(line.kitchen_status)), k,
                       line.id);
        }
    }
    return tally;
}

}  // namespace

// The ids are given as text because filteredList compares them with its category, which is text
// too. A label without an id is passed over.
QStringList menuItemLabels(const StockListDatum &row) {
    QStringList ids;
    for (const StockLabel &label : row.label) {
        const QString id = label.id ? QString::number(*label.id) : QString();
        if (!id.trimmed().isEmpty()) {
            ids << id.trimmed();
        }
    }
    return ids;
}

QList<StockRow> filteredList(const QList<StockRow> &rows, const QString &category,
                             const QString &search) {
    const QString q = search.trimmed().toLower();
    const bool all = category == QLatin1String("all");
    QList<StockRow> kept;
    for (const StockRow &row : rows) {
        if (!row) {
            continue;
        }
        // Category and search must both let a row through; "all" lifts the first test and a blank
        // search the second.
        if (!all && !menuItemLabels(*row).contains(category)) {
            continue;
        }
        // One field containing the search text is enough. Both sides are in lower case, so "DOSA"
        // finds "Masala Dosa".
        if (!q.isEmpty() && !lowerText(row->product_name).contains(q) &&
            !lowerText(row->variant_name).contains(q) && !lowerText(row->barcode).contains(q) &&
            !lowerText(row->hsn).contains(q) && !lowerText(row->sku).contains(q)) {
            continue;
        }
        kept << row;
    }
    return kept;
}

QList<QList<StockRow>> groupMenuItems(const QList<StockRow> &rows) {
    QList<QList<StockRow>> groups;
    QHash<QString, qsizetype> at;
    for (const StockRow &row : rows) {
        if (!row) {
            continue;
        }
        // Variants of a product share its id and so fall into one group; the name stands in only
        // when there is no id. Groups keep the order of their first rows, and the hash holds
        // positions because appending can move the groups in memory.
        const QString key = (row->productId ? QString::number(*row->productId)
                                            : row->product_name.value_or(QString()))
                                .trimmed();
        const auto found = at.constFind(key);
        if (found == at.constEnd()) {
            at.insert(key, groups.size());
            groups.append(QList<StockRow>{row});
        } else {
            groups[*found].append(row);
        }
    }
    return groups;
}

QList<Unit> sellableUnits(const StockListDatum &row) {
    QList<Unit> units;
    for (const Unit &unit : row.units) {
        // A unit that does not say counts as sellable.
        if (unit.allow_sale.value_or(1) == 1) {
            units << unit;
        }
    }
    return units;
}

// Only sellable units count: of three units with one not for sale, two remain and the answer is
// still true.
bool hasMultipleUnits(const StockListDatum &row) {
    return sellableUnits(row).size() >= 2;
}

int menuGridColumns(qreal width) {
    // Width 1100 gives 1068 / 340 = 3.1, hence 3 columns. Below 712 there is one, however narrow
    // the window.
    return std::max(1, int(std::floor((width - 32) / 340)));
}

int menuCardEstimate(const QList<StockRow> &group) {
    qsizetype a = 0;
    // The first row's sellable units take precedence over the number of rows. Three such units
    // give 70 + 120 = 190, two rows with a single unit each give 150, and a lone plain row gives
    // 70.
    if (!group.isEmpty() && group.first() && hasMultipleUnits(*group.first())) {
        a = sellableUnits(*group.first()).size();
    } else if (group.size() >= 2) {
        a = group.size();
    }
    return int(70 + 40 * a);
}

QString kitchenStatusLabel(const QString &code) {
    if (code == QLatin1String("3")) {
        return QStringLiteral("Ready");
    }
    if (code == QLatin1String("4")) {
        return QStringLiteral("Served");
    }
    if (code == QLatin1String("5")) {
        return QStringLiteral("Cancelled");
    }
    // Code "2" and any code not named above count as in the kitchen, so an unknown status still
    // shows as under way.
    return QStringLiteral("In Kitchen");
}

// Takes the label, not the code. The colours are not those of laneColor: "#16A34A" means served
// here but ready there.
QString statusColorFor(const QString &label) {
    if (label == QLatin1String("Ready")) {
        return QStringLiteral("#8B5CF6");
    }
    if (label == QLatin1String("Served")) {
        return QStringLiteral("#16A34A");
    }
    if (label == QLatin1String("Cancelled")) {
        return QStringLiteral("#EC3B10");
    }
    if (label == notSentLabel()) {
        return QStringLiteral("#3D5CFF");
    }
    return QStringLiteral("#FF8D28");
}

// Each pair is the text of the choice and the code it sends. Cancelling is offered only while the
// item is in the kitchen; served, cancelled and unsent items have no next step.
QList<QPair<QString, QString>> nextKitchenStatusOptions(const QString &label) {
    if (label == QLatin1String("In Kitchen")) {
        return {{QStringLiteral("Mark Ready"), QStringLiteral("3")},
                {QStringLiteral("Cancel Item"), QStringLiteral("5")}};
    }
    if (label == QLatin1String("Ready")) {
        return {{QStringLiteral("Mark Served"), QStringLiteral("4")}};
    }
    return {};
}

std::optional<qint64> lineUnitId(const KitchenItem &line) {
    return rules::lenientWhole(line.unit_id);
}

QString billItemDisplayName(const KitchenItem &line, const StockIndex &stock) {
    const QString variant = line.variant_name.value_or(QString()).trimmed();
    QString base = line.product_name.value_or(QString());
    if (!variant.isEmpty()) {
        base += QStringLiteral(" (") + variant + QLatin1Char(')');
    }
    if (!line.stock_id) {
        return base;
    }
    const StockRow row = stock.find(*line.stock_id);
    if (!row) {
        return base;
    }
    const Unit *unit = nullptr;
    // A line that names no unit shows the row's default one. One whose unit id does not read, or
    // is not among the row's units, shows none, since the default could be the wrong unit.
    if (line.unit_id.is_null()) {
        unit = defaultUnitFor(*row);
    } else if (const std::optional<qint64> id = lineUnitId(line)) {
        unit = unitWithId(*row, *id);
    }
    return unit ? base + QStringLiteral(" (") + unitLabel(*unit) + QLatin1Char(')') : base;
}

void addToTally(KitchenTally &tally, const QString &label, qint64 qty, std::optional<qint64> id) {
    // A list searched from the front keeps the labels in the order they first came up. A line
    // without an id still adds its quantity, so there can be fewer ids than lines.
    for (auto &[name, count] : tally) {
        if (name == label) {
            if (id) {
                count.ids << *id;
            }
            count.qty += qty;
            return;
        }
    }
    StatusCount count;
    if (id) {
        count.ids << *id;
    }
    count.qty = qty;
    tally.append({label, count});
}

qint64 inKitchenQty(const KitchenTally &tally) {
    qint64 sum = 0;
    for (const auto &[label, count] : tally) {
        // Served plates count too, despite the name: 2 in the kitchen, 1 served and 1 cancelled
        // give 3.
        if (label != QLatin1String("Cancelled")) {
            sum += count.qty;
        }
    }
    return sum;
}

KitchenTally sentStatusForMenuItem(qint64 rowKey, const QList<KitchenItem> &lines) {
    // 0 is what itemIdOf gives a row with neither id, so it identifies no item and must match no
    // line.
    if (rowKey == 0) {
        return {};
    }
    return tallyOf(lines, [rowKey](const KitchenItem &line) { return line.stock_id == rowKey; });
}

KitchenTally sentStatusForUnit(std::optional<qint64> stockId, std::optional<qint64> unitId,
                               const QList<KitchenItem> &lines) {
    if (!stockId) {
        return {};
    }
    return tallyOf(lines, [stockId, unitId](const KitchenItem &line) {
        // Both sides are optional and two empty ones are equal: asked without a unit, this counts
        // the lines whose unit id is missing or does not read.
        return line.stock_id == stockId && lineUnitId(line) == unitId;
    });
}

OrderStatus orderStatusFor(const QList<KitchenItem> &lines, const GuestOrder &order,
                           const StockIndex &stock) {
    OrderStatus status;
    QHash<QString, qsizetype> at;
    auto add = [&](const QString &name, const QString &label, qint64 qty,
                   std::optional<qint64> id) {
        auto found = at.constFind(name);
        if (found == at.constEnd()) {
            // The index is the size before the append, so the entry must be added right after it.
            found = at.insert(name, status.size());
            status.append({name, KitchenTally{}});
        }
        addToTally(status[*found].second, label, qty, id);
    };
    for (const KitchenItem &line : lines) {
        // Entries are joined by name alone, so sent and pending lines share one only when
        // billItemDisplayName and the resolved label give the same text.
        const QString name = billItemDisplayName(line, stock);
        const qint64 k = roundedQty(line);
        if (k >= 1 && !name.isEmpty()) {
            add(name, kitchenStatusLabel(kitchenStatusCode(line.kitchen_status)), k, line.id);
        }
    }
    for (auto it = order.cbegin(); it != order.cend(); ++it) {
        if (it.value() < 1) {
            continue;
        }
        if (const std::optional<OrderLineInfo> info = resolveOrderLineKey(it.key(), stock)) {
            // A pending line has no server id yet, so only its quantity goes into the tally. One
            // that no longer resolves has no label and is left out.
            add(info->label, notSentLabel(), it.value(), std::nullopt);
        }
    }
    return status;
}

OrderSummary orderSummary(const GuestOrder &order, const QList<KitchenItem> &lines,
                          const StockIndex &stock) {
    OrderSummary summary;
    for (auto it = order.cbegin(); it != order.cend(); ++it) {
        summary.count += it.value();
    }
    for (const KitchenItem &line : lines) {
        if (isLive(line)) {
            summary.count += int(roundedQty(line));
            // Set by the line and not by its quantity, so a live line that rounds to 0 plates
            // still counts as sent.
            summary.hasSent = true;
        }
    }
    summary.total = guestOrderTotal(order, lines, stock);
    summary.billTotal = guestBillTotal(order, lines, stock);
    return summary;
}

QString guestSwitchText(const TableGuest &guest, const GuestOrder &pending) {
    QString text = guest.guest_label.value_or(QStringLiteral("Guest")) + QStringLiteral(" · ") +
                   QString::number(guest.seats.value_or(1)) + QLatin1Char('p');
    int plates = 0;
    // Plates are summed, not lines: pending quantities 2 and 1 for a guest without label or seats
    // give "Guest · 1p (3)". With nothing pending the brackets are left out.
    for (const int qty : pending) {
        plates += qty;
    }
    if (plates >= 1) {
        text += QStringLiteral(" (") + QString::number(plates) + QLatin1Char(')');
    }
    return text;
}

BottomActions bottomActions(bool pending, bool sending, bool sent, bool billed,
                            bool sentToSettlement) {
    BottomActions actions;
    // Unsent lines, or a send under way, take precedence over billing, so the two slots are never
    // shown together and billing waits until the kitchen has everything.
    if (pending || sending) {
        actions.kitchenSlot = true;
    } else if (sent && !billed) {
        actions.billingSlot = true;
    }
    // Tested apart from the slots: a billed guest whose send is under way with nothing pending
    // gets both the kitchen slot and the banner. New pending lines hide the banner.
    if (billed && !pending) {
        actions.banner = sentToSettlement ? QStringLiteral("Already sent to settlement")
                                          : QStringLiteral("Bill sent to counter");
    }
    return actions;
}

}  // namespace restro
