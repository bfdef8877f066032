/*
 * Swaps a child widget for an animated placeholder in a stacked layout. One endless animation
 * supplies the sweep value; each change repaints the skeleton, which reads the value back through
 * its owner and lays a gradient over a cached picture of the rows. Turning the shimmer off pauses
 * the animation rather than stopping it, so the band can go on from its place.
 */
#include "ui/Shimmer.h"

#include <QLinearGradient>
#include <QPainter>
#include <QStackedLayout>
#include <QVariantAnimation>

#include "core/theme/Curves.h"

namespace {

// The ten placeholder rows, drawn once per size in white; every frame only the
// gradient is laid over them.
class Skeleton final : public QWidget {
public:
    explicit Skeleton(const Shimmer *owner, QWidget *parent) : QWidget(parent), m_owner(owner) {
        setObjectName(QStringLiteral("shimmerSkeleton"));
    }

protected:
    void resizeEvent(QResizeEvent *event) override {
        QWidget::resizeEvent(event);
        m_rows = QImage();
    }

    void paintEvent(QPaintEvent *) override {
        const qreal dpr = devicePixelRatioF();
        // The size is compared in device pixels, so the rows are also redrawn when the widget
        // moves to a screen with another pixel ratio.
        if (m_rows.isNull() || m_rows.size() != size() * dpr) {
            m_rows = drawRows(dpr);
        }
        // The copy shares its pixels with m_rows until the painter below writes to it and detaches
        // it, so the cached rows stay unchanged for the next frame.
        QImage frame = m_rows;
        {
            // The rows' own pixels take the gradient's colours; the gaps stay empty.
            QPainter mask(&frame);
            mask.setCompositionMode(QPainter::CompositionMode_SourceIn);
            const qreal v = m_owner->sweepValue();
            const qreal w = width();
            // The gradient is one widget width long and its middle, the light band, lies at (v +
            // 1) / 2 of the width. For a width of 400, v = -2 puts it at -200, v = 0 at 200 and v
            // = 2 at 600, so the band enters and leaves out of sight. Beyond the outer stops the
            // base colour goes on.
            QLinearGradient gradient(QPointF((v - 1 + 1) / 2 * w, 0),
                                     QPointF((v + 1 + 1) / 2 * w, 0));
            gradient.setColorAt(0.35, QColor::fromRgba(Shimmer::baseColor));
            gradient.setColorAt(0.5, QColor::fromRgba(Shimmer::highlightColor));
            gradient.setColorAt(0.65, QColor::fromRgba(Shimmer::baseColor));
            mask.fillRect(QRectF(0, 0, width(), height()), gradient);
        }
        QPainter painter(this);
        painter.drawImage(0, 0, frame);
    }

private:
    QImage drawRows(qreal dpr) const {
        QImage image(size() * dpr, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(dpr);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // Rows that do not fit are cut off; the skeleton never scrolls.
        for (int i = 0; i < Shimmer::rowCount; ++i) {
            // Each row takes 72 plus 1 for the divider, so row 1 starts at 73.
            const qreal top = i * (Shimmer::rowHeight + 1);
            painter.setBrush(Qt::white);
            painter.drawRoundedRect(QRectF(14, top + 12, 48, 48), 24, 24);
            // The two bars, 14 and 12 high with a gap of 8, make a column of 34 centred against
            // the circle of 48: in row 0 it starts at 12 + 7 = 19.
            const qreal columnTop = top + 12 + (48 - 34) / 2.0;
            painter.drawRoundedRect(QRectF(74, columnTop, 160, 14), 6, 6);
            painter.drawRoundedRect(QRectF(74, columnTop + 22, 100, 12), 6, 6);
            if (i + 1 < Shimmer::rowCount) {
                painter.fillRect(QRectF(0, top + Shimmer::rowHeight, width(), 1),
                                 QColor::fromRgba(Shimmer::dividerColor));
            }
        }
        return image;
    }

    const Shimmer *m_owner;
    QImage m_rows;
};

}  // namespace

Shimmer::Shimmer(QWidget *child, bool enabled, QWidget *parent, int durationMs)
    : QWidget(parent),
      m_child(child),
      m_skeleton(new Skeleton(this, this)),
      m_stack(new QStackedLayout(this)),
      m_animation(new QVariantAnimation(this)),
      m_enabled(enabled) {
    setObjectName(QStringLiteral("shimmer"));
    m_stack->setContentsMargins(0, 0, 0, 0);
    if (child != nullptr) {
        // The layout makes child a child widget of this one. m_child is a QPointer, so it turns
        // null if the child is deleted elsewhere.
        m_stack->addWidget(child);
    }
    m_stack->addWidget(m_skeleton);
    m_animation->setStartValue(-2.0);
    m_animation->setEndValue(2.0);
    m_animation->setEasingCurve(Curves::easing(Curves::easeInOutSine));
    m_animation->setDuration(durationMs);
    // -1 repeats the sweep without end.
    m_animation->setLoopCount(-1);
    connect(m_animation, &QVariantAnimation::valueChanged, m_skeleton,
            [this] { m_skeleton->update(); });
    m_stack->setCurrentWidget(enabled ? m_skeleton : child);
    if (enabled) {
        m_animation->start();
    }
}

void Shimmer::setShimmerEnabled(bool enabled) {
    if (enabled == m_enabled) {
        return;
    }
    m_enabled = enabled;
    if (enabled) {
        m_stack->setCurrentWidget(m_skeleton);
        // Paused is the usual case after an earlier switch-off. Stopped is that of a shimmer built
        // disabled, whose animation has not been started yet.
        if (m_animation->state() == QAbstractAnimation::Paused) {
            m_animation->resume();
        } else if (m_animation->state() == QAbstractAnimation::Stopped) {
            m_animation->start();
        }
    } else {
        if (m_child) {
            m_stack->setCurrentWidget(m_child);
        }
        if (m_animation->state() == QAbstractAnimation::Running) {
            m_animation->pause();
        }
    }
}

void Shimmer::setDuration(int durationMs) {
    m_animation->setDuration(durationMs);
}

bool Shimmer::isSweeping() const {
    return m_animation->state() == QAbstractAnimation::Running;
}

qreal Shimmer::sweepValue() const {
    const QVariant current = m_animation->currentValue();
    // Falls back to the start value while the animation has no current value, so the band is out
    // of sight.
    return current.isValid() ? current.toReal() : -2.0;
}
