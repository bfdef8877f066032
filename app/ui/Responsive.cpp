#include "ui/Responsive.h"

#include <QWidget>

#include <cmath>
#include <limits>

#include "ui/Navigator.h"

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
    // A screen still being made has no window of its own yet: it will live in the
    // root navigator's.
    if (context == nullptr || !context->window()->isVisible()) {
        if (Navigator *root = navigatorKey.currentState()) {
            context = root;
        }
    }
    if (context == nullptr) {
        return std::numeric_limits<qreal>::quiet_NaN();
    }
    return context->window()->width();
}
