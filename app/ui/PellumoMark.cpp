/*
 * Runs an endless 0 to 1 animation and repaints the mark from its current value on each change.
 * Showing the widget starts or resumes the loop and hiding it pauses it, so the animation state
 * follows visibility.
 */
#include "ui/PellumoMark.h"

#include <QPainter>
#include <QVariantAnimation>

#include <cmath>

#include "ui/LogoPainter.h"

PellumoMark::PellumoMark(qreal size, QWidget *parent)
    : QWidget(parent), m_size(size), m_animation(new QVariantAnimation(this)) {
    setObjectName(QStringLiteral("pellumoMark"));
    // Rounded up so a fractional size is not cut off: 120.5 gives a 121 pixel widget, while the
    // logo is still painted at 120.5.
    const int side = int(std::ceil(size));
    setFixedSize(side, side);
    setAttribute(Qt::WA_TranslucentBackground);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    m_animation->setDuration(loopMs);
    m_animation->setLoopCount(-1);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this] { update(); });
}

// An invalid animation value counts as 0, the start of the loop.
qreal PellumoMark::value() const {
    const QVariant current = m_animation->currentValue();
    return current.isValid() ? current.toReal() : 0.0;
}

QSize PellumoMark::sizeHint() const {
    return size();
}

void PellumoMark::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    LogoPainter(value()).paint(&painter, QSizeF(m_size, m_size));
}

void PellumoMark::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // A paused loop resumes at its old position; a stopped one, as on the first show, starts from
    // 0.
    if (m_animation->state() == QAbstractAnimation::Paused) {
        m_animation->resume();
    } else if (m_animation->state() == QAbstractAnimation::Stopped) {
        m_animation->start();
    }
}

void PellumoMark::hideEvent(QHideEvent *event) {
    QWidget::hideEvent(event);
    // Nothing to draw while hidden; the loop goes on where it stood when shown again.
    if (m_animation->state() == QAbstractAnimation::Running) {
        m_animation->pause();
    }
}
