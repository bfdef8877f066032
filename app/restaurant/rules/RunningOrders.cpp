/*
 * Flattens the kitchen view's sessions into one ref per open guest bill, then searches, totals and
 * words those refs. A bill's total goes through runningLines and runningLineAmount, so the lines
 * listed and the sum under them follow the same rules. Nothing is held between calls, and the
 * results are copies the caller may keep.
 */
#include "restaurant/rules/RunningOrders.h"

#include "restaurant/rules/FloorRules.h"
#include "restaurant/rules/GuestAmounts.h"

namespace restro {

QList<RunningRef> kitchenRunningRefs(const QList<KitchenDisplayDatum> &sessions) {
    QList<RunningRef> refs;
    for (const KitchenDisplayDatum &session : sessions) {
        for (const KitchenDisplayTable &entry : session.tables) {
            if (!entry.guest || !entry.guest->bill) {
                continue;
            }
            RunningRef ref;
            ref.table = entry;
            // The guest is cut from the table copy because the ref holds it beside the table.
            ref.table.guest.reset();
            ref.guest = *entry.guest;
            refs << ref;
        }
    }
    return refs;
}

QString runningTableName(const KitchenDisplayTable &table) {
    if (table.table_name) {
        return *table.table_name;
    }
    if (table.table_code) {
        return *table.table_code;
    }
    return QStringLiteral("Table");
}

QList<RunningRef> filteredRunningRefs(const QList<RunningRef> &refs, const QString &search,
                                      const LineName &lineName) {
    const QString q = search.trimmed().toLower();
    if (q.isEmpty()) {
        return refs;
    }
    QList<RunningRef> kept;
    for (const RunningRef &ref : refs) {
        // The code is searched only when the name is absent. The "Table" text of runningTableName
        // is not searched, so "table" does not find a nameless entry through it.
        const QString table =
            ref.table.table_name.value_or(ref.table.table_code.value_or(QString()));
        bool hit = table.toLower().contains(q) ||
                   ref.guest.guest_label.value_or(QString()).toLower().contains(q);
        // Line names are asked for only when table and guest miss. An empty lineName skips this
        // step, and cancelled lines are searched too.
        if (!hit && ref.guest.bill && lineName) {
            for (const KitchenItem &line : ref.guest.bill->items) {
                if (lineName(line).toLower().contains(q)) {
                    hit = true;
                    break;
                }
            }
        }
        if (hit) {
            kept << ref;
        }
    }
    return kept;
}

Decimal runningLineAmount(const KitchenItem &line, const StockIndex &stock) {
    return sentLineAmount(line, stock);
}

QList<KitchenItem> runningLines(const KitchenBill &bill) {
    QList<KitchenItem> lines;
    for (const KitchenItem &line : bill.items) {
        if (isLive(line)) {
            lines << line;
        }
    }
    return lines;
}

Decimal runningBillTotal(const KitchenBill &bill, const StockIndex &stock) {
    Decimal total;
    for (const KitchenItem &line : runningLines(bill)) {
        total += runningLineAmount(line, stock);
    }
    return total;
}

QString wholeRupeeText(const Decimal &amount) {
    return QStringLiteral("₹") + amount.rounded(0).toString();
}

}  // namespace restro
