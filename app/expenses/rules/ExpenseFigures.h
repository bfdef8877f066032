#pragma once

#include <QDate>
#include <QList>

#include <functional>
#include <optional>

#include "expenses/rules/ExpensesRecords.h"

// The period's income and expense summed from the loaded entries.
struct LocalSummary {
    Decimal income{};
    Decimal expense{};
};

// What the book shows of its loaded entries for one period: the entries without a date or
// dated within it (both days whole) with their days, the expenses charted per month for a
// period over 30 days (else per day), and the local sums. Made from values alone, so a book
// of thousands of entries is worked out on a worker.
struct ExpenseFigures {
    QList<ExpensesIncomeDatum> source;  // the list they were made from
    QDate from;
    QDate to;
    QList<ExpensesIncomeDatum> entries;
    QList<std::optional<QDate>> days;  // of `entries`, index by index
    QList<SummaryGraphPoint> graph;
    LocalSummary sums;

    static ExpenseFigures of(const QList<ExpensesIncomeDatum> &source, QDate from, QDate to);

    // Whether these are the figures of `list` over the period: a list changed since has been
    // given new storage, so the same storage is the same entries.
    bool standFor(const QList<ExpensesIncomeDatum> &list, QDate periodFrom, QDate periodTo) const;
    // The entries `gone` picks taken out, their amounts with them; `rest` is the list left.
    void drop(const std::function<bool(const ExpensesIncomeDatum &)> &gone,
              const QList<ExpensesIncomeDatum> &rest);

private:
    // The chart's point of a day; none outside the chart.
    std::optional<qsizetype> pointOf(QDate day) const;
    bool byMonth() const { return from.daysTo(to) > 30; }
};
