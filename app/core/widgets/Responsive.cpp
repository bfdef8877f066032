/*
 * Classifies a window as mobile or desktop by its width. The widget overloads measure with
 * windowWidth and hand the number to the qreal ones; with no window to measure, NaN makes both
 * answer false.
 */
#include "core/widgets/Responsive.h"

#include <QWidget>

#include <cmath>
#include <limits>

#include "core/widgets/Navigator.h"

bool Responsive::isMobile(qreal logicalWidth) {
    // NaN compares false, so a width that is not a number is never narrow.
    return logicalWidth < mobileBelow;
}

bool Responsive::isDesktop(qreal logicalWidth) {
    return logicalWidth >= desktopFrom;
}

bool Responsive::isMobile(const QWidget *context) {
    return isMobile(windowWidth(context));
}

bool Responsive::isDesktop(const QWidget *context) {
    return isDesktop(windowWidth(context));
}

qreal Responsive::windowWidth(const QWidget *context) {
    if (context == nullptr) {
        context = navigatorKey.currentState();
    }
    if (context == nullptr) {
        return std::numeric_limits<qreal>::quiet_NaN();
    }
    // Measures the top-level window, however narrow the widget itself is.
    return context->window()->width();
}
