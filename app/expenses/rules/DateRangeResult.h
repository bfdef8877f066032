#pragma once

#include <QDate>
#include <QMetaType>
#include <QString>

#include <optional>

// The period the income and expense book works on: first and last day (local days, both
// included), its name on screen and the granularity the server's summary is asked for:
// "day", "week", "month" or "year". Made whole and never changed.
struct DateRangeResult {
    std::optional<QDate> from{};
    std::optional<QDate> to{};
    QString label{};
    QString view{};

    bool operator==(const DateRangeResult &) const = default;
};

// One choice of year on the date-range sheet: a financial year (the year it starts in) or
// a calendar year.
struct YearOpt {
    QString label{};
    bool isFy = true;
    int year = 0;

    bool operator==(const YearOpt &) const = default;
};

Q_DECLARE_METATYPE(DateRangeResult)
