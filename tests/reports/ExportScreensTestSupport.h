/*
 * Finds widgets that are on screen, drives them with real mouse and key events, and reads back
 * what the window shows. Lookups feed the actions: a shown child goes straight into a click, and
 * the date picker is first waited for, then moved and closed. Failure comes back as null, false or
 * an empty value, not as an assertion, so the calling test decides what it means.
 */
#pragma once

#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include "core/theme/AppFonts.h"
#include "shared/WidgetWaits.h"
#include "ui/AppDatePickerDialog.h"
#include "ui/NoticeHost.h"

// What the export screens' tests share: finding shown widgets, clicking them, the pickers.
namespace exportstest {

// A child inside a hidden parent is passed over too, since visibility counts the ancestors. A null
// root gives null, so one lookup can be the root of the next.
template <class T = QWidget>
T *shownChild(QWidget *root, const QString &name = {}) {
    if (root == nullptr) {
        return nullptr;
    }
    for (T *child : root->findChildren<T *>(name)) {
        if (child->isVisible()) {
            return child;
        }
    }
    return nullptr;
}

inline bool clickOn(QWidget *widget) {
    if (widget == nullptr) {
        return false;
    }
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    widgetwaits::runQueued();
    return true;
}

inline QByteArray fixtureBytes(const QString &name) {
    QFile file(qEnvironmentVariable("TANDIRO_FIXTURES") + QLatin1Char('/') + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline AppDatePickerDialog *picker(QWidget *root) {
    AppDatePickerDialog *dialog = nullptr;
    (void)QTest::qWaitFor(
        [&] {
            // The picker may be a window of its own, so the top-level windows are searched before
            // the children of root.
            for (QWidget *top : QApplication::topLevelWidgets()) {
                if (auto *d = qobject_cast<AppDatePickerDialog *>(top); d && d->isVisible()) {
                    dialog = d;
                }
            }
            if (dialog == nullptr) {
                dialog = shownChild<AppDatePickerDialog>(root);
            }
            return dialog != nullptr;
        },
        3000);
    return dialog;
}

// Days moved with the arrow keys on the calendar, then OK or Cancel.
inline bool pick(QWidget *root, int days, bool accept) {
    AppDatePickerDialog *dialog = picker(root);
    if (dialog == nullptr) {
        return false;
    }
    auto *view = dialog->calendar()->findChild<QTableView *>();
    view->setFocus();
    // The sign gives the key and the size the count: -3 presses Left three times, 0 presses
    // nothing.
    for (int i = 0; i < qAbs(days); ++i) {
        QTest::keyClick(view, days < 0 ? Qt::Key_Left : Qt::Key_Right);
    }
    QPushButton *button =
        dialog->buttons()->button(accept ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel);
    QTest::mouseClick(button, Qt::LeftButton);
    widgetwaits::runQueued();
    return true;
}

// Opens the drop-down with the mouse and takes the entry at row with the keys.
inline bool chooseEntry(QComboBox *box, int row) {
    if (box == nullptr) {
        return false;
    }
    QTest::mouseClick(box, Qt::LeftButton);
    if (!QTest::qWaitFor([box] { return box->view()->isVisible(); }, 2000)) {
        return false;
    }
    QWidget *view = box->view();
    // With no current entry the row is -1 and counts as 0. From row 2 to row 0 the first loop does
    // nothing and the second presses Up twice.
    const int from = qMax(0, box->view()->currentIndex().row());
    for (int i = from; i < row; ++i) {
        QTest::keyClick(view, Qt::Key_Down);
    }
    for (int i = from; i > row; --i) {
        QTest::keyClick(view, Qt::Key_Up);
    }
    QTest::keyClick(view, Qt::Key_Return);
    return QTest::qWaitFor([box, row] { return box->currentIndex() == row; }, 2000);
}

inline QString snackBar(QWidget *window) {
    NoticeHost *host = NoticeHost::forWindow(window);
    return host ? host->currentSnackBarText() : QString();
}

inline bool shoot(QWidget *widget, const QString &name) {
    // Grabbing before the layout has settled would picture widgets at passing sizes.
    if (!widgetwaits::laidOut(widget)) {
        return false;
    }
    QDir().mkpath(QStringLiteral(TANDIRO_REPORT_SHOTS));
    return widget->grab().save(QStringLiteral(TANDIRO_REPORT_SHOTS "/") + name +
                               QStringLiteral(".png"));
}

}  // namespace exportstest
