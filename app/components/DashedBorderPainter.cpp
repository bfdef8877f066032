/*
 * Strokes one rounded outline with evenly repeated dashes, using strokePathStretch() to follow the
 * corners. Unlike a DashedBorder, it runs once round the whole outline without fitting the dashes
 * to the sides, so the last dash may be cut short where the outline closes.
 */
#include "components/DashedBorderPainter.h"

#include <QPainter>
#include <QPainterPath>

#include "components/DashedBorder.h"

DashedBorderPainter::DashedBorderPainter(QColor color, qreal strokeWidth, qreal dashLength,
                                         qreal gap, qreal radius)
    : m_color(std::move(color)),
      m_stroke(strokeWidth),
      m_dash(dashLength),
      m_gap(gap),
      m_radius(radius) {}

void DashedBorderPainter::paint(QPainter &painter, const QSizeF &size) const {
    // A pen straddles its path, so insetting by half the stroke keeps the line inside the given
    // size.
    const qreal h = m_stroke / 2;
    const QRectF box(h, h, size.width() - m_stroke, size.height() - m_stroke);
    // A dash length above 0 also keeps the loop below moving when the gap is 0.
    if (box.width() <= 0 || box.height() <= 0 || m_dash <= 0) {
        return;
    }
    // Limits the radius to half the shorter side, so opposite arcs cannot overlap.
    const qreal r = qMin(m_radius, qMin(box.width(), box.height()) / 2);
    QPainterPath path(QPointF(box.left(), box.bottom() - r));
    path.lineTo(box.left(), box.top() + r);
    path.arcTo(QRectF(box.left(), box.top(), 2 * r, 2 * r), 180, -90);
    path.lineTo(box.right() - r, box.top());
    path.arcTo(QRectF(box.right() - 2 * r, box.top(), 2 * r, 2 * r), 90, -90);
    path.lineTo(box.right(), box.bottom() - r);
    path.arcTo(QRectF(box.right() - 2 * r, box.bottom() - 2 * r, 2 * r, 2 * r), 0, -90);
    path.lineTo(box.left() + r, box.bottom());
    path.arcTo(QRectF(box.left(), box.bottom() - 2 * r, 2 * r, 2 * r), 270, -90);
    path.closeSubpath();
    const qreal L = path.length();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(m_color, m_stroke);
    pen.setCapStyle(Qt::FlatCap);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    for (qreal at = 0; at < L; at += m_dash + m_gap) {
        // With dash 7, gap 4 and an outline of 100, the dashes start at 0, 11, 22 and so on, and
        // the last runs from 99 to 100.
        strokePathStretch(painter, path, L, at, qMin(at + m_dash, L));
    }
    painter.restore();
}

bool DashedBorderPainter::shouldRepaint(const DashedBorderPainter &old) const {
    return old.m_color != m_color || old.m_stroke != m_stroke || old.m_dash != m_dash ||
           old.m_radius != m_radius;
}
