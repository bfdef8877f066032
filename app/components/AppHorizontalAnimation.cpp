/*
 * Plays a row's entrance by running one integer animation from 0 to 900 and turning its value,
 * read as milliseconds, into offset, scale and opacity for a graphics effect. The first show
 * starts a delay timer, and its timeout starts the run.
 */
#include "components/AppHorizontalAnimation.h"

#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "components/EntranceEffect.h"
#include "core/theme/Curves.h"

namespace {
constexpr int kRunMs = 900;
}

// Starts 120 to the right; the ease-out-back curve passes 1 before it settles, so the row briefly
// goes left of its place.
qreal AppHorizontalAnimation::slideAt(int ms) {
    const qreal t = qBound(0.0, qreal(ms) / kRunMs, 1.0);
    return 120 * (1 - Curves::easeOutBack(t));
}

qreal AppHorizontalAnimation::scaleAt(int ms) {
    const qreal t = qBound(0.0, qreal(ms) / kRunMs, 1.0);
    return 0.7 + 0.3 * Curves::elasticOut(t);
}

qreal AppHorizontalAnimation::opacityAt(int ms) {
    return Curves::interval(qreal(ms) / kRunMs, 0, 0.5);
}

AppHorizontalAnimation::AppHorizontalAnimation(QWidget *child, int index, QWidget *parent)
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
    m_animation->setStartValue(0);
    m_animation->setEndValue(kRunMs);
    m_animation->setDuration(kRunMs);
    connect(m_animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { apply(value.toInt()); });
    m_start->setSingleShot(true);
    // The timer belongs to this wrapper: a wrapper gone before its delay starts nothing.
    connect(m_start, &QTimer::timeout, m_animation, [this] { m_animation->start(); });
    // Sets the start state now, so the row is invisible and offset during its delay.
    apply(0);
}

void AppHorizontalAnimation::apply(int ms) {
    m_effect->set(opacityAt(ms), scaleAt(ms), QPointF(slideAt(ms), 0));
}

void AppHorizontalAnimation::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // Later shows, as after a hide, do not replay the entrance.
    if (m_armed) {
        return;
    }
    m_armed = true;
    m_start->start(delayMs());
}
