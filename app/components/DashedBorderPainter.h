#pragma once

#include <QColor>
#include <QSizeF>

class QPainter;

// Paints a dashed rounded frame just inside a box: dashes of a length, each followed
// by a gap, from the lower end of the left side upwards and round.
class DashedBorderPainter {
public:
    DashedBorderPainter(QColor color, qreal strokeWidth, qreal dashLength, qreal gap, qreal radius);

    void paint(QPainter &painter, const QSizeF &size) const;
    bool shouldRepaint(const DashedBorderPainter &old) const;

private:
    QColor m_color;
    qreal m_stroke;
    qreal m_dash;
    qreal m_gap;
    qreal m_radius;
};
