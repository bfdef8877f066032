/*
 * Turns a report period into request parameters and into the label shown for it. The filter stores
 * the kind of range and, for a custom one, its dates; the other kinds are resolved against
 * reportclock on each call, so a filter held past midnight moves to the new day. The clock reads
 * one replaceable source shared by the whole program.
 */
#include "reports/rules/ReportPeriod.h"
#include "core/text/ShopClock.h"

#include <QLocale>

namespace {

// Returned by reference so that setToday can replace the function that today() calls. The local
// static exists from first use, whatever the order in which other statics start.
std::function<QDate()> &reportTodaySource() {
    static std::function<QDate()> source;
    return source;
}

std::string periodUtf8(const QString &text) {
    return text.toStdString();
}

}  // namespace

QString reportRangeLabel(ReportRange range) {
    switch (range) {
        case ReportRange::today:
            return QStringLiteral("Today");
        case ReportRange::thisMonth:
            return QStringLiteral("This Month");
        case ReportRange::thisYear:
            return QStringLiteral("This Year");
        case ReportRange::custom:
            break;
    }
    return QStringLiteral("Custom Range");
}

namespace reportclock {

QDate today() {
    const auto &source = reportTodaySource();
    // An empty source means the shop clock, which is also the state before any setToday call.
    return source ? source() : ShopClock::today();
}

void setToday(std::function<QDate()> source) {
    reportTodaySource() = std::move(source);
}

}  // namespace reportclock

ReportFilter::ReportFilter(ReportRange range, std::optional<QDate> fromDate,
                           std::optional<QDate> toDate)
    : m_range(range) {
    // Only a custom range carries dates.
    if (range == ReportRange::custom) {
        // Dates passed with another range are dropped, so two "today" filters compare equal
        // whatever dates they were given.
        m_fromDate = fromDate;
        m_toDate = toDate;
    }
}

nlohmann::ordered_json ReportFilter::toQuery() const {
    using reportperiod::apiDate;
    // Starts as an object so that a custom range without dates yields {} rather than null.
    nlohmann::ordered_json query = nlohmann::ordered_json::object();
    const QDate now = reportclock::today();
    switch (m_range) {
        case ReportRange::today:
            query["date"] = periodUtf8(apiDate(now));
            break;
        case ReportRange::thisMonth:
            // The C locale keeps the digits plain whatever the user's language, as the request
            // needs.
            query["month"] = periodUtf8(QLocale::c().toString(now, QStringLiteral("yyyy-MM")));
            break;
        case ReportRange::thisYear:
            query["year"] = periodUtf8(QString::number(now.year()));
            break;
        case ReportRange::custom:
            if (m_fromDate) {
                query["from_date"] = periodUtf8(apiDate(*m_fromDate));
            }
            if (m_toDate) {
                query["to_date"] = periodUtf8(apiDate(*m_toDate));
            }
            break;
    }
    return query;
}

QString ReportFilter::label() const {
    using reportperiod::_fmtDisplayDate;
    const QDate now = reportclock::today();
    switch (m_range) {
        case ReportRange::today:
            return QStringLiteral("Today \u2022 ") + _fmtDisplayDate(now);
        case ReportRange::thisMonth:
            return QLocale::c().toString(now, QStringLiteral("MMM yyyy"));
        case ReportRange::thisYear:
            return QStringLiteral("Year ") + QString::number(now.year());
        case ReportRange::custom:
            break;
    }
    // A missing date leaves its side empty: with only a start this reads "01 Mar 2026 - ".
    return _fmtDisplayDate(m_fromDate) + QStringLiteral(" - ") + _fmtDisplayDate(m_toDate);
}

namespace reportperiod {

QString _fmtDisplayDate(const std::optional<QDate> &date) {
    if (!date || !date->isValid()) {
        return {};
    }
    return QLocale::c().toString(*date, QStringLiteral("dd MMM yyyy"));
}

QString apiDate(const QDate &date) {
    return QLocale::c().toString(date, QStringLiteral("yyyy-MM-dd"));
}

QDate endPickerStart(const QDate &start, const std::optional<QDate> &oldEnd) {
    // With an old end of 10 March, a new start of 5 March keeps the 10th, while 12 March moves the
    // picker to the 12th.
    return oldEnd && *oldEnd >= start ? *oldEnd : start;
}

}  // namespace reportperiod
