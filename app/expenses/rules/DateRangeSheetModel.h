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

    // One block of days of a month: 1-7, 8-14, 15-21, 22-28 and what is left.
    struct Week {
        QDate first;
        QDate last;
    };
    // The months of the week tab in their order: April to March under a financial year.
    QList<int> _weekMonths() const;
    // The calendar year of the chosen month.
    int _weekCalYear() const;
    QList<Week> _weeks() const;
    // An index past the last block counts as 0.
    void _selectWeek(int index);
    // "today", "yesterday", "last7" or "thisMonth"; any other key counts as today.
    void _applyPreset(const QString &key);
    void setCustomFrom(std::optional<QDate> day);
    void setCustomTo(std::optional<QDate> day);
    void _onCustomChanged();
    // The tab and what opening it applies.
    void selectTab(Tab tab);
    void chooseFy(const QString &label);
    void chooseWeekYear(int index);
    void chooseWeekMonth(int month);

    const QString &presetKey() const { return m_presetKey; }
    const std::optional<QDate> &customFrom() const { return m_customFrom; }
    const std::optional<QDate> &customTo() const { return m_customTo; }

    // What "Apply Filter" does: the pending range, or the message that refuses it.
    struct Applied {
        std::optional<DateRangeResult> range;
        QString refusal;
    };
    Applied _apply() const;
    // "Show All Dates": no dates, "All Dates", "year".
    static DateRangeResult allDates();
    // The pickers' bounds: 1 April of the oldest year on offer to the 31 March that ends
    // the current financial year.
    QDate firstPickable() const;
    QDate lastPickable() const;
    // "01-Apr-2025 to 31-Mar-2026", or "Not selected".
    QString calculatedRange() const;
    static QString monthName(int month);

private:
    QDate m_today;
    Tab m_tab = Tab::fy;
    QStringList m_fyLabels;
    QString m_fy;
    QList<YearOpt> m_yearOpts;
    YearOpt m_weekYear;
    int m_weekMonth = 1;
    int m_weekIndex = 0;
    QString m_presetKey;
    std::optional<QDate> m_customFrom;
    std::optional<QDate> m_customTo;
    std::optional<QDate> m_from;
    std::optional<QDate> m_to;
    QString m_label;
    QString m_view = QStringLiteral("year");
};
