#pragma once

#include <QPixmap>
#include <QPointer>
#include <QWidget>

class QVariantAnimation;

// Brings its child in once, when first shown: scaled up from 0 about the anchor
// through curve (which may overshoot), and faded in over the first 40 % of duration.
// During the entrance a picture of the child is drawn in its place (the child itself
// is hidden, its space kept); afterwards the child is shown at full size and opacity.
class AnimatedSheet final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AnimatedSheet)
public:
    AnimatedSheet(QWidget *child, Qt::Alignment anchor, int durationMs, qreal (*curve)(qreal),
                  QWidget *parent = nullptr);

    QWidget *child() const { return m_child.data(); }
    Qt::Alignment anchor() const { return m_anchor; }
    int durationMs() const;
    // At linear progress t of the entrance.
    qreal scaleAt(qreal t) const;
    static qreal fadeAt(qreal t);
    // Where the entrance stands now.
    qreal currentScale() const { return m_scale; }
    qreal currentOpacity() const { return m_opacity; }
    bool isEntering() const { return !m_picture.isNull(); }
    QVariantAnimation *animation() const { return m_animation; }

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void apply(qreal t);
    void finish();
    QPointF anchorPoint(const QRectF &rect) const;

    QPointer<QWidget> m_child;
    Qt::Alignment m_anchor;
    qreal (*m_curve)(qreal);
    QVariantAnimation *m_animation;
    QPixmap m_picture;
    qreal m_scale = 0;
    qreal m_opacity = 0;
    bool m_started = false;
    bool m_retainedSize = false;
};
