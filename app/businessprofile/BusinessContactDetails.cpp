/*
 * Lets the user choose working days and set opening and closing times for each of them. The day
 * name is the shared key: m_days holds whether a day is on, m_hours its times and m_chips its
 * button. A click on a chip goes to _toggleDay, and a click on a time goes to _selectTime. Both
 * update these maps and then call rebuildHours, which draws the hours section again from them.
 */
#include "businessprofile/BusinessContactDetails.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <algorithm>

#include "components/CustomToggleSwitch.h"

BusinessContactDetails::BusinessContactDetails(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("BusinessContactDetails"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget(scroll);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 8, 16, 8);
    auto *intro = new QLabel(
        QStringLiteral(
            "Update your contact details to stay in touch with your customers in real time."),
        content);
    intro->setWordWrap(true);
    intro->setStyleSheet(QStringLiteral("color: #797C7B; font-size: 14px;"));
    column->addWidget(intro);

    auto *chips = new QGridLayout;
    chips->setHorizontalSpacing(8);
    chips->setVerticalSpacing(12);
    const QString primary = palette().color(QPalette::Highlight).name();
    for (int i = 0; i < dayNames().size(); ++i) {
        const QString &day = dayNames()[i];
        auto *chip = new QPushButton(day, content);
        chip->setObjectName(QStringLiteral("day_") + day);
        chip->setCheckable(true);
        chip->setFixedSize(100, 40);
        chip->setStyleSheet(
            QStringLiteral("QPushButton { border-radius: 20px; border: 1px solid %1;"
                           " background: white; color: %1; }"
                           "QPushButton:checked { background: %1; color: white;"
                           " border-color: white; }")
                .arg(primary));
        // Listens to clicked, which setChecked does not emit, so _toggleDay can set the chip
        // without calling itself again. The day is captured by value.
        connect(chip, &QPushButton::clicked, this, [this, day] { _toggleDay(day); });
        m_chips.insert(day, chip);
        // Three chips to a line: Sunday, at index 6, lands alone in row 2, column 0.
        chips->addWidget(chip, i / 3, i % 3);
    }
    column->addLayout(chips);

    m_hoursBox = new QWidget(content);
    m_hoursLayout = new QVBoxLayout(m_hoursBox);
    m_hoursLayout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_hoursBox);

    auto *offRow = new QHBoxLayout;
    auto *off = new QLabel(QStringLiteral("Today’s Off"), content);
    off->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 16px;"));
    offRow->addWidget(off);
    offRow->addStretch(1);
    // Keeps its own position and nothing else.
    auto *toggle = new CustomToggleSwitch(false, {}, content);
    toggle->setObjectName(QStringLiteral("todayOff"));
    offRow->addWidget(toggle);
    column->addLayout(offRow);
    column->addStretch(1);
    // The content has its layout and children before it is handed over, because a scroll area does
    // not show a widget whose layout is added afterwards. The scroll area then owns it.
    scroll->setWidget(content);
    outer->addWidget(scroll);
    // No day is on yet, so this first call hides the hours section.
    rebuildHours();
}

// These names are shown as labels, used as map keys and built into object names. Their order is
// also the order in which the hours are listed.
const QStringList &BusinessContactDetails::dayNames() {
    static const QStringList names{QStringLiteral("Monday"),    QStringLiteral("Tuesday"),
                                   QStringLiteral("Wednesday"), QStringLiteral("Thursday"),
                                   QStringLiteral("Friday"),    QStringLiteral("Saturday"),
                                   QStringLiteral("Sunday")};
    return names;
}

// A missing or invalid time gives "--:--". Otherwise both parts are padded to two digits: 13:07
// becomes "01:07 PM".
QString BusinessContactDetails::formatTime(const std::optional<QTime> &time) {
    if (!time || !time->isValid()) {
        return QStringLiteral("--:--");
    }
    const int hour = time->hour();
    // Hours 0 and 12 both leave a remainder of 0 and have to read as 12: 00:05 becomes "12:05 AM"
    // and 12:00 becomes "12:00 PM".
    const int twelve = hour % 12 == 0 ? 12 : hour % 12;
    return QStringLiteral("%1:%2 %3")
        .arg(twelve, 2, 10, QLatin1Char('0'))
        .arg(time->minute(), 2, 10, QLatin1Char('0'))
        .arg(hour < 12 ? QStringLiteral("AM") : QStringLiteral("PM"));
}

