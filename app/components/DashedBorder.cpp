/*
 * Turns each side of a box into a list of dashes measured as distances along one closed outline,
 * then strokes them with that side's colour and width. paint() builds the outline and the four
 * runs, runDashes() divides a run, and strokePathStretch() follows the outline between two
 * distances. The runs must use the same starting point and direction as the path, or the dashes
 * land on the wrong side.
 */
#include "components/DashedBorder.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

QList<QPair<qreal, qreal>> DashedBorder::runDashes(qreal a, qreal R, qreal dash) {
    QList<QPair<qreal, qreal>> out;
    if (R <= 0) {
        return out;
    }
    const qreal end = a + R;
    // n counts the dash and gap pairs that fit when a gap is at least as long as a dash. For R =
    // 24 and dash = 5, n is 2 and the gap (24 - 10) / 2 = 7, giving 0 to 2.5, 9.5 to 14.5 and 21.5
    // to 24.
    const int n = int(std::floor(R / (2 * dash)));
    out.append({a, qMin(a + dash / 2, end)});
    if (n == 0) {
        return out;  // an endless gap after the first half dash
    }
    const qreal gap = (R - dash * n) / n;
    // The small tolerance keeps rounding from adding a sliver of a dash at the very end.
    for (qreal start = out.last().second + gap; start < end - 1e-9;
         start = out.last().second + gap) {
        out.append({start, qMin(start + dash, end)});
    }
    return out;
}

void strokePathStretch(QPainter &painter, const QPainterPath &path, qreal total, qreal from,
                       qreal to) {
    if (total <= 0 || to <= from) {
        return;
    }
    // A stretch across the path's start is drawn in two pieces.
    const qreal start = std::fmod(std::fmod(from, total) + total, total);
    const qreal length = to - from;
    if (start + length > total + 1e-9) {
        strokePathStretch(painter, path, total, start, total);
        strokePathStretch(painter, path, total, 0, start + length - total);
        return;
    }
    QPolygonF line;
    // About one point per unit of length, and at least two, so that short stretches still make a
    // line and arcs look curved.
    const int steps = qMax(2, int(std::ceil(length)) + 1);
    for (int i = 0; i < steps; ++i) {
        const qreal at = qMin(total, start + length * i / (steps - 1));
        // Qt's percent is not proportional to distance on curves, so the distance is converted
        // first.
        line << path.pointAtPercent(path.percentAtLength(at));
    }
    painter.drawPolyline(line);
}

void DashedBorder::paint(QPainter &painter, const QRectF &rect, const CornerRadii &radii) const {
    const qreal W = rect.width();
    const qreal H = rect.height();
    const Side sides[4] = {top, right, bottom, left};
    const auto strokeSide = [&painter](const Side &side) {
        QPen pen(side.color, side.width);
        // Flat caps end a dash exactly at its computed length; other caps would eat into the gaps.
        pen.setCapStyle(Qt::FlatCap);
        painter.setPen(pen);
    };
    const bool rounded =
        radii.topLeft > 0 || radii.topRight > 0 || radii.bottomRight > 0 || radii.bottomLeft > 0;
    painter.save();
    painter.setBrush(Qt::NoBrush);
    if (!rounded) {
        QPainterPath path(rect.topLeft());
        path.lineTo(rect.topRight());
        path.lineTo(rect.bottomRight());
        path.lineTo(rect.bottomLeft());
        path.closeSubpath();
        const qreal L = 2 * W + 2 * H;
        // Distances clockwise from the top left corner, in the same order as sides.
        const qreal starts[4] = {0, W, W + H, 2 * W + H};
        const qreal lengths[4] = {W, H, W, H};
        for (int s = 0; s < 4; ++s) {
            strokeSide(sides[s]);
            for (const auto &[a, b] : runDashes(starts[s], lengths[s], dashLength)) {
                strokePathStretch(painter, path, L, a, b);
            }
        }
        painter.restore();
        return;
    }
    // From the lower end of the left side's straight part, upwards and clockwise.
    const qreal l = rect.left(), t = rect.top(), r = rect.right(), b = rect.bottom();
    const qreal tl = radii.topLeft, tr = radii.topRight, br = radii.bottomRight,
                bl = radii.bottomLeft;
    QPainterPath path(QPointF(l, b - bl));
    path.lineTo(l, t + tl);
    path.arcTo(QRectF(l, t, 2 * tl, 2 * tl), 180, -90);
    path.lineTo(r - tr, t);
    path.arcTo(QRectF(r - 2 * tr, t, 2 * tr, 2 * tr), 90, -90);
    path.lineTo(r, b - br);
    path.arcTo(QRectF(r - 2 * br, b - 2 * br, 2 * br, 2 * br), 0, -90);
    path.lineTo(l + bl, b);
    path.arcTo(QRectF(l, b - 2 * bl, 2 * bl, 2 * bl), 270, -90);
    path.closeSubpath();
    const qreal L = path.length();
    const auto arc = [](qreal radius) { return M_PI * radius / 2; };
    // What is left of each side between its corner arcs; the two radii on a side have to fit
    // within its length.
    const qreal leftStraight = H - tl - bl, topStraight = W - tl - tr, rightStraight = H - tr - br,
                bottomStraight = W - br - bl;
    // Each run from the middle of one corner arc to the middle of the next.
    const qreal runStart[4] = {
        -arc(bl) / 2,                                                                 // left
        leftStraight + arc(tl) / 2,                                                   // top
        leftStraight + arc(tl) + topStraight + arc(tr) / 2,                           // right
        leftStraight + arc(tl) + topStraight + arc(tr) + rightStraight + arc(br) / 2  // bottom
    };
    const qreal runLength[4] = {
        arc(bl) / 2 + leftStraight + arc(tl) / 2, arc(tl) / 2 + topStraight + arc(tr) / 2,
        arc(tr) / 2 + rightStraight + arc(br) / 2, arc(br) / 2 + bottomStraight + arc(bl) / 2};
    // Follows runStart and runLength, which begin with the left side, unlike the square case.
    const Side order[4] = {left, top, right, bottom};
    for (int s = 0; s < 4; ++s) {
        strokeSide(order[s]);
        for (const auto &[a, b2] : runDashes(runStart[s], runLength[s], dashLength)) {
            strokePathStretch(painter, path, L, a, b2);
        }
    }
    painter.restore();
}
