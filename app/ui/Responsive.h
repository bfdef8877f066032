#pragma once

#include <QtGlobal>

class QWidget;

// The two layout breakpoints of the app, on the logical width of the window.
class Responsive final {
public:
    static constexpr qreal mobileBelow = 450;
    static constexpr qreal desktopFrom = 950;

    // Narrow layout: bottom sheets instead of dialogs, pages full screen.
    static bool isMobile(qreal logicalWidth);
    static bool isDesktop(qreal logicalWidth);

    // The same on the window that holds context (the root navigator's window when
    // context is null or not yet in a shown window).
    static bool isMobile(const QWidget *context);
    static bool isDesktop(const QWidget *context);

    // The logical width the two tests read; NaN when there is no window at all.
    static qreal windowWidth(const QWidget *context);
};