// A day not seen before counts as off, so its first toggle turns it on. Switching a day off
// discards its times, and switching it on again starts from 9:00 to 18:00.
void BusinessContactDetails::_toggleDay(const QString &day) {
    const bool on = !m_days.value(day, false);
    m_days[day] = on;
    if (on) {
        m_hours[day] = Hours{QTime(9, 0), QTime(18, 0)};
    } else {
        m_hours.remove(day);
    }
    if (QPushButton *chip = m_chips.value(day)) {
        // A click has already flipped the chip, but a direct call to this method has not. Setting
        // it from the new state makes both cases agree.
        chip->setChecked(on);
    }
    rebuildHours();
}

void BusinessContactDetails::_selectTime(QWidget *context, const QString &day, bool isStart) {
    const Hours current = m_hours.value(day);
    const std::optional<QTime> slot = isStart ? current.start : current.end;
    // The dialog needs a parent so that it does not outlive its window, and the page stands in
    // when no context is given.
    auto *dialog = new QDialog(context != nullptr ? context : this);
    dialog->setObjectName(QStringLiteral("timePicker"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto *column = new QVBoxLayout(dialog);
    // A day without a stored time opens at 9:00, for the start and the end alike.
    auto *edit = new QTimeEdit(slot.value_or(QTime(9, 0)), dialog);
    edit->setObjectName(QStringLiteral("timeEdit"));
    edit->setDisplayFormat(QStringLiteral("hh:mm AP"));
    column->addWidget(edit);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    column->addWidget(buttons);
    // Runs on OK only, so Cancel keeps the old time. The entry is looked up again by day, since
    // the copy read above would not change the map.
    connect(dialog, &QDialog::accepted, this, [this, edit, day, isStart] {
        Hours &hours = m_hours[day];
        (isStart ? hours.start : hours.end) = edit->time();
        rebuildHours();
    });
    dialog->open();
    edit->setFocus();
}

// Clears the section and draws a name and two time buttons for each day that is on.
void BusinessContactDetails::rebuildHours() {
    while (QLayoutItem *item = m_hoursLayout->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            // Removed widgets stay visible until they are really deleted, so they are hidden at
            // once.
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    // A day switched off stays in the map with the value false, so the values must be tested; a
    // map that is not empty proves nothing.
    const bool any = std::any_of(m_days.cbegin(), m_days.cend(), [](bool on) { return on; });
    m_hoursBox->setVisible(any);
    if (!any) {
        return;
    }
    auto *heading = new QLabel(QStringLiteral("Working Hours"), m_hoursBox);
    heading->setStyleSheet(QStringLiteral("font-size: 16px;"));
    m_hoursLayout->addWidget(heading);
    // Walks the fixed day list instead of the map, so the days appear from Monday to Sunday in
    // whatever order they were switched on.
    for (const QString &day : dayNames()) {
        if (!m_days.value(day, false)) {
            continue;
        }
        auto *name = new QLabel(day, m_hoursBox);
        name->setStyleSheet(QStringLiteral("font-size: 14px; font-weight: 600; color: %1;")
                                .arg(palette().color(QPalette::Highlight).name()));
        m_hoursLayout->addWidget(name);
        auto *row = new QWidget(m_hoursBox);
        auto *rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        const Hours hours = m_hours.value(day);
        for (const bool isStart : {true, false}) {
            auto *box = new QPushButton(
                QStringLiteral("🕒 ") + formatTime(isStart ? hours.start : hours.end), row);
            box->setObjectName((isStart ? QStringLiteral("start_") : QStringLiteral("end_")) + day);
            // The page is passed as the dialog's parent, not this button. Accepting a time
            // rebuilds the section and deletes the button, which would take a dialog parented to
            // it along.
            connect(box, &QPushButton::clicked, this,
                    [this, day, isStart] { _selectTime(this, day, isStart); });
            rowLayout->addWidget(box, 1);
        }
        m_hoursLayout->addWidget(row);
    }
}
