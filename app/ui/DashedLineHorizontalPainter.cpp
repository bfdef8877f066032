/*
 * Draws a dashed line by working out its dashes from the size of the area and stroking them with
 * one pen.
 */
#include "ui/DashedLineHorizontalPainter.h"

#include <QPainter>
#include <QPen>

#include "core/theme/HexColor.h"

DashedLineHorizontalPainter::DashedLineHorizontalPainter(QString color)
    : m_color(std::move(color)) {}

QList<QLineF> DashedLineHorizontalPainter::dashes(const QSizeF &size) {
    QList<QLineF> lines;
    const qreal y = size.height() / 2;
    // A width of 20 gives dashes at 0, 8 and 16; the last ends at 21, since dashes are not cut at
    // the edge.
    for (qreal x = 0; x < size.width(); x += kStep) {
        lines.append(QLineF(x, y, x + kDash, y));
    }
    return lines;
}

void DashedLineHorizontalPainter::paint(QPainter &painter, const QSizeF &size) const {
    QColor colour = HexColor::hexToColor(m_color);
    colour.setAlpha(255);
    QPen pen(colour, size.height());
    pen.setCapStyle(Qt::RoundCap);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(pen);
    painter.drawLines(dashes(size));
    painter.restore();
}

bool DashedLineHorizontalPainter::shouldRepaint(const DashedLineHorizontalPainter &old) const {
    return old.m_color != m_color;
}
