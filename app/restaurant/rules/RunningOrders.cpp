#include "restaurant/rules/RunningOrders.h"

#include "restaurant/rules/FloorRules.h"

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
        const QString table =
            ref.table.table_name.value_or(ref.table.table_code.value_or(QString()));
        bool hit = table.toLower().contains(q) ||
                   ref.guest.guest_label.value_or(QString()).toLower().contains(q);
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

Decimal runningLineAmount(const KitchenItem &line) {
    if (!line.total_amount) {
        return {};
    }
    QString kept;
    const QString text = line.total_amount->trimmed();
    kept.reserve(text.size());
    for (const QChar c : text) {
        if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.') ||
            (c == QLatin1Char('-') && kept.isEmpty())) {
            kept.append(c);
        }
    }
    const std::optional<Decimal> amount = Decimal::parse(kept);
    return amount && !amount->isApproximate() ? *amount : Decimal();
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

Decimal runningBillTotal(const KitchenBill &bill) {
    Decimal total;
    for (const KitchenItem &line : runningLines(bill)) {
        total += runningLineAmount(line);
    }
    return total;
}

QString wholeRupeeText(const Decimal &amount) {
    return QStringLiteral("₹") + amount.rounded(0).toString();
}

}  // namespace restro
