#include "components/EntranceEffect.h"

#include <QPainter>

EntranceEffect::EntranceEffect(QObject *parent) : QGraphicsEffect(parent) {}

void EntranceEffect::set(qreal opacity, qreal scale, QPointF offset) {
    const bool moved = scale != m_scale || offset != m_offset;
    m_drawnScale = m_scale;
    m_drawnOffset = m_offset;
    m_opacity = qBound(0.0, opacity, 1.0);
    m_scale = scale;
    m_offset = offset;
    if (moved) {
        // The area repainted must hold the old place as well as the new one, else each
        // step of a slide leaves a stripe of the frame before on the parent.
        updateBoundingRect();
    }
    update();
}

QRectF EntranceEffect::placed(const QRectF &sourceRect, qreal scale, QPointF offset) const {
    // Room for the overshoot of the scale and the slide.
    const qreal grow = qMax(1.0, scale);
    QRectF r = sourceRect;
    const QPointF c = r.center();
    r.setSize(r.size() * grow);
    r.moveCenter(c);
    return r.united(r.translated(offset));
}

QRectF EntranceEffect::boundingRectFor(const QRectF &sourceRect) const {
    return placed(sourceRect, m_scale, m_offset)
        .united(placed(sourceRect, m_drawnScale, m_drawnOffset));
}

void EntranceEffect::draw(QPainter *painter) {
    if (m_opacity <= 0) {
        return;
    }
    if (m_opacity >= 1 && m_scale == 1 && m_offset.isNull()) {
        drawSource(painter);
        return;
    }
    QPoint at;
    const QPixmap picture = sourcePixmap(Qt::LogicalCoordinates, &at, NoPad);
    const QRectF source = boundingRect().isValid() ? sourceBoundingRect() : QRectF();
    const QPointF centre = source.center();
    painter->save();
    painter->setOpacity(m_opacity);
    painter->translate(m_offset);
    painter->translate(centre);
    painter->scale(m_scale, m_scale);
    painter->translate(-centre);
    painter->drawPixmap(at, picture);
    painter->restore();
}
