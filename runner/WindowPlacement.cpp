/*
 * Fits a window into a screen area: shrinks it if needed, then shifts it so the frame stays inside
 * too. Origin, size and result describe the inner rectangle, without the frame.
 */
#include "runner/WindowPlacement.h"

#include <QtGlobal>

namespace runner {

QRect placeWithin(const QRect &available, QPoint origin, QSize size, const QMargins &frame) {
    // With no known area the request is returned unchanged.
    if (available.isEmpty()) {
        return {origin, size};
    }
    const int frameWidth = frame.left() + frame.right();
    const int frameHeight = frame.top() + frame.bottom();
    // In a 1366x728 area at 0,0 with frame margins 8, 31, 8, 8 (left, top, right, bottom),
    // 1280x720 at 10,10 becomes 1280x689 at 10,31.
    const QSize fits(qMax(1, qMin(size.width(), available.width() - frameWidth)),
                     qMax(1, qMin(size.height(), available.height() - frameHeight)));
    // The outer rectangle, frame included, kept inside the area.
    const int outerWidth = fits.width() + frameWidth;
    const int outerHeight = fits.height() + frameHeight;
    // QRect::right() is left + width - 1, hence the + 1. The qMax keeps the upper bound from
    // dropping below the lower one when the window is wider than the area; the left edge then
    // wins.
    const int left = qBound(available.left(), origin.x() - frame.left(),
                            qMax(available.left(), available.right() + 1 - outerWidth));
    const int top = qBound(available.top(), origin.y() - frame.top(),
                           qMax(available.top(), available.bottom() + 1 - outerHeight));
    return {QPoint(left + frame.left(), top + frame.top()), fits};
}

}  // namespace runner
