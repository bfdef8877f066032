/*
 * Derives what the floor screen shows from the table and kitchen lists it is given, without
 * changing them. FloorGroups joins merged tables into groups, and the merged name, capacity, seat
 * and guest functions work on such a group. Guest labels count on from the last guest's label,
 * while kitchen status and quantity decide which sent lines are live. The last functions lay cards
 * out in columns from estimated heights.
 */
#include "restaurant/rules/FloorRules.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include "restaurant/rules/GuestAmounts.h"

namespace restro {

QString uiId(const RestrotableDatum &table) {
    return table.id ? QString::number(*table.id) : QString();
}

QString displayName(const RestrotableDatum &table) {
    if (table.table_name) {
        return *table.table_name;
    }
    if (table.table_code) {
        return *table.table_code;
    }
    return QStringLiteral("Table");
}

// Builds the groups of the whole list for one answer; a loop over tables should keep one
// FloorGroups and call of() on it.
QList<RestrotableDatum> groupMembers(const QList<RestrotableDatum> &tables,
                                     const RestrotableDatum &table) {
    return FloorGroups(tables).of(table);
}

// Groups tables by union-find: each id points to a parent, and ids with the same root are one
// group. The table ids are gathered first, so a merge_group_id is recognised as a table's even
// when that table comes later in the list.
FloorGroups::FloorGroups(const QList<RestrotableDatum> &tables) : m_tables(tables) {
    QHash<qint64, qint64> parent;
    QSet<qint64> ids;
    for (const RestrotableDatum &t : tables) {
        if (t.id) {
            ids.insert(*t.id);
        }
    }
    std::function<qint64(qint64)> find = [&](qint64 x) -> qint64 {
        auto it = parent.find(x);
        if (it == parent.end()) {
            parent.insert(x, x);
            return x;
        }
        if (*it != x) {
            const qint64 root = find(*it);
            // Points x straight at its root, so later lookups skip the chain between them.
            parent[x] = root;
            return root;
        }
        return x;
    };
    auto unite = [&](qint64 a, qint64 b) {
        const qint64 ra = find(a);
        const qint64 rb = find(b);
        if (ra != rb) {
            parent[ra] = rb;
        }
    };
    // Tables sharing a group id that is no table's are joined through the group id
    // itself, kept apart from the table ids by its sign.
    for (const RestrotableDatum &t : tables) {
        if (!t.id) {
            continue;
        }
        // Enters the table even when it has no group id; it can still end up in a group if other
        // tables name its id as theirs.
        find(*t.id);
        if (!t.merge_group_id) {
            continue;
        }
        const qint64 group = *t.merge_group_id;
        if (ids.contains(group)) {
            unite(*t.id, group);
        } else {
            // If tables 1 and 2 carry group 7 and no table has id 7, both join -8. The extra 1
            // sends group 0 to -1, which keeps it apart from a table with id 0.
            unite(*t.id, -group - 1);
        }
    }
    // Roots are read after the last union, because a root taken earlier could since have been
    // placed under another. The members are kept as positions in the list, which m_tables holds in
    // the same order.
    for (qsizetype i = 0; i < tables.size(); ++i) {
        if (const std::optional<qint64> id = tables.at(i).id) {
            const qint64 root = find(*id);
            m_rootOf.insert(*id, root);
            m_members[root].append(i);
        }
    }
    // Ordering by id gives a group the same sequence, and so the same joined name, whichever of
    // its tables is asked.
    for (QList<qsizetype> &members : m_members) {
        std::stable_sort(members.begin(), members.end(), [&tables](qsizetype a, qsizetype b) {
            return tables.at(a).id.value_or(0) < tables.at(b).id.value_or(0);
        });
    }
}

// Matches by id alone and returns the rows stored at construction, so a changed copy of a grouped
// table comes back with its stored contents. When no group is found, the row passed in is returned
// itself.
QList<RestrotableDatum> FloorGroups::of(const RestrotableDatum &table) const {
    const auto root = table.id ? m_rootOf.constFind(*table.id) : m_rootOf.constEnd();
    if (root == m_rootOf.constEnd()) {
        return {table};
    }
    QList<RestrotableDatum> members;
    for (const qsizetype i : m_members.value(*root)) {
        members.append(m_tables.at(i));
    }
    return members.isEmpty() ? QList<RestrotableDatum>{table} : members;
}

QString mergedDisplayName(const QList<RestrotableDatum> &tables, const RestrotableDatum &table) {
    const QList<RestrotableDatum> group = groupMembers(tables, table);
    if (group.size() <= 1) {
        return displayName(table);
    }
    QStringList names;
    for (const RestrotableDatum &t : group) {
        names << displayName(t);
    }
    return names.join(QStringLiteral(" + "));
}

qint64 mergedCapacity(const QList<RestrotableDatum> &group) {
    qint64 sum = 0;
    for (const RestrotableDatum &t : group) {
        // A missing capacity adds nothing, unlike a missing seat count, which seatsUsed takes as
        // one.
        sum += t.capacity.value_or(0);
    }
    return sum;
}

qint64 seatsUsed(const RestrotableDatum &table) {
    qint64 sum = 0;
    for (const TableGuest &g : table.guests) {
        sum += g.seats.value_or(1);
    }
    return sum;
}

qint64 mergedSeatsUsed(const QList<RestrotableDatum> &group) {
    qint64 sum = 0;
    for (const RestrotableDatum &t : group) {
        sum += seatsUsed(t);
    }
    return sum;
}

QList<GuestRef> mergedGuestRefs(const QList<RestrotableDatum> &group) {
    QList<GuestRef> refs;
    for (const RestrotableDatum &t : group) {
        for (const TableGuest &g : t.guests) {
            // Each guest keeps the id of the table it sits at, which in a merged group can differ
            // from the table that was selected.
            refs.append(GuestRef{uiId(t), g});
        }
    }
    return refs;
}

QString uiStatus(const RestrotableDatum &table) {
    // Codes 1, 3, 4 and 5 decide the status whatever guests are listed. Code 2, a missing code and
    // unknown ones leave it to the guests: none is available, one is occupied, more is split.
    switch (table.status.value_or(2)) {
        case 1:
            return QStringLiteral("available");
        case 3:
            return QStringLiteral("reserved");
        case 4:
            return QStringLiteral("cleaning");
        case 5:
            return QStringLiteral("out_of_service");
        default:
            break;
    }
    if (table.guests.isEmpty()) {
        return QStringLiteral("available");
    }
    return table.guests.size() == 1 ? QStringLiteral("occupied") : QStringLiteral("split");
}

QString statusLabel(const QString &status) {
    if (status == QLatin1String("out_of_service")) {
        return QStringLiteral("Out of Service");
    }
    if (status == QLatin1String("available")) {
        return QStringLiteral("Available");
    }
    if (status.isEmpty()) {
        return status;
    }
    return status.at(0).toUpper() + status.mid(1);
}

QString statusColor(const QString &status) {
    static const QHash<QString, QString> colours{
        {QStringLiteral("available"), QStringLiteral("#16A34A")},
        {QStringLiteral("occupied"), QStringLiteral("#EC3B10")},
        {QStringLiteral("split"), QStringLiteral("#8B5CF6")},
        {QStringLiteral("reserved"), QStringLiteral("#FF8D28")},
        {QStringLiteral("cleaning"), QStringLiteral("#3D5CFF")},
        {QStringLiteral("out_of_service"), QStringLiteral("#858597")},
    };
    // An unknown status takes the colour of "available".
    return colours.value(status, QStringLiteral("#16A34A"));
}

// Counts like an odometer from the right: a Z turns to A and carries left, another letter steps up
// and ends the count. "ZZ" carries off the front and becomes "AAA"; empty text gives "A".
QString nextAlphaLabel(const QString &letters) {
    QString text = letters.toUpper();
    for (qsizetype i = text.size() - 1; i >= 0; --i) {
        if (text.at(i) < QLatin1Char('Z')) {
            text[i] = QChar(text.at(i).unicode() + 1);
            return text;
        }
        text[i] = QLatin1Char('A');
    }
    return QLatin1Char('A') + text;
}

namespace {

// The label after label by its trailing number or letters; empty when it ends in neither.
QString restroFollowingLabel(const QString &label) {
    // The first group is lazy, so the second takes the whole trailing run: "T19" splits into "T"
    // and "19", and the next label is "T20".
    static const QRegularExpression digits(QStringLiteral("^(.*?)(\\d+)$"));
    static const QRegularExpression letters(QStringLiteral("^(.*?)([A-Za-z]+)$"));
    if (const QRegularExpressionMatch m = digits.match(label); m.hasMatch()) {
        const QString number = m.captured(2);
        bool ok = false;
        const qulonglong value = number.toULongLong(&ok);
        // The largest 64-bit value goes to the text path as well, since adding 1 to it would wrap
        // to 0.
        if (ok && value < std::numeric_limits<qulonglong>::max()) {
            return m.captured(1) + QString::number(value + 1);
        }
        // Beyond 64 bits: count on in decimal text.
        QString next = number;
        qsizetype i = next.size() - 1;
        // Trailing nines become zeros, then the digit before them goes up by one; a number made of
        // nines alone gets a 1 in front.
        while (i >= 0 && next.at(i) == QLatin1Char('9')) {
            next[i--] = QLatin1Char('0');
        }
        if (i < 0) {
            next.prepend(QLatin1Char('1'));
        } else {
            next[i] = QChar(next.at(i).unicode() + 1);
        }
        return m.captured(1) + next;
    }
    if (const QRegularExpressionMatch m = letters.match(label); m.hasMatch()) {
        const QString run = m.captured(2);
        const QString next = nextAlphaLabel(run);
        // Lower case is kept only when the whole run has it: "az" gives "ba", but "Az" gives "BA".
        return m.captured(1) + (run == run.toLower() ? next.toLower() : next);
    }
    return {};
}

}  // namespace

QString nextGuestLabel(const RestrotableDatum &table) {
    if (table.guests.isEmpty()) {
        return QStringLiteral("Guest - A");
    }
    const QString last = table.guests.last().guest_label.value_or(QString()).trimmed();
    if (last.isEmpty()) {
        return QStringLiteral("Guest - A");
    }
    QSet<QString> used;
    for (const TableGuest &g : table.guests) {
        used.insert(g.guest_label.value_or(QString()).trimmed());
    }
    // Continues from the last guest in the list, not from the highest label: with "T2" then "T1",
    // the first proposal is "T2", and the loop below moves on to "T3".
    QString label = restroFollowingLabel(last);
    if (label.isEmpty()) {
        const qsizetype n = table.guests.size();
        // A last label such as "VIP!" ends in neither digit nor letter, so the number of guests
        // picks the letter: one guest gives "Guest - B".
        label = n < 26 ? QStringLiteral("Guest - ") + QChar(char16_t(65 + n))
                       : QStringLiteral("Guest - ") +
                             nextAlphaLabel(QString(QChar(char16_t(65 + n % 26))));
    }
    // Labels come round to one in use once the letters wrap: count on past those.
    for (int guard = 0; used.contains(label) && guard < 100000; ++guard) {
        label = restroFollowingLabel(label);
    }
    return label;
}

QString kitchenStatusCode(const std::optional<QString> &raw) {
    const QString t = raw.value_or(QString()).trimmed();
    if (t.size() == 1 && t.at(0) >= QLatin1Char('1') && t.at(0) <= QLatin1Char('5')) {
        return t;
    }
    const QString lower = t.toLower();
    if (lower == QLatin1String("preparing")) {
        return QStringLiteral("2");
    }
    if (lower == QLatin1String("ready")) {
        return QStringLiteral("3");
    }
    if (lower == QLatin1String("served") || lower == QLatin1String("completed")) {
        return QStringLiteral("4");
    }
    if (lower == QLatin1String("cancelled") || lower == QLatin1String("canceled")) {
        return QStringLiteral("5");
    }
    // Missing, empty and unknown statuses count as "1", so isLive does not drop such a line for
    // its status.
    return QStringLiteral("1");
}

qint64 roundedQty(const KitchenItem &line) {
    return qint64(std::round(toDouble(line.qty.value_or(QString()))));
}

// Compares the unrounded quantity: "0.25" is live although roundedQty makes it 0. A quantity that
// cannot be read counts as zero and is not live.
bool isLive(const KitchenItem &line) {
    return kitchenStatusCode(line.kitchen_status) != QLatin1String("5") &&
           lineQuantity(line) > Decimal();
}

QList<KitchenItem> resolveBillItems(const QList<KitchenDisplayDatum> &kitchen,
                                    const QList<RestrotableDatum> &tables,
                                    const std::optional<QString> &tableId,
                                    std::optional<qint64> guestId) {
    if (!tableId || !guestId) {
        return {};
    }
    // The kitchen view is searched by guest id alone. An entry with an empty bill does not end the
    // search, so a later entry or the table list can still supply the lines.
    for (const KitchenDisplayDatum &session : kitchen) {
        for (const KitchenDisplayTable &t : session.tables) {
            if (t.guest && t.guest->id == guestId && t.guest->bill &&
                !t.guest->bill->items.isEmpty()) {
                return t.guest->bill->items;
            }
        }
    }
    // Here tableId must be the guest's own table, not another of its merged group: the first table
    // with that id is the one searched.
    for (const RestrotableDatum &t : tables) {
        if (uiId(t) != *tableId) {
            continue;
        }
        for (const TableGuest &g : t.guests) {
            if (g.id == guestId) {
                return g.bill ? g.bill->items : QList<KitchenItem>{};
            }
        }
        break;
    }
    return {};
}

// A readable rate wins even when it is zero. Otherwise a total of 450 for a quantity of 3 gives
// 150 each, and with a quantity of zero or less the total stands undivided.
double billItemPrice(const KitchenItem &line, const StockIndex &stock) {
    bool ok = false;
    if (line.rate) {
        const double rate = line.rate->trimmed().toDouble(&ok);
        if (ok) {
            return rate;
        }
    }
    bool hasTotal = false;
    double total = 0;
    if (line.total_amount) {
        total = line.total_amount->trimmed().toDouble(&hasTotal);
    }
    if (hasTotal) {
        const double qty = toDouble(line.qty.value_or(QString()));
        return qty > 0 ? total / qty : total;
    }
    // Nothing of its own to price it by: the menu's price of its dish and unit.
    if (line.stock_id) {
        if (const StockRow row = stock.find(*line.stock_id)) {
            // unit_id is a JSON value of no fixed type, and reading it as an integer throws when
            // it is not a number. Without a matching unit, the dish's own price is used.
            if (line.unit_id.is_number_integer()) {
                if (const Unit *unit = unitWithId(*row, line.unit_id.get<qint64>())) {
                    return unitPrice(*row, *unit);
                }
            }
            return itemPrice(*row);
        }
    }
    return 0;
}

// Takes 32 off the width and allows 160 a column. From 300 to 319 that gives one column, which is
// raised to two: a width of 332 leaves 300 and shows two.
int gridColumns(qreal width) {
    const qreal inner = width - 32;
    int columns = int(std::floor(inner / 160));
    if (columns < 2 && inner >= 300) {
        columns = 2;
    }
    return std::max(columns, 1);
}

int cardEstimate(int guestRefs) {
    // A card without guests counts 160, one guest makes it 156 and three make it 228.
    return 120 + (guestRefs == 0 ? 40 : 36 * guestRefs);
}

// Estimates 160, 156, 228, 160 in two columns give 0, 1, 1, 0: the third card goes under the 156
// and brings that column to 384, so the fourth goes back to the first. At least one column is
// kept, so there is a lowest one to find.
QList<int> placeCards(const QList<int> &estimates, int columns) {
    QList<int> heights(std::max(columns, 1), 0);
    QList<int> placed;
    placed.reserve(estimates.size());
    for (const int estimate : estimates) {
        const auto lowest = std::min_element(heights.begin(), heights.end());
        placed.append(int(lowest - heights.begin()));
        *lowest += estimate;
    }
    return placed;
}

}  // namespace restro
