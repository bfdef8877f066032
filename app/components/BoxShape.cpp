/*
 * Traces a closed outline clockwise from the top edge, after shrinking the four radii by one
 * shared factor so that neighbouring corners do not overlap.
 */
#include "components/BoxShape.h"

#include <algorithm>

QPainterPath roundedBoxPath(const QRectF &rect, CornerRadii r) {
    const auto fit = [](qreal side, qreal a, qreal b) {
        return a + b > side && a + b > 0 ? side / (a + b) : 1.0;
    };
    // The tightest side sets the factor for all four corners, which keeps their proportions: at
    // 100 by 40 with radii of 30, the height gives 40 / 60, so each becomes 20.
    const qreal scale = std::min({1.0, fit(rect.width(), r.topLeft, r.topRight),
                                  fit(rect.width(), r.bottomLeft, r.bottomRight),
                                  fit(rect.height(), r.topLeft, r.bottomLeft),
                                  fit(rect.height(), r.topRight, r.bottomRight)});
    const qreal tl = std::max(0.0, r.topLeft * scale);
    const qreal tr = std::max(0.0, r.topRight * scale);
    const qreal br = std::max(0.0, r.bottomRight * scale);
    const qreal bl = std::max(0.0, r.bottomLeft * scale);

    QPainterPath path;
    path.moveTo(rect.left() + tl, rect.top());
    path.lineTo(rect.right() - tr, rect.top());
    // Qt counts angles counter-clockwise from three o'clock, so 90 with a sweep of -90 runs
    // clockwise from the top to the right side.
    path.arcTo(QRectF(rect.right() - 2 * tr, rect.top(), 2 * tr, 2 * tr), 90, -90);
    path.lineTo(rect.right(), rect.bottom() - br);
    path.arcTo(QRectF(rect.right() - 2 * br, rect.bottom() - 2 * br, 2 * br, 2 * br), 0, -90);
    path.lineTo(rect.left() + bl, rect.bottom());
    path.arcTo(QRectF(rect.left(), rect.bottom() - 2 * bl, 2 * bl, 2 * bl), 270, -90);
    path.lineTo(rect.left(), rect.top() + tl);
    path.arcTo(QRectF(rect.left(), rect.top(), 2 * tl, 2 * tl), 180, -90);
    path.closeSubpath();
    return path;
}
