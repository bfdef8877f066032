/*
 * Draws a spinning arc driven by an endless animation from 0 to 1 every 1400 ms. Each new value
 * only requests a repaint; paintEvent derives the arc's angles from the current value, so no angle
 * is stored.
 */
#include "components/Loading.h"

#include <QPainter>
#include <QVariantAnimation>

#include "core/container/AppGlobals.h"
#include "core/theme/HexColor.h"

Loading::Loading(qreal size, QWidget *parent) : Loading(size, 3, parent) {}

Loading::Loading(qreal size, qreal strokeWidth, QWidget *parent)
    : QWidget(parent),
      m_size(qMax(0.0, size)),
      m_stroke(strokeWidth),
      m_animation(new QVariantAnimation(this)) {
    setObjectName(QStringLiteral("Loading"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setMinimumSize(sizeHint());
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    m_animation->setDuration(1400);
    m_animation->setLoopCount(-1);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this] { update(); });
    m_animation->start();
}

QSize Loading::sizeHint() const {
    const int side = qRound(m_size);
    return QSize(side, side);
}

void Loading::setColor(const QColor &colour) {
    m_color = colour;
    update();
}

QColor Loading::color() const {
    // The primary colour is looked up at each call, so an uncoloured ring picks up a new accent at
    // its next repaint.
    return m_color.value_or(HexColor(appPrimaryColor));
}

void Loading::paintEvent(QPaintEvent *) {
    if (m_size < m_stroke) {
        return;  // no room for a ring
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(color(), m_stroke);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    // The pen straddles the path, so the ring is smaller by one stroke: size 60 with stroke 3
    // gives a 57 pixel ring.
    QRectF ring(0, 0, m_size - m_stroke, m_size - m_stroke);
    ring.moveCenter(QRectF(rect()).center());
    // The arc turns and breathes, as an indeterminate spinner does.
    const qreal t = m_animation->currentValue().toReal();
    // The sweep grows from 30 degrees to 270 at t = 0.5 and shrinks back to 30.
    const qreal sweep = 30 + 240 * (t < 0.5 ? t * 2 : (1 - t) * 2);
    const qreal start = -360 * t * 2 - (t < 0.5 ? 0 : 240 * (t - 0.5) * 2);
    // drawArc counts in sixteenths of a degree, and the falling start angle turns the arc
    // clockwise.
    painter.drawArc(ring, int(start * 16), int(sweep * 16));
}
