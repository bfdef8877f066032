#include "expenses/rules/DateRangeSheetModel.h"

#include "models/rules/Converters.h"

DateRangeSheetModel::DateRangeSheetModel(const QStringList &fyLabels,
                                         const DateRangeResult &current, QDate today)
    : m_today(today), m_fyLabels(fyLabels) {
    // The book always offers the current financial year; keep one should a caller not.
    if (m_fyLabels.isEmpty()) {
        const int start = today.month() <= 3 ? today.year() - 1 : today.year();
        m_fyLabels << QStringLiteral("%1-%2").arg(start).arg((start + 1) % 100, 2, 10,
                                                             QLatin1Char('0'));
    }
    m_fy = m_fyLabels.first();
    for (const QString &label : m_fyLabels) {
        m_yearOpts.append({QStringLiteral("FY ") + label, true, _startYear(label)});
    }
    const int oldest = _startYear(m_fyLabels.last());
    for (int year = today.year(); year >= oldest; --year) {
        m_yearOpts.append({QStringLiteral("CY %1").arg(year), false, year});
    }
    m_weekYear = m_yearOpts.first();
    m_weekMonth = today.month();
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
    _setRange(QDate(year, 4, 1), QDate(year + 1, 3, 31), QStringLiteral("FY ") + m_fy,
              QStringLiteral("year"));
}
