/*
 * Paints one frame of an animated logo for the time held in m_t. Filled shapes pop in by growing
 * about their centres, while two curved strokes are drawn along their length, and near the end
 * everything fades together. The shapes are built once in fixed design units, and paint scales
 * them to the requested width.
 */
#include "ui/LogoPainter.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

#include "core/theme/Curves.h"

namespace {

// Colours of the mark (ARGB).
constexpr QRgb blue = 0xFF0A66F5;
constexpr QRgb navy = 0xFF02246B;
constexpr QRgb lightBlue = 0xFF12A4FF;
constexpr QRgb green = 0xFF6EDC3B;

// Takes the four edges, not a position and a size.
QPainterPath roundedRect(qreal left, qreal top, qreal right, qreal bottom, qreal radius) {
    QPainterPath path;
    path.addRoundedRect(QRectF(QPointF(left, top), QPointF(right, bottom)), radius, radius);
    return path;
}

QPainterPath makeTopBar() {
    return roundedRect(70, 0, 285, 135, 60).subtracted(roundedRect(88, 37, 200, 102, 26));
}

// The cut-out starts at 72, left of the body's own edge at 120, so it breaks through that side and
// leaves a shape open to the left. In makeTopBar the cut-out lies wholly inside and leaves a
// closed ring.
QPainterPath makeBowl() {
    return roundedRect(120, 140, 300, 302, 62).subtracted(roundedRect(72, 185, 228, 238, 26));
}

QPainterPath makeStem() {
    QPainterPath path(QPointF(2, 194));
    path.lineTo(2, 35);
    path.quadTo(2, 0, 37, 0);
    path.lineTo(58, 0);
    path.quadTo(90, 8, 90, 45);
    path.lineTo(90, 150);
    path.closeSubpath();
    return path;
}

// An open centre line, not an outline: drawShape gives it its thickness with a wide pen. makeCyan
// works the same way.
QPainterPath makeRibbon() {
    QPainterPath path(QPointF(225, 112));
    path.cubicTo(160, 128, 90, 130, 45, 175);
    path.cubicTo(5, 215, 15, 275, 70, 295);
    path.cubicTo(120, 310, 160, 300, 205, 262);
    return path;
}

QPainterPath makeCyan() {
    QPainterPath path(QPointF(26, 185));
    path.cubicTo(2, 225, 15, 275, 62, 298);
    return path;
}

QPainterPath makeLeaf() {
    QPainterPath path(QPointF(240, 37));
    path.quadTo(246, 85, 200, 100);
    path.quadTo(190, 75, 205, 62);
    path.quadTo(228, 55, 240, 37);
    path.closeSubpath();
    return path;
}

// The first contour of path as a fine polyline, in design units.
QPolygonF firstContour(const QPainterPath &path) {
    constexpr qreal fine = 8;  // flatten at 8x so large marks stay smooth
    // value(0) yields an empty polygon when the path has no contour, and trimmed and
    // polylineLength both accept that.
    QPolygonF polygon = path.toSubpathPolygons(QTransform::fromScale(fine, fine)).value(0);
    for (QPointF &point : polygon) {
        point /= fine;
    }
    return polygon;
}

// The part of polyline from its start to the given length along it.
QPolygonF trimmed(const QPolygonF &polyline, qreal length) {
    QPolygonF out;
    if (polyline.isEmpty()) {
        return out;
    }
    out.append(polyline.first());
    qreal walked = 0;
    for (int i = 1; i < polyline.size(); ++i) {
        const QPointF a = polyline[i - 1];
        const QPointF b = polyline[i];
        const qreal segment = std::hypot(b.x() - a.x(), b.y() - a.y());
        // The cut falls within this segment. Trimming (0,0), (3,0), (3,4) to length 5 walks 3,
        // then takes (5 - 3) / 4 = 0.5 of the second segment and ends at (3,2). A length beyond
        // the end returns the whole line.
        if (walked + segment >= length) {
            const qreal f = segment > 0 ? (length - walked) / segment : 0;
            out.append(a + (b - a) * f);
            return out;
        }
        walked += segment;
        out.append(b);
    }
    return out;
}

qreal polylineLength(const QPolygonF &polyline) {
    qreal length = 0;
    for (int i = 1; i < polyline.size(); ++i) {
        length += std::hypot(polyline[i].x() - polyline[i - 1].x(),
                             polyline[i].y() - polyline[i - 1].y());
    }
    return length;
}

struct Shapes {
    QPainterPath topBar = makeTopBar();
    QPainterPath bowl = makeBowl();
    QPainterPath stem = makeStem();
    QPolygonF ribbon = firstContour(makeRibbon());
    QPolygonF cyan = firstContour(makeCyan());
    QPainterPath leaf = makeLeaf();
};

// Built on first use and shared by every painter, so the curves are not flattened again for each
// frame.
const Shapes &shapes() {
    static const Shapes instance;
    return instance;
}

void popShape(QPainter *painter, const QPainterPath &path, QRgb colour, qreal p, qreal fade) {
    // Written as a negation so that NaN is turned away along with zero and negative progress.
    if (!(p > 0)) {
        return;
    }
    // This easing overshoots 1 before settling, so the shape briefly grows past its final size.
    // Opacity therefore uses the plain progress.
    const qreal s = Curves::easeOutBack(p);
    const QPointF centre = path.boundingRect().center();
    painter->save();
    // Moving the centre to the origin and back makes the shape grow in place instead of out of the
    // canvas corner.
    painter->translate(centre);
    painter->scale(s, s);
    painter->translate(-centre);
    painter->setOpacity(std::clamp(p * fade, 0.0, 1.0));
    painter->fillPath(path, QColor::fromRgba(colour));
    painter->restore();
}

void drawShape(QPainter *painter, const QPolygonF &contour, QRgb colour, qreal width, qreal p,
               qreal fade) {
    if (!(p > 0)) {
        return;
    }
    const QPolygonF part = trimmed(contour, polylineLength(contour) * Curves::easeInOut(p));
    painter->save();
    painter->setOpacity(std::clamp(fade, 0.0, 1.0));
    QPen pen(QColor::fromRgba(colour), width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    painter->drawPolyline(part);
    painter->restore();
}

}  // namespace

// Full opacity until 0.86, then a straight fall: 0.5 at 0.93 and 0 at 1.
qreal LogoPainter::fadeAt(qreal t) {
    return t > 0.86 ? 1 - (t - 0.86) / 0.14 : 1;
}

void LogoPainter::paint(QPainter *painter, const QSizeF &size) const {
    // Width alone sets the scale. At 620 by 620, k is 2, and the 300 by 302 artwork is centred
    // with offsets of 10 and 8.
    const qreal k = size.width() / 310;
    const qreal fade = fadeAt(m_t);
    const Shapes &s = shapes();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->translate((size.width() - 300 * k) / 2, (size.height() - 302 * k) / 2);
    painter->scale(k, k);
    // Call order is stacking order, with later shapes on top, while the intervals set the timing.
    // The stem starts first although it is painted third.
    popShape(painter, s.topBar, blue, Curves::interval(m_t, 0.05, 0.30), fade);
    popShape(painter, s.bowl, navy, Curves::interval(m_t, 0.15, 0.40), fade);
    popShape(painter, s.stem, navy, Curves::interval(m_t, 0.00, 0.25), fade);
    drawShape(painter, s.ribbon, blue, 50, Curves::interval(m_t, 0.25, 0.58), fade);
    drawShape(painter, s.cyan, lightBlue, 26, Curves::interval(m_t, 0.42, 0.66), fade);
    popShape(painter, s.leaf, green, Curves::interval(m_t, 0.58, 0.78), fade);
    painter->restore();
}
