/*
 * Paints three dots whose opacity rises and falls in turn, driven by one endless animation running
 * from 0 to 1. A value change only requests a repaint; painting then reads the loop position back
 * and derives the opacity of each dot from it, so no state is kept per dot.
 */
#include "ui/AnimatedDots.h"

#include <QFontMetrics>
#include <QPainter>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

AnimatedDots::AnimatedDots(const QFont &font, const QColor &colour, QWidget *parent)
    : QWidget(parent), m_font(font), m_colour(colour), m_animation(new QVariantAnimation(this)) {
    setObjectName(QStringLiteral("animatedDots"));
    m_animation->setDuration(loopMs);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    m_animation->setLoopCount(-1);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this] { update(); });
}

qreal AnimatedDots::opacityFor(int i, qreal v) {
    // Dot i lags by i * 0.2 / 1.4 of the loop. fmod keeps the sign, so a negative rest is wrapped:
    // for i = 2 and v = 0.1 it is -0.186, u becomes 0.814 and the opacity 1 - 0.114 / 0.3, about
    // 0.62.
    qreal u = std::fmod(v - i * 0.2 / 1.4, 1.0);
    if (u < 0) {
        u += 1;
    }
    qreal opacity = 0;
    if (u < 0.2) {
        opacity = 0;
    } else if (u < 0.5) {
        opacity = (u - 0.2) / 0.3;
    } else if (u < 0.7) {
        opacity = 1;
    } else {
        opacity = 1 - (u - 0.7) / 0.3;
    }
    return std::clamp(opacity, 0.0, 1.0);
}

qreal AnimatedDots::value() const {
    const QVariant current = m_animation->currentValue();
    return current.isValid() ? current.toReal() : 0.0;
}

QSize AnimatedDots::sizeHint() const {
    const QFontMetrics metrics(m_font);
    return {3 * metrics.horizontalAdvance(QLatin1Char('.')), metrics.height()};
}

void AnimatedDots::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setFont(m_font);
    painter.setPen(m_colour);
    const int advance = QFontMetrics(m_font).horizontalAdvance(QLatin1Char('.'));
    const qreal v = value();
    for (int i = 0; i < 3; ++i) {
        painter.setOpacity(opacityFor(i, v));
        painter.drawText(QRect(i * advance, 0, advance, height()), Qt::AlignCenter,
                         QStringLiteral("."));
    }
}

void AnimatedDots::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // A repeated show event finds the animation running and leaves its position alone.
    if (m_animation->state() == QAbstractAnimation::Stopped) {
        m_animation->start();
    }
}
