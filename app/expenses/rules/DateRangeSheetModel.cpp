/*
 * Keeps one pending range (m_from, m_to, m_label, m_view) that the sheet's tabs all write through
 * _setRange(), so the latest choice wins whichever tab made it. The financial-year, week and
 * preset choices each work out their dates and replace the range at once, while custom days do so
 * when both are set. The plain setters change a choice without touching the range. _apply() checks
 * the range and hands it out, leaving the model as it was.
 */
#include "expenses/rules/DateRangeSheetModel.h"

#include <algorithm>

#include "models/rules/Converters.h"

DateRangeSheetModel::DateRangeSheetModel(const QStringList &fyLabels,
                                         const DateRangeResult &current, QDate today)
    : m_today(today), m_fyLabels(fyLabels) {
    // The book always offers the current financial year; keep one should a caller not.
    if (m_fyLabels.isEmpty()) {
        // The financial year starts in April, so January to March belong to the year before: 15
        // February 2025 gives start 2024 and "2024-25". The remainder and the padding turn 2099
        // into "2099-00".
        const int start = today.month() <= 3 ? today.year() - 1 : today.year();
        m_fyLabels << QStringLiteral("%1-%2").arg(start).arg((start + 1) % 100, 2, 10,
                                                             QLatin1Char('0'));
    }
    m_fy = m_fyLabels.first();
    for (const QString &label : m_fyLabels) {
        m_yearOpts.append({QStringLiteral("FY ") + label, true, _startYear(label)});
    }
    // The labels run newest first, so the last one sets how far back the calendar years go: with
    // "2024-25" last and today in 2026, CY 2026, 2025 and 2024 follow the financial years.
    const int oldest = _startYear(m_fyLabels.last());
    for (int year = today.year(); year >= oldest; --year) {
        m_yearOpts.append({QStringLiteral("CY %1").arg(year), false, year});
    }
    // The week tab starts on the newest financial year and today's month; its range is not applied
    // until the tab is opened or a choice is made there.
    m_weekYear = m_yearOpts.first();
    m_weekMonth = today.month();
    // A period with neither date, as allDates() returns, opens on the full financial year. One
    // with a single date is kept as it is, and _apply() refuses it until the other is set.
    if (!current.from && !current.to) {
        _applyFullFy();
    } else {
        _setRange(current.from, current.to, current.label, current.view);
    }
}

int DateRangeSheetModel::_startYear(const QString &label) {
    return int(rules::parseWholeText(label.section(QLatin1Char('-'), 0, 0)).value_or(0));
}

QString DateRangeSheetModel::_viewFor(QDate from, QDate to) {
    // daysTo() does not count the first day: 1 to 7 April is 6 and a "week", 1 to 31 May is 30 and
    // a "month". A range that runs backwards is negative and falls under "day".
    const qint64 days = from.daysTo(to);
    if (days <= 0) {
        return QStringLiteral("day");
    }
    if (days <= 6) {
        return QStringLiteral("week");
    }
    if (days <= 30) {
        return QStringLiteral("month");
    }
    return QStringLiteral("year");
}

void DateRangeSheetModel::_setRange(std::optional<QDate> from, std::optional<QDate> to,
                                    const QString &label, const QString &view) {
    m_from = from;
    m_to = to;
    m_label = label;
    m_view = view;
}

void DateRangeSheetModel::_applyFullFy() {
    const int year = _startYear(m_fy);
    // "2024-25" gives 1 April 2024 to 31 March 2025; the end is worked out from the start year,
    // and the label's second part is not read.
    _setRange(QDate(year, 4, 1), QDate(year + 1, 3, 31), QStringLiteral("FY ") + m_fy,
              QStringLiteral("year"));
}

