/*
 * Turns the open sessions into kitchen cards in two passes: buildOrders flattens sessions, tables
 * and guests into one order per bill, then filteredOrders divides each order by lane and, within a
 * lane, by ticket. The other functions work on one card or line from there: its key, the ids and
 * next code to send, its printed text and its column. No state is kept between calls, and cards
 * hold copies of the session data. Cancelled and non-kitchen lines are dropped in the first pass
 * only, so the second relies on its input coming from there.
 */
#include "restaurant/rules/KitchenLanes.h"

#include <QHash>

#include <algorithm>
#include <cmath>

#include "models/rules/Decimal.h"
#include "restaurant/rules/FloorRules.h"

namespace restro {

namespace {

QString idPart(const std::optional<qint64> &id) {
    return id ? QString::number(*id) : QString();
}

// Two lines share a ticket only when both the batch id and the trimmed description agree, so batch
// 7 with " Rush " and batch 7 with "Rush" both give "7|Rush". The word "null" keeps a missing id
// apart from any number.
QString batchText(const KitchenItem &line) {
    return (line.kot_batch_id ? QString::number(*line.kot_batch_id) : QStringLiteral("null")) +
           QLatin1Char('|') + line.kot_batch_description.value_or(QString()).trimmed();
}

void addStatusGroups(QList<KitchenOrderGroup> &groups, const KitchenOrder &order, KotStatus status,
                     const QList<KitchenItem> &lines) {
    if (lines.isEmpty()) {
        return;
    }
    // QHash iterates in no fixed order, so the list remembers in which order the tickets were
    // first met.
    QList<QString> batchOrder;
    QHash<QString, QList<KitchenItem>> batches;
    for (const KitchenItem &line : lines) {
        const QString batch = batchText(line);
        auto it = batches.find(batch);
        if (it == batches.end()) {
            batchOrder << batch;
            it = batches.insert(batch, {});
        }
        it->append(line);
    }
    for (const QString &batch : batchOrder) {
        KitchenOrderGroup group;
        group.order = order;
        group.status = status;
        group.items = batches.value(batch);
        // A batch is inserted just before its first line is appended, so first() has a line to
        // read. The description is that line's own text, untrimmed, although the grouping compared
        // trimmed texts.
        group.batchId = group.items.first().kot_batch_id;
        group.batchDescription = group.items.first().kot_batch_description;
        groups << group;
    }
}

}  // namespace

QString kotStatusName(KotStatus status) {
    switch (status) {
        case KotStatus::pending:
            return QStringLiteral("pending");
        case KotStatus::preparing:
            return QStringLiteral("preparing");
        case KotStatus::ready:
            return QStringLiteral("ready");
        // Served leaves the switch for the final return, which also gives a value outside the enum
        // an answer.
        case KotStatus::served:
            break;
    }
    return QStringLiteral("served");
}

// A cancelled line's "5" would come out as pending here, so callers must drop such lines
// beforehand, as buildOrders does.
KotStatus statusFromCode(const std::optional<QString> &raw) {
    const QString code = kitchenStatusCode(raw);
    if (code == QLatin1String("2")) {
        return KotStatus::preparing;
    }
    if (code == QLatin1String("3")) {
        return KotStatus::ready;
    }
    if (code == QLatin1String("4")) {
        return KotStatus::served;
    }
    return KotStatus::pending;
}

// Ready and served both give "4", so moving a served card on leaves its lines where they are.
QString nextStatusCode(KotStatus status) {
    switch (status) {
        case KotStatus::pending:
            return QStringLiteral("2");
        case KotStatus::preparing:
            return QStringLiteral("3");
        case KotStatus::ready:
        case KotStatus::served:
            break;
    }
    return QStringLiteral("4");
}

QString laneColor(KotStatus status) {
    switch (status) {
        case KotStatus::pending:
            return QStringLiteral("#FF8D28");
        case KotStatus::preparing:
            return QStringLiteral("#8B5CF6");
        case KotStatus::ready:
            return QStringLiteral("#16A34A");
        case KotStatus::served:
            break;
    }
    return QStringLiteral("#858597");
}

std::optional<QDateTime> KitchenOrder::placedAt() const {
    // The first line as it arrived, not the earliest of them. An invalid time counts as none,
    // which keeps it out of the comparison in buildOrders.
    if (items.isEmpty() || !items.first().createdAt || !items.first().createdAt->isValid()) {
        return std::nullopt;
    }
    return items.first().createdAt->toQDateTime();
}

bool isKotAllowed(const KitchenItem &line) {
    return line.iskot_allow == 1;
}

QList<KitchenOrder> buildOrders(const QList<KitchenDisplayDatum> &sessions) {
    QList<KitchenOrder> orders;
    QHash<QString, qsizetype> byKey;
    for (const KitchenDisplayDatum &session : sessions) {
        for (const KitchenDisplayTable &entry : session.tables) {
            if (!entry.guest || !entry.guest->bill) {
                continue;
            }
            const KitchenGuest &guest = *entry.guest;
            // An absent id still leaves its separator, so the parts keep their places: session 3,
            // no table id, guest 8 and bill 12 give "3__8_12".
            const QString key = idPart(session.id) + QLatin1Char('_') + idPart(entry.id) +
                                QLatin1Char('_') + idPart(guest.id) + QLatin1Char('_') +
                                idPart(guest.bill->id);
            for (const KitchenItem &line : guest.bill->items) {
                // Words as well as codes: a line written "cancelled" must not come back
                // as pending.
                if (kitchenStatusCode(line.kitchen_status) == QLatin1String("5") ||
                    !isKotAllowed(line)) {
                    continue;
                }
                // The order is made at the first line that passes, which is why a bill without
                // kitchen lines leaves nothing behind. Entries with the same key add their lines
                // to the same order.
                auto at = byKey.constFind(key);
                if (at == byKey.constEnd()) {
                    KitchenOrder order;
                    order.key = key;
                    order.table = entry;
                    // Only the copies are stripped. The guest reference still points into the
                    // session's own entry, whose bill lines this loop is walking.
                    order.table.guest.reset();
                    order.guest = guest;
                    order.guest.bill.reset();
                    // The size before the append is the index the new order gets. The hash keeps
                    // indices because appending can move the orders in memory.
                    at = byKey.insert(key, orders.size());
                    orders << order;
                }
                orders[*at].items << line;
            }
        }
    }
    // Must follow the loop, since sorting makes the indices in byKey stale. The sort is stable, so
    // orders with equal times, or with none, keep the order of the sessions.
    std::stable_sort(orders.begin(), orders.end(),
                     [](const KitchenOrder &a, const KitchenOrder &b) {
                         const std::optional<QDateTime> ta = a.placedAt();
                         const std::optional<QDateTime> tb = b.placedAt();
                         // With one time missing, the order that has a time goes first; with both
                         // missing neither precedes the other, as a strict ordering requires.
                         if (!ta || !tb) {
                             return ta.has_value() && !tb.has_value();
                         }
                         return *ta < *tb;
                     });
    return orders;
}

QList<KitchenOrderGroup> filteredOrders(const QList<KitchenOrder> &orders, const QString &filter) {
    QList<KitchenOrderGroup> groups;
    const bool active = filter == QLatin1String("active");
    for (const KitchenOrder &order : orders) {
        // Indexed by the enum's value: pending, preparing and ready must stay 0, 1 and 2, and
        // served must be skipped before the index is taken or it would write past the end.
        QList<KitchenItem> lanes[3];
        for (const KitchenItem &line : order.items) {
            const KotStatus status = statusFromCode(line.kitchen_status);
            if (status == KotStatus::served) {
                continue;
            }
            // A filter that names no lane matches nothing and gives an empty list; so does
            // "served", whose lines are already skipped above.
            if (active || kotStatusName(status) == filter) {
                lanes[int(status)] << line;
            }
        }
        for (const KotStatus status :
             {KotStatus::pending, KotStatus::preparing, KotStatus::ready}) {
            addStatusGroups(groups, order, status, lanes[int(status)]);
        }
    }
    return groups;
}

// The lane is part of the key, so a ticket with lines in two lanes has two keys, and a card that
// moves on gets a new one.
QString laneKey(const KitchenOrderGroup &group) {
    return group.order.key + QLatin1Char('|') + kotStatusName(group.status) + QLatin1Char('|') +
           (group.batchId ? QString::number(*group.batchId) : QStringLiteral("null")) +
           QLatin1Char('|') + group.batchDescription.value_or(QString());
}

QStringList laneItemIds(const KitchenOrderGroup &group) {
    QStringList ids;
    for (const KitchenItem &line : group.items) {
        if (line.id && *line.id > 0) {
            ids << QString::number(*line.id);
        }
    }
    return ids;
}

QString kotQuantityText(const std::optional<QString> &qty) {
    const std::optional<Decimal> value =
        qty ? Decimal::parse(QStringView(*qty).trimmed()) : std::nullopt;
    if (!value || value->isApproximate()) {
        return QStringLiteral("0");
    }
    QString text = value->toString();
    // Zeros are cut only behind a decimal point, or "20" would become "2". "2.500" ends as "2.5",
    // and "2.000" first as "2." and then as "2".
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0'))) {
            text.chop(1);
        }
        if (text.endsWith(QLatin1Char('.'))) {
            text.chop(1);
        }
    }
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}

