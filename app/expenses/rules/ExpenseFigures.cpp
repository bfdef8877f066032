/*
 * Works out a period's entries, chart and sums in one go, then keeps them in step when entries are
 * removed. of() picks the entries, lays out the chart's empty points and adds each amount; drop()
 * takes the same amounts off again without a new pass over the whole source. Both rely on entries
 * and days matching index by index, and on amountOf() and pointOf() giving the same answer for an
 * entry each time.
 */
#include "expenses/rules/ExpenseFigures.h"

#include <algorithm>

namespace {

const char *const kFigureMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// A missing or unreadable amount counts as zero, so its entry is still listed but changes no sum.
Decimal amountOf(const ExpensesIncomeDatum &entry) {
    if (!entry.total_amount) {
        return Decimal();
    }
    return Decimal::parse(QStringView(*entry.total_amount)).value_or(Decimal());
}

qint64 monthNumber(QDate day) {
    // Counting months through the years lets a difference cross a year's end: December 2024 is
    // 24299 and January 2025 is 24300, one point apart.
    return qint64(day.year()) * 12 + day.month() - 1;
}

}  // namespace

std::optional<qsizetype> ExpenseFigures::pointOf(QDate day) const {
    const qint64 at = byMonth() ? monthNumber(day) - monthNumber(from) : qint64(from.daysTo(day));
    if (at < 0 || at >= graph.size()) {
        return std::nullopt;
    }
    return qsizetype(at);
}

ExpenseFigures ExpenseFigures::of(const QList<ExpensesIncomeDatum> &source, QDate from, QDate to) {
    ExpenseFigures made{source, from, to, {}, {}, {}, {}};
    made.days.reserve(source.size());
    QList<qsizetype> kept;
    kept.reserve(source.size());
    for (qsizetype i = 0; i < source.size(); ++i) {
        const std::optional<QDate> day = source[i].paymentDay();
        // An entry without a day is kept and counts in the sums, but has no point on the chart.
        if (!day || (*day >= from && *day <= to)) {
            kept.append(i);
            made.days.append(day);
        }
    }
    // A period that holds the whole book shares its list instead of copying every entry.
    if (kept.size() == source.size()) {
        made.entries = source;
    } else {
        made.entries.reserve(kept.size());
        for (const qsizetype i : std::as_const(kept)) {
            made.entries.append(source[i]);
        }
    }
    if (from.isValid() && to.isValid() && to >= from) {
        if (made.byMonth()) {
            // Starting on the 1st keeps the last month in: from 20 January to 5 March, steps from
            // the 20th would pass 5 March and miss that month.
            for (QDate month(from.year(), from.month(), 1); month <= to;
                 month = month.addMonths(1)) {
                made.graph.append(
                    {QString::fromLatin1(kFigureMonths[month.month() - 1]), Decimal()});
            }
        } else {
            for (QDate day = from; day <= to; day = day.addDays(1)) {
                made.graph.append({QStringLiteral("%1 %2").arg(day.day()).arg(
                                       QString::fromLatin1(kFigureMonths[day.month() - 1])),
                                   Decimal()});
            }
        }
    }
    for (qsizetype i = 0; i < made.entries.size(); ++i) {
        const ExpensesIncomeDatum &entry = made.entries[i];
        const Decimal amount = amountOf(entry);
        // Income goes into its sum alone; the chart shows expenses.
        if (entry.isIncome()) {
            made.sums.income += amount;
            continue;
        }
        made.sums.expense += amount;
        if (const std::optional<QDate> &paid = made.days[i]) {
            if (const auto point = made.pointOf(*paid)) {
                made.graph[*point].amount += amount;
            }
        }
    }
    return made;
}

bool ExpenseFigures::standFor(const QList<ExpensesIncomeDatum> &list, QDate periodFrom,
                              QDate periodTo) const {
    // This compares storage, not contents, so an equal list held elsewhere gives false. source
    // shares the storage and so keeps it from being freed and reused for another list.
    return source.constData() == list.constData() && source.size() == list.size() &&
           from == periodFrom && to == periodTo;
}

void ExpenseFigures::drop(const std::function<bool(const ExpensesIncomeDatum &)> &gone,
                          const QList<ExpensesIncomeDatum> &rest) {
    // The old list's hold goes first, so that the entries change in place where they can.
    source = rest;
    const auto first = std::find_if(entries.cbegin(), entries.cend(), gone);
    // Even with nothing to remove, source is already the new list, so standFor() recognises it.
    if (first == entries.cend()) {
        return;
    }
    // The position is taken before detach(), which may move the entries and leave the iterator
    // pointing at the old ones.
    qsizetype kept = first - entries.cbegin();
    entries.detach();
    days.detach();
    for (qsizetype i = kept; i < entries.size(); ++i) {
        ExpensesIncomeDatum &entry = entries[i];
        // Kept entries slide down over removed ones: of five with 1 and 3 gone, 2 moves to 1, 4
        // moves to 2, and three remain. The first match is asked about a second time here, so
        // `gone` must answer the same again.
        if (!gone(entry)) {
            if (kept != i) {
                entries[kept] = std::move(entry);
                days[kept] = days[i];
            }
            ++kept;
            continue;
        }
        const Decimal amount = amountOf(entry);
        if (entry.isIncome()) {
            sums.income -= amount;
            continue;
        }
        // This must mirror what of() added, or the sums and the chart drift from the entries left.
        sums.expense -= amount;
        if (days[i]) {
            if (const auto point = pointOf(*days[i])) {
                graph[*point].amount -= amount;
            }
        }
    }
    entries.resize(kept);
    days.resize(kept);
}
