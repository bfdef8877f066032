#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

#include "expenses/rules/DateRangeResult.h"

// What the date-range sheet holds, without its widgets: the financial year chosen, the
// year choices of the week tab with the year and month chosen there, and the pending range
// that applying returns. Today is given, so tests pin it.
class DateRangeSheetModel {
public:
    enum class Tab { fy, week, quick };

    // fyLabels: the financial years on offer, newest first ("2024-25"); at least one.
    DateRangeSheetModel(const QStringList &fyLabels, const DateRangeResult &current, QDate today);

    // The part of a label before its first "-" as a whole number ("2024-25" gives 2024).
    static int _startYear(const QString &label);
    // Whole days from `from` to `to`: 0 "day", 1 to 6 "week", 7 to 30 "month", more "year".
    static QString _viewFor(QDate from, QDate to);

    void _setRange(std::optional<QDate> from, std::optional<QDate> to, const QString &label,
                   const QString &view);
    // The whole chosen financial year becomes the pending range.
    void _applyFullFy();

    QDate today() const { return m_today; }
    Tab tab() const { return m_tab; }
    void setTab(Tab tab) { m_tab = tab; }
    const QStringList &fyLabels() const { return m_fyLabels; }
    const QString &fy() const { return m_fy; }
    void setFy(const QString &label) { m_fy = label; }
    const QList<YearOpt> &yearOpts() const { return m_yearOpts; }
    const YearOpt &weekYear() const { return m_weekYear; }
    void setWeekYear(const YearOpt &year) { m_weekYear = year; }
    int weekMonth() const { return m_weekMonth; }
    void setWeekMonth(int month) { m_weekMonth = month; }
    int weekIndex() const { return m_weekIndex; }
    void setWeekIndex(int index) { m_weekIndex = index; }

    // The pending range, as applying would return it.
    DateRangeResult pending() const { return {m_from, m_to, m_label, m_view}; }

private:
    QDate m_today;
    Tab m_tab = Tab::fy;
    QStringList m_fyLabels;
    QString m_fy;
    QList<YearOpt> m_yearOpts;
    YearOpt m_weekYear;
    int m_weekMonth = 1;
    int m_weekIndex = 0;
    std::optional<QDate> m_from;
    std::optional<QDate> m_to;
    QString m_label;
    QString m_view = QStringLiteral("year");
};
