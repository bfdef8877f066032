#pragma once

#include <QDate>
#include <QStringList>
#include <QWidget>

#include <optional>

#include "core/async/Completion.h"
#include "expenses/rules/DateRangeResult.h"
#include "expenses/rules/DateRangeSheetModel.h"

class QComboBox;
class QLabel;
class QVBoxLayout;
class NavRoute;

// "Select Date Range": a whole financial year, a week block of a month, a preset or a custom
// pair of dates, or all dates. The widgets over DateRangeSheetModel.
class DateRangeBottomSheet final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DateRangeBottomSheet)
public:
    DateRangeBottomSheet(const QStringList &financialYears, const DateRangeResult &current,
                         QDate today, QWidget *parent = nullptr);

    DateRangeSheetModel &model() { return m_model; }

private:
    void rebuild();
    QWidget *fyTab();
    QWidget *weekTab();
    QWidget *quickTab();
    QWidget *tile(const QString &name, const QString &title, const QString &subtitle, bool selected,
                  std::function<void()> onTap);
    void pickCustom(bool from);
    void apply();
    void closeWith(const std::optional<DateRangeResult> &range);

    DateRangeSheetModel m_model;
    QVBoxLayout *m_content;
    QWidget *m_body = nullptr;
};

namespace DateRangeSelector {

// Opens the sheet over context; done gets the range applied, or nothing when it was left.
// Today is the system's unless given.
NavRoute *show(QWidget *context, const QStringList &financialYears, const DateRangeResult &current,
               Completion<std::optional<DateRangeResult>> done,
               std::optional<QDate> today = std::nullopt);

}  // namespace DateRangeSelector
