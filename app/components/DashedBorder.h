#pragma once

#include <QColor>
#include <QList>
#include <QPair>
#include <QRectF>

#include "components/BoxShape.h"

class QPainter;
class QPainterPath;

// A box border whose four sides are drawn as dashes laid out so that every corner
// carries one dash: each side's run begins and ends with a half dash.
class DashedBorder {
public:
    struct Side {
        QColor color{Qt::black};
        qreal width = 1;
    };

    DashedBorder() = default;
    explicit DashedBorder(Side all) : top(all), right(all), bottom(all), left(all) {}

    Side top, right, bottom, left;
    qreal dashLength = 5;

    // The dashes of one run of length R from position a: a half dash, then whole ones
    // spread so that the run ends in a half dash too. Each is (start, end).
    static QList<QPair<qreal, qreal>> runDashes(qreal a, qreal R, qreal dash = 5);

    // Draws the border round rect, with rounded corners when radii are not all 0.
    void paint(QPainter &painter, const QRectF &rect, const CornerRadii &radii = {}) const;
};

// Strokes the stretch [from, to] of a closed path of length total (positions taken
// modulo total), following its curves.
void strokePathStretch(QPainter &painter, const QPainterPath &path, qreal total, qreal from,
                       qreal to);
