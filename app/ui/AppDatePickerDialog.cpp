/*
 * Builds a date dialog around a calendar widget and opens it without blocking the caller. The
 * calendar holds the chosen date; the header is only a view of it, refreshed when the selection
 * changes. Colours are computed from the app's theme globals once during construction and again
 * through the theme notifier. The opening function turns the dialog's outcome into one answer,
 * whether it was accepted, rejected or destroyed before finishing.
 */
#include "ui/AppDatePickerDialog.h"

#include <QCalendarWidget>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

#include "core/container/AppGlobals.h"
#include "core/text/ShopClock.h"
#include "core/theme/AppFonts.h"
#include "core/theme/HexColor.h"
#include "core/theme/ThemeNotifier.h"
#include "ui/ScreenNotices.h"

namespace {

struct PickerColours {
    QColor primary;
    QColor surface;
    QColor onSurface;
};

// Reads the globals on each call and stores nothing, so a later call picks up a changed theme.
PickerColours pickerColours() {
    return {HexColor(appPrimaryColor), appIsDark ? QColor(0x1D, 0x26, 0x2C) : QColor(Qt::white),
            appIsDark ? QColor(Qt::white) : QColor(Qt::black)};
}

QPalette pickerPalette(const QPalette &base) {
    const PickerColours c = pickerColours();
    QPalette p = base;
    p.setColor(QPalette::Window, c.surface);
    p.setColor(QPalette::Base, c.surface);
    p.setColor(QPalette::AlternateBase, c.surface);
    p.setColor(QPalette::Button, c.surface);
    p.setColor(QPalette::WindowText, c.onSurface);
    p.setColor(QPalette::Text, c.onSurface);
    // The dark palette's accent is black, which would not read on its surface.
    p.setColor(QPalette::ButtonText, appIsDark ? c.onSurface : c.primary);
    p.setColor(QPalette::Highlight, c.primary);
    p.setColor(QPalette::HighlightedText, Qt::white);
    return p;
}

}  // namespace

