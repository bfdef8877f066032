#pragma once

#include <QColor>
#include <QString>

class QObject;
class QWidget;

// How long each kind of notice stays on screen, in milliseconds.
struct NoticeDurations {
    int snackBarMs = 4000;        // Util::showSnackBar, the one that replaces
    int queuedSnackBarMs = 3000;  // showSnackBar, the one that waits its turn
    int toastMs = 2000;
};

NoticeDurations noticeDurations();
void setNoticeDurations(const NoticeDurations &durations);  // tests shorten them

// Draws the notices of code without a screen (showWarning, showsuccess,
// handleApiError) on the main window. Called once by the entry point.
void installNoticePresenter();

// A snack bar with the text on the optional background, shown after the one on screen
// has gone. Does nothing when the context has left its window.
void showSnackBar(QWidget *context, const QString &text, const QColor &backgroundColor = {});

// The window a notice for `context` belongs on: the context's own window while it is
// shown, the active (else the first visible) window when there is no context, and
// nothing when the context is no longer on screen.
QWidget *noticeWindowFor(QObject *context);
