/*
 * An endless animation runs from 0 to 1 and asks for a repaint at each step. Painting reads its
 * current value, derives a scale per dot from it and draws the three dots centred in the widget,
 * shrinking their cells when the width is short.
 */
#include "components/DotsLoadingIndicator.h"

#include <QPainter>
#include <QVariantAnimation>

#include <cmath>

#include "core/theme/HexColor.h"

namespace {
constexpr qreal kSpacing = 24;  // 4 on each side of three cells
}

DotsLoadingIndicator::DotsLoadingIndicator(const QString &color, qreal dotSize, int periodMs,
                                           QWidget *parent)
    : QWidget(parent),
      m_color(HexColor(color)),
      m_dotSize(dotSize),
      m_animation(new QVariantAnimation(this)) {
    setObjectName(QStringLiteral("DotsLoadingIndicator"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    // Keeps the duration at 1 ms or more, whatever the caller passes.
    m_animation->setDuration(qMax(1, periodMs));
    m_animation->setLoopCount(-1);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this] { update(); });
    m_animation->start();
}

qreal DotsLoadingIndicator::cellSize(qreal width, qreal dotSize) {
    if (std::isfinite(width) && (width - kSpacing) / 3 < dotSize) {
        // With dotSize 10, a width of 54 still fits full dots, 39 gives (39 - 24) / 3 = 5, and
        // anything up to 24 gives 0.
        return qBound(0.0, (width - kSpacing) / 3, dotSize);
    }
    return dotSize;
}

qreal DotsLoadingIndicator::scaleOf(int index, qreal value) {
    // Each dot runs a fifth of a period behind the one before it. At value 0, dot 1 gets -0.2,
    // which wraps to 0.8.
    qreal t = std::fmod(value - 0.2 * index, 1.0);
    if (t < 0) {
        t += 1;
    }
    // Grows from 0.4 to 1 in the first half and shrinks back in the second, so 0.8 gives 0.64.
    // Both ends are 0.4, so the loop restarts without a jump.
    return t < 0.5 ? 0.4 + 0.6 * t / 0.5 : 1 - 0.6 * (t - 0.5) / 0.5;
}

QSize DotsLoadingIndicator::sizeHint() const {
    return QSize(qRound(3 * m_dotSize + kSpacing), qRound(m_dotSize));
}

void DotsLoadingIndicator::paintEvent(QPaintEvent *) {
    const qreal s = cellSize(width(), m_dotSize);
    if (s <= 0) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_color);
    const qreal rowWidth = 3 * s + kSpacing;
    // The 4 is the left margin of the first cell. At width 54 with dots of 10, the centres fall at
    // 9, 27 and 45.
    qreal x = (width() - rowWidth) / 2 + 4;
    const qreal cy = height() / 2.0;
    const qreal v = m_animation->currentValue().toReal();
    for (int i = 0; i < 3; ++i) {
        const qreal d = s * scaleOf(i, v);
        painter.drawEllipse(QPointF(x + s / 2, cy), d / 2, d / 2);
        x += s + 8;
    }
}
