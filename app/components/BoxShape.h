#pragma once

#include <QColor>
#include <QPainterPath>
#include <QRectF>

// The outline and corners the boxes of the screens are drawn with.
struct BoxBorder {
    QColor color{};
    qreal width = 1;
};

struct CornerRadii {
    qreal topLeft = 0;
    qreal topRight = 0;
    qreal bottomRight = 0;
    qreal bottomLeft = 0;

    static CornerRadii all(qreal radius) { return {radius, radius, radius, radius}; }
};

// A rectangle with rounded corners; radii too big for the rectangle shrink in
// proportion, so a radius equal to the side gives a circle.
QPainterPath roundedBoxPath(const QRectF &rect, CornerRadii radii);
