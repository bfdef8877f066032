/*
 * Fades and lifts a row into place on its first show. showEvent starts a single-shot timer for the
 * row's delay, its timeout starts a 400 ms animation from 0 to 1, and each value is handed to the
 * graphics effect as opacity and vertical offset.
 */
#include "components/AppStaggerAnimation.h"

#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "components/EntranceEffect.h"
#include "core/theme/Curves.h"

AppStaggerAnimation::AppStaggerAnimation(QWidget *child, int index, QWidget *parent)
    : QWidget(parent),
      m_index(qMax(0, index)),
      m_effect(new EntranceEffect(this)),
      m_animation(new QVariantAnimation(this)),
      m_start(new QTimer(this)) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (child != nullptr) {
        layout->addWidget(child);
    }
    setGraphicsEffect(m_effect);
    // The row waits out its delay transparent and 25 low; index 3 waits 360 ms.
    m_effect->set(0, 1, QPointF(0, 25));
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    m_animation->setDuration(400);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        const qreal t = v.toReal();
        // Opacity runs linearly, the rise on an ease-out cubic.
        m_effect->set(t, 1, QPointF(0, 25 * (1 - Curves::cubic(0.215, 0.61, 0.355, 1, t))));
    });
    m_start->setSingleShot(true);
    connect(m_start, &QTimer::timeout, this, [this] {
        // True from the start of the run, not its end.
        m_shown = true;
        m_animation->start();
    });
}

void AppStaggerAnimation::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    if (m_armed) {
        return;
    }
    m_armed = true;
    m_start->start(delayMs());
}
