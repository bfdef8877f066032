/*
 * Plays a one-time entrance for a child widget by painting a snapshot of it at a changing scale
 * and opacity. The first show event takes the snapshot, hides the child and starts the animation,
 * whose ticks store both values and request a repaint. At the end the snapshot is dropped and the
 * real child comes back. The snapshot doubles as the state flag: while it is null, nothing is
 * painted here.
 */
#include "ui/AnimatedSheet.h"

#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "core/theme/Curves.h"

// The child is drawn as a picture during the entrance because Qt takes an opaque
// child's area out of what lies behind it: a scaled or faded child drawn through a
// graphics effect would leave that area unpainted.

AnimatedSheet::AnimatedSheet(QWidget *child, Qt::Alignment anchor, int durationMs,
                             qreal (*curve)(qreal), QWidget *parent)
    : QWidget(parent),
      m_child(child),
      m_anchor(anchor),
      m_curve(curve),
      m_animation(new QVariantAnimation(this)) {
    setObjectName(QStringLiteral("animatedSheet"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (child != nullptr) {
        layout->addWidget(child);
    }
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    m_animation->setDuration(durationMs);
    connect(m_animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { apply(value.toReal()); });
    connect(m_animation, &QVariantAnimation::finished, this, &AnimatedSheet::finish);
}

int AnimatedSheet::durationMs() const {
    return m_animation->duration();
}

qreal AnimatedSheet::scaleAt(qreal t) const {
    return m_curve != nullptr ? m_curve(t) : t;
}

qreal AnimatedSheet::fadeAt(qreal t) {
    return Curves::bounceOut(Curves::interval(t, 0, 0.4));
}

void AnimatedSheet::apply(qreal t) {
    m_scale = scaleAt(t);
    m_opacity = fadeAt(t);
    update();
}

void AnimatedSheet::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    if (m_started) {
        return;
    }
    m_started = true;
    // With nothing to animate, jump to the end values without a snapshot and leave the child as it
    // is.
    if (!m_child || m_animation->duration() <= 0) {
        apply(1);
        return;
    }
    // The snapshot and the size policy both come before the hide: with its space retained, the
    // hidden child keeps its place in the layout, and paintEvent uses its geometry as the target.
    m_picture = m_child->grab();
    QSizePolicy policy = m_child->sizePolicy();
    m_retainedSize = policy.retainSizeWhenHidden();
    policy.setRetainSizeWhenHidden(true);
    m_child->setSizePolicy(policy);
    m_child->hide();
    apply(0);
    m_animation->start();
}

void AnimatedSheet::finish() {
    apply(1);
    m_picture = QPixmap();
    if (m_child) {
        m_child->show();
        QSizePolicy policy = m_child->sizePolicy();
        policy.setRetainSizeWhenHidden(m_retainedSize);
        m_child->setSizePolicy(policy);
    }
}

// The two axes are independent, and an axis without a flag stays centred: AlignBottom alone gives
// the middle of the bottom edge.
QPointF AnimatedSheet::anchorPoint(const QRectF &rect) const {
    qreal x = rect.center().x();
    qreal y = rect.center().y();
    if (m_anchor & Qt::AlignLeft) {
        x = rect.left();
    } else if (m_anchor & Qt::AlignRight) {
        x = rect.right();
    }
    if (m_anchor & Qt::AlignTop) {
        y = rect.top();
    } else if (m_anchor & Qt::AlignBottom) {
        y = rect.bottom();
    }
    return {x, y};
}

void AnimatedSheet::paintEvent(QPaintEvent *) {
    if (m_picture.isNull() || !m_child || m_scale <= 0 || m_opacity <= 0) {
        return;
    }
    const QRectF target = m_child->geometry();
    const QPointF a = anchorPoint(target);
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setOpacity(m_opacity);
    // Sends a point p to a + scale * (p - a), so the anchor stays put. With the anchor at y = 200
    // and scale 0.5, y = 0 is drawn at 100.
    painter.translate(a);
    painter.scale(m_scale, m_scale);
    painter.translate(-a);
    painter.drawPixmap(target, m_picture, QRectF(m_picture.rect()));
}
