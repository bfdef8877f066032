/*
 * Lets the user pick a date range by financial year, by week, or by preset and custom dates, and
 * returns it to the caller. The choices live in m_model, not in the widgets: a tap changes the
 * model, and rebuild() then makes a new body from it. Applying, showing all dates and cancelling
 * all leave through closeWith(), which packs the result into the route's QVariant.
 * DateRangeSelector::show() opens the sheet and unpacks that value into an optional, where nullopt
 * means that nothing was chosen.
 */
#include "expenses/screens/DateRangeSelector.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "components/MaterialIcon.h"
#include "components/MyButton.h"
#include "components/Regular.h"
#include "components/Semibold.h"
#include "components/Tappable.h"
#include "core/base/Notices.h"
#include "core/container/AppGlobals.h"
#include "core/text/ShopClock.h"
#include "core/theme/ThemeNotifier.h"
#include "expenses/screens/SheetSurface.h"
#include "ui/AdaptiveSheet.h"
#include "ui/AppDatePickerDialog.h"
#include "ui/NavRoute.h"

namespace {

// Fixed English names, so the text does not change with the system language. The table starts at 0
// while QDate counts months from 1, so callers subtract one.
const char *const kSheetMonthShort[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Knows three patterns by exact text, and any other pattern gives day, month name and year. For 5
// March 2024 the results are "05 Mar", "Mar 05", "05-03-2024" and "05 Mar 2024". The day must be
// valid: an invalid QDate has month 0, which would index before the start of the table.
QString sheetDay(QDate day, const char *pattern) {
    const QString month = QString::fromLatin1(kSheetMonthShort[day.month() - 1]);
    const QString dd = QStringLiteral("%1").arg(day.day(), 2, 10, QLatin1Char('0'));
    const QString p = QString::fromLatin1(pattern);
    if (p == QLatin1String("dd MMM")) {
        return dd + QLatin1Char(' ') + month;
    }
    if (p == QLatin1String("MMM dd")) {
        return month + QLatin1Char(' ') + dd;
    }
    if (p == QLatin1String("dd-MM-yyyy")) {
        return dd +
               QStringLiteral("-%1-%2").arg(day.month(), 2, 10, QLatin1Char('0')).arg(day.year());
    }
    return dd + QLatin1Char(' ') + month + QLatin1Char(' ') + QString::number(day.year());
}

// The accent colour is written into the style text at the moment of the call. A button does not
// follow a later theme change by itself, which is one reason why the theme handler runs rebuild().
QString sheetButtonStyle(bool selected) {
    return selected ? QStringLiteral(
                          "QPushButton { background: %1; color: #FFFFFF; border: none; "
                          "border-radius: 8px; font-weight: 600; padding: 8px; }")
                          .arg(appPrimaryColor)
                    : QStringLiteral(
                          "QPushButton { background: #EBEBEB; color: #000000; "
                          "border: none; border-radius: 8px; font-weight: 600; "
                          "padding: 8px; }");
}

}  // namespace

DateRangeBottomSheet::DateRangeBottomSheet(const QStringList &financialYears,
                                           const DateRangeResult &current, QDate today,
                                           QWidget *parent)
    : QWidget(parent), m_model(financialYears, current, today) {
    setObjectName(QStringLiteral("DateRangeBottomSheet"));
    expenseSheetSurface(this);
    // This layout lasts as long as the sheet, while the m_body inside it is replaced at each
    // rebuild.
    m_content = new QVBoxLayout(this);
    m_content->setContentsMargins(16, 14, 16, 16);
    rebuild();
    ThemeNotifier::followLater(this, [this] { rebuild(); });
}

void DateRangeBottomSheet::rebuild() {
    // A rebuild is often started by a click on a button inside the old body, and deleting that
    // body at once would destroy the button during its own signal. deleteLater() waits for the
    // event loop. Hiding the body first takes it out of the layout's sizing, so the old and new
    // bodies do not both claim space.
    if (m_body) {
        m_body->hide();
        m_body->deleteLater();
    }
    m_body = new QWidget(this);
    auto *column = new QVBoxLayout(m_body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto *header = new QHBoxLayout();
    header->addWidget(expenseSheetTitle(QStringLiteral("Select Date Range"), 16, {.start = true}),
                      1);
    // The close button sends nullopt, which tells the caller that no range was chosen. This
    // differs from "Show All Dates", which sends a real range result.
    auto *close = new Tappable(expenseSheetClose(), [this] { closeWith(std::nullopt); });
    close->setObjectName(QStringLiteral("rangeClose"));
    header->addWidget(close);
    column->addLayout(header);

    auto *tabs = new QHBoxLayout();
    tabs->setSpacing(6);
    const QList<QPair<DateRangeSheetModel::Tab, QString>> names{
        {DateRangeSheetModel::Tab::fy, QStringLiteral("Financial Year")},
        {DateRangeSheetModel::Tab::week, QStringLiteral("Week")},
        {DateRangeSheetModel::Tab::quick, QStringLiteral("Presets / Custom")}};
    for (const auto &[tab, name] : names) {
        auto *button = new QPushButton(name);
        button->setObjectName(QStringLiteral("tab:") + name);
        button->setStyleSheet(sheetButtonStyle(m_model.tab() == tab));
        connect(button, &QPushButton::clicked, this, [this, tab] {
            m_model.selectTab(tab);
            rebuild();
        });
        tabs->addWidget(button, 1);
    }
    column->addLayout(tabs);

    // Widgets are made for the selected tab alone. What was chosen on another tab has to be held
    // by the model, because its widgets went away with the old body.
    switch (m_model.tab()) {
        case DateRangeSheetModel::Tab::fy:
            column->addWidget(fyTab());
            break;
        case DateRangeSheetModel::Tab::week:
            column->addWidget(weekTab());
            break;
        case DateRangeSheetModel::Tab::quick:
            column->addWidget(quickTab());
            break;
    }

    auto *summary = new QFrame();
    summary->setObjectName(QStringLiteral("rangeSummary"));
    summary->setStyleSheet(
        QStringLiteral("#rangeSummary { background: #F5F7FA; border-radius: 8px; }"));
    auto *summaryColumn = new QVBoxLayout(summary);
    auto *summaryHead = new QHBoxLayout();
    summaryHead->addWidget(new Semibold(QStringLiteral("Active Filter Summary"), 12,
                                        QStringLiteral("#000000"), {.start = true}),
                           1);
    // The label and the calculated range below it are read from the model at each rebuild. They
    // show what a choice amounts to before "Apply Filter" is pressed.
    auto *chip = new Semibold(m_model.pending().label, 11, appPrimaryColor);
    chip->setObjectName(QStringLiteral("pendingLabel"));
    summaryHead->addWidget(chip);
    summaryColumn->addLayout(summaryHead);
    auto *calculated = new Regular(QStringLiteral("Calculated Range: ") + m_model.calculatedRange(),
                                   11, {.color = QStringLiteral("#727272"), .start = true});
    calculated->setObjectName(QStringLiteral("calculatedRange"));
    summaryColumn->addWidget(calculated);
    column->addWidget(summary);

    auto *buttons = new QHBoxLayout();
    // This closes straight away with the model's all-dates result. It does not go through apply(),
    // so an unfinished choice on a tab cannot hold it back.
    auto *all = new MyButton(QStringLiteral("#EBEBEB"), QStringLiteral("Show All Dates"),
                             QStringLiteral("#000000"),
                             {.onclick = [this] { closeWith(DateRangeSheetModel::allDates()); },
                              .height = 44,
                              .textsize = 14});
    all->setObjectName(QStringLiteral("showAllDates"));
    // The local pointer has the same name as the method and is already in scope inside its own
    // initializer. The click handler therefore has to write this->apply(); a bare apply() would
    // mean the button.
    auto *apply =
        new MyButton(appPrimaryColor, QStringLiteral("Apply Filter"), QStringLiteral("#FFFFFF"),
                     {.onclick = [this] { this->apply(); }, .height = 44, .textsize = 14});
    apply->setObjectName(QStringLiteral("applyFilter"));
    buttons->addWidget(all, 1);
    buttons->addWidget(apply, 1);
    column->addLayout(buttons);
    m_content->addWidget(m_body);
}

QWidget *DateRangeBottomSheet::fyTab() {
    auto *box = new QWidget();
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    auto *head = new QHBoxLayout();
    head->addWidget(
        expenseSheetTitle(QStringLiteral("Financial Year Selection"), 13, {.start = true}), 1);
    head->addWidget(new Regular(QStringLiteral("Apr - Mar Cycle"), 11, {.color = appPrimaryColor}));
    column->addLayout(head);
    auto *row = new QHBoxLayout();
    auto *years = new QComboBox();
    years->setObjectName(QStringLiteral("fySelector"));
    // The suffix is added to the shown text of the first entry alone, and the plain label goes
    // into the item data. The handler below passes that data to chooseFy(), so the model never
    // receives a label ending in " (Current)". The list must start with the current year for the
    // suffix to be true.
    for (qsizetype i = 0; i < m_model.fyLabels().size(); ++i) {
        years->addItem(m_model.fyLabels()[i] + (i == 0 ? QStringLiteral(" (Current)") : QString()),
                       m_model.fyLabels()[i]);
    }
    // The entries and the selection are set before the signal is connected. Otherwise filling the
    // box would count as a choice and start another rebuild, which would fill a new box and so on.
    // If the model's year is not in the list, indexOf() gives -1 and the box shows no selection.
    years->setCurrentIndex(int(m_model.fyLabels().indexOf(m_model.fy())));
    connect(years, &QComboBox::currentIndexChanged, this, [this, years](int index) {
        m_model.chooseFy(years->itemData(index).toString());
        // The rebuild waits for the next turn of the event loop, so the combo box is not hidden
        // and replaced while it is still inside its own signal. With this as the context, the call
        // is dropped if the sheet is destroyed first.
        QTimer::singleShot(0, this, [this] { rebuild(); });
    });
    row->addWidget(years, 1);
    auto *full = new QPushButton(QStringLiteral("Full FY"));
    full->setObjectName(QStringLiteral("fullFy"));
    full->setStyleSheet(sheetButtonStyle(true));
    // Choosing the year that is already selected in the box emits no currentIndexChanged, so this
    // button gives a way to apply the whole of that year.
    connect(full, &QPushButton::clicked, this, [this] {
        m_model._applyFullFy();
        rebuild();
    });
    row->addWidget(full);
    column->addLayout(row);
    return box;
}

// Builds three steps that depend on the model: year, month, then the weeks as tiles. Each rebuild
// asks the model again for the months and weeks on offer, so a change higher up reaches the
// selectors and tiles below it.
QWidget *DateRangeBottomSheet::weekTab() {
    auto *box = new QWidget();
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    auto *head = new QHBoxLayout();
    head->addWidget(expenseSheetTitle(QStringLiteral("Week-Wise Selector"), 13, {.start = true}),
                    1);
    head->addWidget(
        new Regular(QStringLiteral("Target Specific Weeks"), 11, {.color = appPrimaryColor}));
    column->addLayout(head);
    auto *selectors = new QHBoxLayout();
    auto *years = new QComboBox();
    years->setObjectName(QStringLiteral("weekYear"));
    years->setToolTip(QStringLiteral("Financial / Calendar Year"));
    // The year is passed on by position, not by label, so the entries must stay in the same order
    // as yearOpts(). Sorting or filtering them here would make chooseWeekYear() pick a different
    // year.
    for (const YearOpt &option : m_model.yearOpts()) {
        years->addItem(option.label);
    }
    years->setCurrentIndex(int(m_model.yearOpts().indexOf(m_model.weekYear())));
    connect(years, &QComboBox::currentIndexChanged, this, [this](int index) {
        m_model.chooseWeekYear(index);
        QTimer::singleShot(0, this, [this] { rebuild(); });
    });
    auto *months = new QComboBox();
    months->setObjectName(QStringLiteral("weekMonth"));
    months->setToolTip(QStringLiteral("Select Month"));
    // The month number travels as item data and is looked up again with findData(). The position
    // in the box therefore need not match the month number, and the months can come in whatever
    // order the model gives.
    for (const int month : m_model._weekMonths()) {
        months->addItem(DateRangeSheetModel::monthName(month), month);
    }
    months->setCurrentIndex(months->findData(m_model.weekMonth()));
    connect(months, &QComboBox::currentIndexChanged, this, [this, months](int index) {
        m_model.chooseWeekMonth(months->itemData(index).toInt());
        QTimer::singleShot(0, this, [this] { rebuild(); });
    });
    selectors->addWidget(years, 1);
    selectors->addWidget(months, 1);
    column->addLayout(selectors);
    column->addWidget(new Regular(QStringLiteral("Select Week in Month"), 11,
                                  {.color = QStringLiteral("#727272"), .start = true}));
    auto *grid = new QGridLayout();
    const QList<DateRangeSheetModel::Week> weeks = m_model._weeks();
    // Tiles fill two columns from left to right, so the fifth week (i = 4) lands in row 2, column
    // 0. The titles and object names count from 1 but the model counts from 0: the tile "week:3"
    // calls _selectWeek(2).
    for (int i = 0; i < weeks.size(); ++i) {
        grid->addWidget(
            tile(QStringLiteral("week:%1").arg(i + 1), QStringLiteral("Week %1").arg(i + 1),
                 sheetDay(weeks[i].first, "dd MMM") + QStringLiteral(" – ") +
                     sheetDay(weeks[i].last, "dd MMM"),
                 m_model.tab() == DateRangeSheetModel::Tab::week && m_model.weekIndex() == i,
                 [this, i] {
                     m_model._selectWeek(i);
                     rebuild();
                 }),
            i / 2, i % 2);
    }
    column->addLayout(grid);
    return box;
}

QWidget *DateRangeBottomSheet::quickTab() {
    auto *box = new QWidget();
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(expenseSheetTitle(QStringLiteral("Quick Presets"), 13, {.start = true}));
    const QDate t = m_model.today();
    // The first and last day are worked out for the subtitle of "This Month". With today at 10
    // February 2024, daysInMonth() is 29 and the tile reads "Feb 01 - Feb 29".
    const QDate monthStart(t.year(), t.month(), 1);
    const QDate monthEnd(t.year(), t.month(), t.daysInMonth());
    // Each entry holds a key, a title and a subtitle. The dates in the subtitles are for reading
    // only: a tap sends the key to _applyPreset(), and the same key is compared with presetKey()
    // to mark the tile. A change to a key here must be matched in the model.
    const QList<std::array<QString, 3>> presets{
        {QStringLiteral("today"), QStringLiteral("Today"), sheetDay(t, "dd MMM yyyy")},
        {QStringLiteral("yesterday"), QStringLiteral("Yesterday"),
         sheetDay(t.addDays(-1), "dd MMM yyyy")},
        {QStringLiteral("last7"), QStringLiteral("Last 7 Days"), QStringLiteral("Rolling 7 days")},
        {QStringLiteral("thisMonth"), QStringLiteral("This Month"),
         sheetDay(monthStart, "MMM dd") + QStringLiteral(" - ") + sheetDay(monthEnd, "MMM dd")}};
    auto *grid = new QGridLayout();
    for (int i = 0; i < presets.size(); ++i) {
        const QString key = presets[i][0];
        grid->addWidget(tile(QStringLiteral("preset:") + key, presets[i][1], presets[i][2],
                             m_model.presetKey() == key,
                             [this, key] {
                                 m_model._applyPreset(key);
                                 rebuild();
                             }),
                        i / 2, i % 2);
    }
    column->addLayout(grid);
    column->addWidget(expenseSheetTitle(QStringLiteral("Custom Date Range"), 13, {.start = true}));
    auto *fields = new QHBoxLayout();
    // One loop makes both fields, with true for the start and false for the end. A field without a
    // date shows its own name in grey as a placeholder; one with a date shows it in black, such as
    // "05-03-2024".
    for (const bool from : {true, false}) {
        const std::optional<QDate> day = from ? m_model.customFrom() : m_model.customTo();
        const QString name = from ? QStringLiteral("From Date") : QStringLiteral("To Date");
        auto *field = new QPushButton(day ? sheetDay(*day, "dd-MM-yyyy") : name);
        field->setObjectName(from ? QStringLiteral("customFrom") : QStringLiteral("customTo"));
        field->setStyleSheet(QStringLiteral("QPushButton { background: #FFFFFF; border: 1px solid "
                                            "#D3D3D3; border-radius: 6px; padding: 10px; "
                                            "color: %1; text-align: left; }")
                                 .arg(day ? QStringLiteral("#000000") : QStringLiteral("#727272")));
        connect(field, &QPushButton::clicked, this, [this, from] { pickCustom(from); });
        fields->addWidget(field, 1);
    }
    column->addLayout(fields);
    return box;
}

// Makes a two-line button for the week and preset grids. The state is also kept as the "selected"
// property, so it can be read without parsing the style. onTap is copied into the connection
// because the reference is gone by the time of the click.
QWidget *DateRangeBottomSheet::tile(const QString &name, const QString &title,
                                    const QString &subtitle, bool selected,
                                    std::function<void()> onTap) {
    auto *button = new QPushButton(title + QLatin1Char('\n') + subtitle);
    button->setObjectName(name);
    button->setProperty("selected", selected);
    button->setStyleSheet(sheetButtonStyle(selected));
    connect(button, &QPushButton::clicked, this, [onTap] { onTap(); });
    return button;
}

// Opens the date picker at the date already set, or at today when there is none, within the limits
// given by the model. Cancelling leaves both custom dates as they were. A picked date goes into
// the model and is shown, but the sheet stays open until the user applies it.
void DateRangeBottomSheet::pickCustom(bool from) {
    const std::optional<QDate> day = from ? m_model.customFrom() : m_model.customTo();
    showAppDatePicker(
        this, day.value_or(m_model.today()), m_model.firstPickable(), m_model.lastPickable(),
        Completion<std::optional<QDate>>(this, [this, from](const std::optional<QDate> &picked) {
            if (!picked) {
                return;
            }
            if (from) {
                m_model.setCustomFrom(picked);
            } else {
                m_model.setCustomTo(picked);
            }
            rebuild();
        }));
}

void DateRangeBottomSheet::apply() {
    const DateRangeSheetModel::Applied applied = m_model._apply();
    // A result without a range carries the reason in refusal. The notice shows it and the sheet
    // stays open, so the user can correct the choice without starting again.
    if (!applied.range) {
        presentNotice({Notice::Kind::SnackBar, applied.refusal, QString(), this});
        return;
    }
    closeWith(applied.range);
}

// Nullopt becomes an invalid QVariant, which show() turns back into nullopt for the caller. If the
// sheet is not inside a route, nothing happens.
void DateRangeBottomSheet::closeWith(const std::optional<DateRangeResult> &range) {
    if (NavRoute *route = NavRoute::of(this)) {
        route->close(range ? QVariant::fromValue(*range) : QVariant());
    }
}

namespace DateRangeSelector {

NavRoute *show(QWidget *context, const QStringList &financialYears, const DateRangeResult &current,
               Completion<std::optional<DateRangeResult>> done, std::optional<QDate> today) {
    Util::AdaptiveSheetOptions options;
    options.showCloseButton = false;
    options.maxDialogWidth = 560;
    // The day is settled once, before the sheet opens, and the builder captures it by value. The
    // model keeps that same today for as long as the sheet is open, even past midnight. A caller
    // can pass its own day in place of the shop clock's.
    const QDate day = today.value_or(ShopClock::today());
    return Util::showAdaptiveSheet(
        context,
        [financialYears, current, day](QWidget *parent) {
            return new DateRangeBottomSheet(financialYears, current, day, parent);
        },
        Completion<QVariant>([done](const QVariant &value) {
            // The route delivers an untyped value, so it is checked before it is unpacked. An
            // empty value or one of another type counts as no choice, and done() is called with
            // nullopt rather than with a default range.
            if (value.canConvert<DateRangeResult>() && value.isValid()) {
                done(value.value<DateRangeResult>());
            } else {
                done(std::nullopt);
            }
        }),
        options);
}

}  // namespace DateRangeSelector
