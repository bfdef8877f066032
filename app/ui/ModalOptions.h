#pragma once

#include <QColor>
#include <QWidget>

// How a modal route is laid out above the routes below it.
struct ModalOptions {
    enum class Placement {
        Centre,  // a dialog: centred, inside the margin
        Bottom,  // a bottom sheet: along the bottom edge
        Fill,    // the whole navigator
    };
    Placement placement = Placement::Centre;
    QColor barrierColor{0, 0, 0, 138};  // black at 54 %
    // A tap on the barrier, or Escape, is a back request.
    bool barrierDismissible = true;
    // Bottom sheets only: dragging the sheet down closes it.
    bool draggable = false;
    int margin = 0;                  // around a centred dialog
    int maxWidth = QWIDGETSIZE_MAX;  // of the content
    // Centre and Bottom: the content takes the whole width allowed, else only the
    // width it asks for.
    bool fullWidth = true;
    qreal maxHeightFactor = 1.0;  // of the navigator's height
    qreal backdropBlurSigma = 0;  // blurs what lies behind the barrier
};
