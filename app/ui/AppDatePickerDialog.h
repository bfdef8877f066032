#pragma once

#include <QDate>
#include <QDialog>

#include <optional>

#include "core/async/Completion.h"

class QCalendarWidget;
class QDialogButtonBox;
class QLabel;

// The date picker in the app's colours: a header in the primary colour showing the
// chosen date, a month calendar limited to the allowed range, Cancel and OK.
class AppDatePickerDialog final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AppDatePickerDialog)
public:
    // Dates outside [firstDate, lastDate] cannot be chosen; the initial date is kept
    // inside that range.
    AppDatePickerDialog(QDate initialDate, QDate firstDate, QDate lastDate,
                        QWidget *parent = nullptr);

    QDate selectedDate() const;
    QCalendarWidget *calendar() const { return m_calendar; }
    QDialogButtonBox *buttons() const { return m_buttons; }

private:
    void showDate(QDate date);

    QLabel *m_headerDate;
    QCalendarWidget *m_calendar;
    QDialogButtonBox *m_buttons;
};

// Opens the picker over the context's window without blocking and calls `done` once
// with the chosen date, or with nothing when it was cancelled or closed. Returns the
// open dialog, or null (and answers nothing) when the context has left its window.
AppDatePickerDialog *showAppDatePicker(QWidget *context, QDate initialDate, QDate firstDate,
                                       QDate lastDate, Completion<std::optional<QDate>> done);
