/*
 * Draws a sliding switch and decides whose value it shows: the caller's when one is given,
 * otherwise its own m_isOn. A tap goes through toggle(), which moves the thumb at once only when
 * the switch keeps its own value. In controlled use it just reports the wanted value, and the
 * thumb moves once the caller passes that back through setParams(). The animation writes
 * m_position, and painting places the thumb from it.
 */
#include "components/CustomToggleSwitch.h"

#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>

#include "core/container/AppGlobals.h"
#include "core/theme/Curves.h"

CustomToggleSwitch::CustomToggleSwitch(bool initialValue, Params params, QWidget *parent)
    : QWidget(parent),
      m_initial(initialValue),
      m_params(std::move(params)),
      m_isOn(initialValue),
      m_animation(new QVariantAnimation(this)) {
    setObjectName(QStringLiteral("CustomToggleSwitch"));
    setFixedSize(sizeHint());
    setCursor(Qt::PointingHandCursor);
    // The first position is set directly, so a switch created as on does not slide into place.
    m_position = currentValue() ? 1 : 0;
    m_animation->setDuration(280);
    m_animation->setEasingCurve(Curves::easing(Curves::easeInOut));
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_position = v.toReal();
        update();
    });
}

QSize CustomToggleSwitch::sizeHint() const {
    return {qRound(m_params.width), qRound(m_params.height)};
}

void CustomToggleSwitch::setParams(bool initialValue, Params params) {
    const std::optional<bool> previousValue = m_params.value;
    const bool previousInitial = m_initial;
    m_params = std::move(params);
    m_initial = initialValue;
    // Only a changed input overwrites m_isOn. A caller that rebuilds with the same initialValue
    // therefore does not undo the user's tap, and a switch whose controlled value is later
    // withdrawn stays at the last one given.
    if (m_params.value && m_params.value != previousValue) {
        m_isOn = *m_params.value;
    } else if (!m_params.value && initialValue != previousInitial) {
        m_isOn = initialValue;
    }
    setFixedSize(sizeHint());
    animateToValue();
}

QColor CustomToggleSwitch::trackColor() const {
    return currentValue() ? m_params.activeColor : m_params.inactiveColor;
}

void CustomToggleSwitch::toggle() {
    const bool next = !currentValue();
    if (!isControlled()) {
        m_isOn = next;
        animateToValue();
    }
    if (m_params.onChanged) {
        m_params.onChanged(next);
    }
}

void CustomToggleSwitch::animateToValue() {
    const qreal target = currentValue() ? 1 : 0;
    // At rest on the target there is nothing to slide, but the colours or sizes may be new, so it
    // still repaints.
    if (m_position == target && m_animation->state() != QAbstractAnimation::Running) {
        update();
        return;
    }
    m_animation->stop();
    // Starting from the current position lets a reversal halfway turn back without a jump.
    m_animation->setStartValue(m_position);
    m_animation->setEndValue(target);
    m_animation->start();
}

void CustomToggleSwitch::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(trackColor());
    const QRectF track(0, 0, m_params.width, m_params.height);
    p.drawRoundedRect(track, qMin(50.0, m_params.height / 2), qMin(50.0, m_params.height / 2));
    const qreal pad = 3.5;
    // With the default sizes the travel is 54 - 7 - 23 = 24, so the thumb's left edge runs from
    // 3.5 to 27.5.
    const qreal travel = m_params.width - 2 * pad - m_params.thumbWidth;
    const QRectF thumb(pad + travel * m_position, (m_params.height - m_params.thumbHeight) / 2,
                       m_params.thumbWidth, m_params.thumbHeight);
    p.setBrush(QColor(0, 0, 0, 66));
    p.drawEllipse(thumb.translated(0, 1.5).adjusted(-0.5, -0.5, 0.5, 0.5));
    p.setBrush(appIsDark ? QColor(Qt::black) : QColor(Qt::white));
    p.drawEllipse(thumb);
}

void CustomToggleSwitch::mouseReleaseEvent(QMouseEvent *event) {
    if (rect().contains(event->position().toPoint())) {
        toggle();
    }
}