// A product "Dosa" with the variant "Ghee" and the quantity "2.000" prints as "Dosa (Ghee)" and
// "2". An empty variant adds no brackets.
KotItem toKotItem(const KitchenItem &line) {
    KotItem item;
    item.name = line.product_name.value_or(QString());
    const QString variant = line.variant_name.value_or(QString());
    if (!variant.isEmpty()) {
        item.name += QStringLiteral(" (") + variant + QLatin1Char(')');
    }
    item.quantity = kotQuantityText(line.qty);
    item.unit = line.unit_code.value_or(QString()).trimmed();
    return item;
}

int kitchenColumnCount(qreal width, bool narrow) {
    if (narrow) {
        return 1;
    }
    // So n columns need a width of 288n + 16: 1200 gives 1184 / 288 = 4.1, hence 4. The clamp
    // keeps one column on a width too small for any, and stops at 8 from 2320 on.
    const int columns = int(std::floor((width - 24 + 8) / 288));
    return std::clamp(columns, 1, 8);
}

QList<int> placeKitchenCards(const QList<KitchenOrderGroup> &groups, int columns) {
    // At least one column, even for a count of 0 or less, so that min_element has an element to
    // return. It returns the first of equal ones, hence the leftmost. Cards of 6, 1 and 2 lines in
    // two columns go to 0, 1 and 1: the heights run 10 and 0, 10 and 5, then 10 and 11.
    QList<int> heights(std::max(columns, 1), 0);
    QList<int> placed;
    placed.reserve(groups.size());
    for (const KitchenOrderGroup &group : groups) {
        const auto lowest = std::min_element(heights.begin(), heights.end());
        placed << int(lowest - heights.begin());
        *lowest += int(group.items.size()) + 4;
    }
    return placed;
}

}  // namespace restro
