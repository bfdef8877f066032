/*
 * Animates a full stop by running one value from 0 to 1 and back without end, and paints it with
 * the scale and opacity that value gives. The loop starts when the widget is first shown.
 */
#include "ui/PulseDot.h"

#include <QFontMetrics>
#include <QPainter>
#include <QVariantAnimation>

namespace {
constexpr int halfCycleMs = 1100;
}

PulseDot::PulseDot(const QFont &font, const QColor &colour, QWidget *parent)
    : QWidget(parent), m_font(font), m_colour(colour), m_animation(new QVariantAnimation(this)) {
    setObjectName(QStringLiteral("pulseDot"));
    m_animation->setDuration(2 * halfCycleMs);
    m_animation->setStartValue(0.0);
    // The peak at the halfway key makes one loop go both ways: 0 at the start, 1 after 1100 ms, 0
    // again at 2200 ms, so the repeat has no jump.
    m_animation->setKeyValueAt(0.5, 1.0);
    m_animation->setEndValue(0.0);
    m_animation->setLoopCount(-1);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this] { update(); });
}

qreal PulseDot::value() const {
    const QVariant current = m_animation->currentValue();
    return current.isValid() ? current.toReal() : 0.0;
}

// Measured at full scale, the largest the dot gets, so the layout does not move as it shrinks.
QSize PulseDot::sizeHint() const {
    const QFontMetrics metrics(m_font);
    return {metrics.horizontalAdvance(QLatin1Char('.')), metrics.height()};
}

void PulseDot::paintEvent(QPaintEvent *) {
    const qreal v = value();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(opacityAt(v));
    const QPointF centre = QRectF(rect()).center();
    // Moves the origin to the centre and back so the dot shrinks in place, not towards the top
    // left corner. At v = 1 it is drawn at 0.7 of its size and 0.35 opacity.
    painter.translate(centre);
    painter.scale(scaleAt(v), scaleAt(v));
    painter.translate(-centre);
    painter.setFont(m_font);
    painter.setPen(m_colour);
    painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("."));
}

void PulseDot::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // A loop already running is left alone, so showing the widget again does not restart it.
    if (m_animation->state() == QAbstractAnimation::Stopped) {
        m_animation->start();
    }
}
