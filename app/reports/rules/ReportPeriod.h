#pragma once

#include <QDate>
#include <QMap>
#include <QString>

#include <functional>
#include <optional>

#include "models/rules/Json.h"

// The period of a report: a kind and, for a custom range only, its two dates. A value that
// is replaced, never changed: every change of period makes a new one.
enum class ReportRange { today, thisMonth, thisYear, custom };

// "Today", "This Month", "This Year", "Custom Range".
QString reportRangeLabel(ReportRange range);

namespace reportclock {
// The local calendar day the periods read; tests pin it.
QDate today();
void setToday(std::function<QDate()> source);  // empty: the system clock again
}  // namespace reportclock

class ReportFilter {
public:
    explicit ReportFilter(ReportRange range = ReportRange::today,
                          std::optional<QDate> fromDate = std::nullopt,
                          std::optional<QDate> toDate = std::nullopt);

    ReportRange range() const { return m_range; }
    const std::optional<QDate> &fromDate() const { return m_fromDate; }
    const std::optional<QDate> &toDate() const { return m_toDate; }

    // {date}, {month: "yyyy-MM"}, {year} or {from_date, to_date}, each date only when set;
    // today, the month and the year are read from the clock at each call.
    nlohmann::ordered_json toQuery() const;
    // "Today • 05 Mar 2026", "Mar 2026", "Year 2026", "01 Mar 2026 - 05 Mar 2026".
    QString label() const;

    friend bool operator==(const ReportFilter &, const ReportFilter &) = default;

private:
    ReportRange m_range;
    std::optional<QDate> m_fromDate;
    std::optional<QDate> m_toDate;
};

namespace reportperiod {
// "05 Mar 2026", English month names whatever the locale; the empty text for none.
QString _fmtDisplayDate(const std::optional<QDate> &date);
// The year, month and day joined by "-".
QString apiDate(const QDate &date);
// Where the end picker starts: the old end date unless it lies before the new start.
QDate endPickerStart(const QDate &start, const std::optional<QDate> &oldEnd);
}  // namespace reportperiod