namespace {

const char *const kRangeMonthNames[] = {"January",   "February", "March",    "April",
                                        "May",       "June",     "July",     "August",
                                        "September", "October",  "November", "December"};
const char *const kRangeMonthShort[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// "01-Apr-2025", English whatever the system's language.
QString rangeDayText(QDate day) {
    // The day must be valid: an invalid QDate has month 0, which is no index into the table.
    return QStringLiteral("%1-%2-%3")
        .arg(day.day(), 2, 10, QLatin1Char('0'))
        .arg(QString::fromLatin1(kRangeMonthShort[day.month() - 1]))
        .arg(day.year());
}

}  // namespace

QString DateRangeSheetModel::monthName(int month) {
    return month >= 1 && month <= 12 ? QString::fromLatin1(kRangeMonthNames[month - 1]) : QString();
}

QList<int> DateRangeSheetModel::_weekMonths() const {
    if (m_weekYear.isFy) {
        return {4, 5, 6, 7, 8, 9, 10, 11, 12, 1, 2, 3};
    }
    return {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
}

int DateRangeSheetModel::_weekCalYear() const {
    // January to March fall in the calendar year after the one a financial year starts in: FY 2024
    // with month 2 means February 2025.
    return m_weekYear.year + (m_weekYear.isFy && m_weekMonth <= 3 ? 1 : 0);
}

QList<DateRangeSheetModel::Week> DateRangeSheetModel::_weeks() const {
    const QDate first(_weekCalYear(), m_weekMonth, 1);
    const int days = first.daysInMonth();
    QList<Week> weeks;
    // The last block is cut at the month's end: 30 days give a fifth block of 29 to 30, while a
    // February of 28 days has just four.
    for (int start = 1; start <= days; start += 7) {
        weeks.append({QDate(first.year(), first.month(), start),
                      QDate(first.year(), first.month(), std::min(start + 6, days))});
    }
    return weeks;
}

void DateRangeSheetModel::_selectWeek(int index) {
    const QList<Week> weeks = _weeks();
    // The index may come from a longer month: 4 is the fifth block of a 30-day month but does not
    // exist in a 28-day February.
    if (index < 0 || index >= weeks.size()) {
        index = 0;
    }
    m_weekIndex = index;
    _setRange(weeks[index].first, weeks[index].last,
              QStringLiteral("Week %1 (%2)").arg(index + 1).arg(monthName(m_weekMonth)),
              QStringLiteral("week"));
}

void DateRangeSheetModel::_applyPreset(const QString &key) {
    const QDate t = m_today;
    QDate from = t;
    QDate to = t;
    QString label = QStringLiteral("Today");
    if (key == QLatin1String("yesterday")) {
        from = to = t.addDays(-1);
        label = QStringLiteral("Yesterday");
    } else if (key == QLatin1String("last7")) {
        // Six days back and today itself make seven days, which _viewFor() still calls a "week".
        from = t.addDays(-6);
        label = QStringLiteral("Last 7 Days");
    } else if (key == QLatin1String("thisMonth")) {
        from = QDate(t.year(), t.month(), 1);
        // The range runs to the month's last day, so it can include days after today.
        to = QDate(t.year(), t.month(), t.daysInMonth());
        label = QStringLiteral("This Month");
    }
    // The custom days are filled in directly, not through their setters, because
    // _onCustomChanged() would clear the preset key and name the range "Custom".
    m_presetKey = key;
    m_customFrom = from;
    m_customTo = to;
    _setRange(from, to, label, _viewFor(from, to));
}

void DateRangeSheetModel::setCustomFrom(std::optional<QDate> day) {
    m_customFrom = day;
    _onCustomChanged();
}

void DateRangeSheetModel::setCustomTo(std::optional<QDate> day) {
    m_customTo = day;
    _onCustomChanged();
}

void DateRangeSheetModel::_onCustomChanged() {
    // Editing either day ends the preset. While one day is missing, the pending range stays what
    // it was before.
    m_presetKey.clear();
    if (m_customFrom && m_customTo) {
        _setRange(m_customFrom, m_customTo, QStringLiteral("Custom"),
                  _viewFor(*m_customFrom, *m_customTo));
    }
}

void DateRangeSheetModel::selectTab(Tab tab) {
    // Opening the quick tab applies nothing, so the range from the tab before stays pending.
    m_tab = tab;
    if (tab == Tab::fy) {
        _applyFullFy();
    } else if (tab == Tab::week) {
        _selectWeek(m_weekIndex);
    }
}

void DateRangeSheetModel::chooseFy(const QString &label) {
    m_fy = label;
    _applyFullFy();
}

void DateRangeSheetModel::chooseWeekYear(int index) {
    // An index outside the choices keeps the year, but the week still goes back to the first
    // block.
    if (index >= 0 && index < m_yearOpts.size()) {
        m_weekYear = m_yearOpts[index];
    }
    _selectWeek(0);
}

void DateRangeSheetModel::chooseWeekMonth(int month) {
    m_weekMonth = std::clamp(month, 1, 12);
    _selectWeek(0);
}

DateRangeSheetModel::Applied DateRangeSheetModel::_apply() const {
    if (!m_from || !m_to) {
        return {std::nullopt, QStringLiteral("Please select a date range")};
    }
    // Both dates are known to be set here, so they can be read. Equal days pass as a range of one
    // day.
    if (*m_to < *m_from) {
        return {std::nullopt, QStringLiteral("\"To Date\" cannot be before \"From Date\"")};
    }
    return {pending(), QString()};
}

DateRangeResult DateRangeSheetModel::allDates() {
    return {std::nullopt, std::nullopt, QStringLiteral("All Dates"), QStringLiteral("year")};
}

QDate DateRangeSheetModel::firstPickable() const {
    return QDate(_startYear(m_fyLabels.last()), 4, 1);
}

QDate DateRangeSheetModel::lastPickable() const {
    // The same April boundary as in the constructor: on 10 March 2026 the last day is 31 March
    // 2026, on 1 April 2026 it is 31 March 2027.
    const int start = m_today.month() <= 3 ? m_today.year() - 1 : m_today.year();
    return QDate(start + 1, 3, 31);
}

QString DateRangeSheetModel::calculatedRange() const {
    if (!m_from || !m_to) {
        return QStringLiteral("Not selected");
    }
    return rangeDayText(*m_from) + QStringLiteral(" to ") + rangeDayText(*m_to);
}