AppDatePickerDialog::AppDatePickerDialog(QDate initialDate, QDate firstDate, QDate lastDate,
                                         QWidget *parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("appDatePicker"));
    setWindowTitle(QStringLiteral("Select date"));
    setAutoFillBackground(true);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 8);
    layout->setSpacing(0);

    auto *header = new QWidget(this);
    header->setObjectName(QStringLiteral("datePickerHeader"));
    header->setAutoFillBackground(true);
    auto *headerLayout = new QVBoxLayout(header);
    headerLayout->setContentsMargins(24, 16, 24, 16);
    auto *headerTitle = new QLabel(QStringLiteral("Select date"), header);
    headerTitle->setFont(AppFonts::font(QStringLiteral("Roboto"), 12, 500));
    m_headerDate = new QLabel(header);
    m_headerDate->setObjectName(QStringLiteral("datePickerHeaderDate"));
    m_headerDate->setFont(AppFonts::font(QStringLiteral("Roboto"), 28, 400));
    headerLayout->addWidget(headerTitle);
    headerLayout->addWidget(m_headerDate);
    layout->addWidget(header);

    // An invalid limit means that side was left open and gets a wide default.
    QDate first = firstDate.isValid() ? firstDate : QDate(1900, 1, 1);
    QDate last = lastDate.isValid() ? lastDate : QDate(2100, 12, 31);
    // A reversed range shrinks to the single day first, because qBound below needs its lower limit
    // not to exceed the upper. With first 10 May and last 1 May, only 10 May can be chosen.
    if (last < first) {
        last = first;
    }
    QDate initial = initialDate.isValid() ? initialDate : ShopClock::today();
    initial = qBound(first, initial, last);

    m_calendar = new QCalendarWidget(this);
    m_calendar->setObjectName(QStringLiteral("datePickerCalendar"));
    m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    m_calendar->setDateRange(first, last);
    m_calendar->setSelectedDate(initial);
    layout->addWidget(m_calendar);

    m_buttons = new QDialogButtonBox(QDialogButtonBox::Cancel | QDialogButtonBox::Ok, this);
    m_buttons->setContentsMargins(16, 8, 16, 0);
    for (QAbstractButton *button : m_buttons->buttons()) {
        if (auto *push = qobject_cast<QPushButton *>(button)) {
            push->setFlat(true);
        }
    }
    layout->addWidget(m_buttons);

    // Captures header by value because it is a local pointer and this lambda runs again after the
    // constructor has returned. The header gets its own palette, since its background is the
    // primary colour and not the surface.
    const auto colours = [this, header] {
        const QPalette p = pickerPalette(palette());
        setPalette(p);
        QPalette hp = header->palette();
        hp.setColor(QPalette::Window, pickerColours().primary);
        hp.setColor(QPalette::WindowText, Qt::white);
        header->setPalette(hp);
        m_calendar->setPalette(p);
        for (QAbstractButton *button : m_buttons->buttons()) {
            button->setPalette(p);
        }
    };
    colours();
    ThemeNotifier::follow(this, colours);

    connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_calendar, &QCalendarWidget::selectionChanged, this,
            [this] { showDate(m_calendar->selectedDate()); });
    // Double-clicking a day or pressing Enter on it accepts the dialog, as OK does.
    connect(m_calendar, &QCalendarWidget::activated, this, &QDialog::accept);
    // A year typed in the calendar's year box only turns its page; the date it picks is the
    // same day and month in that year, kept inside the allowed range.
    if (auto *year = m_calendar->findChild<QSpinBox *>(QStringLiteral("qt_calendar_yearedit"))) {
        connect(year, &QSpinBox::editingFinished, this, [this, year] {
            const QDate selected = m_calendar->selectedDate();
            // editingFinished also arrives when the box merely loses focus; with the year
            // unchanged there is nothing to move.
            if (year->value() == selected.year()) {
                return;
            }
            // The first of the month exists in any valid year, so it can tell the month's length
            // there. From 29 February 2024 to 2023, the length is 28 and the date becomes 28
            // February 2023.
            const QDate month(year->value(), selected.month(), 1);
            const QDate moved(month.year(), month.month(),
                              std::min(selected.day(), month.daysInMonth()));
            if (moved.isValid()) {
                // Setting the date emits selectionChanged when it differs, which also updates the
                // header. With a maximum of 15 June 2024, moving 20 August 2023 to 2024 gives 15
                // June 2024.
                m_calendar->setSelectedDate(
                    qBound(m_calendar->minimumDate(), moved, m_calendar->maximumDate()));
            }
        });
    }
    // The initial date was set before selectionChanged was connected, so the header needs this
    // first fill.
    showDate(initial);
}

QDate AppDatePickerDialog::selectedDate() const {
    return m_calendar->selectedDate();
}

void AppDatePickerDialog::showDate(QDate date) {
    // Day and month names come from the default locale, while the order of the parts is fixed: in
    // English, "Tue, 5 Mar 2024".
    m_headerDate->setText(QLocale().toString(date, QStringLiteral("ddd, d MMM yyyy")));
}

AppDatePickerDialog *showAppDatePicker(QWidget *context, QDate initialDate, QDate firstDate,
                                       QDate lastDate, Completion<std::optional<QDate>> callback) {
    const Completion<std::optional<QDate>> done(context, std::move(callback));
    QWidget *window = noticeWindowFor(context);
    if (!window) {
        // Answers from the event loop, so the callback does not run before this function has
        // returned null.
        QTimer::singleShot(0, [done] { done(std::nullopt); });
        return nullptr;
    }
    auto *dialog = new AppDatePickerDialog(initialDate, firstDate, lastDate, window);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Shared by both handlers below and owned by them, so it does not depend on the dialog's
    // lifetime.
    auto answered = std::make_shared<bool>(false);
    // Runs while the dialog still exists, so its date can be read here. The flag is set before the
    // callback, so if the callback leads to the dialog's destruction, the other handler stays
    // silent.
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, done, answered](int result) {
        *answered = true;
        done(result == QDialog::Accepted ? std::optional<QDate>(dialog->selectedDate())
                                         : std::nullopt);
    });
    // Closed with its window: the caller still hears once.
    QObject::connect(dialog, &QObject::destroyed, [done, answered] {
        if (!*answered) {
            *answered = true;
            done(std::nullopt);
        }
    });
    // Returns at once, and both handlers are already connected by then.
    dialog->open();
    return dialog;
}
