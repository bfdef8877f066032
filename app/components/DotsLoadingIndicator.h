#pragma once

#include <QColor>
#include <QWidget>

class QVariantAnimation;

// Three dots pulsing one after another while a list of categories loads.
class DotsLoadingIndicator final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DotsLoadingIndicator)
public:
    DotsLoadingIndicator(const QString &color, qreal dotSize = 10, int periodMs = 1200,
                         QWidget *parent = nullptr);

    // The cell size at a width: the full dot size, or what is left after the spacing
    // when the width is too small for it (never below 0).
    static qreal cellSize(qreal width, qreal dotSize);
    // The scale of dot i (0, 1, 2) at controller value v.
    static qreal scaleOf(int index, qreal value);

    QVariantAnimation *animation() const { return m_animation; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {0, 0}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_color;
    qreal m_dotSize;
    QVariantAnimation *m_animation;
};
