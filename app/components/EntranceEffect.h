#pragma once

#include <QGraphicsEffect>

// Draws a widget faded, scaled about its centre and moved, without touching its layout.
class EntranceEffect final : public QGraphicsEffect {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(EntranceEffect)
public:
    explicit EntranceEffect(QObject *parent = nullptr);

    void set(qreal opacity, qreal scale, QPointF offset);
    qreal opacity() const { return m_opacity; }
    qreal scale() const { return m_scale; }
    QPointF offset() const { return m_offset; }

protected:
    QRectF boundingRectFor(const QRectF &sourceRect) const override;
    void draw(QPainter *painter) override;

private:
    QRectF placed(const QRectF &sourceRect, qreal scale, QPointF offset) const;

    qreal m_opacity = 1;
    qreal m_scale = 1;
    QPointF m_offset;
    // Where the last frame drew, so the next repaint clears it too.
    qreal m_drawnScale = 1;
    QPointF m_drawnOffset;
};
