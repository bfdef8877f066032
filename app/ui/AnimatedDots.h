#pragma once

#include <QColor>
#include <QFont>
#include <QWidget>

class QVariantAnimation;

// Three "." that light up one after the other, each 200 ms behind the one before,
// over a 1400 ms loop.
class AnimatedDots final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AnimatedDots)
public:
    static constexpr int loopMs = 1400;

    AnimatedDots(const QFont &font, const QColor &colour, QWidget *parent = nullptr);

    // Opacity of dot i (0, 1, 2) at loop position v (0 to 1).
    static qreal opacityFor(int i, qreal v);
    qreal value() const;
    QVariantAnimation *animation() const { return m_animation; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QFont m_font;
    QColor m_colour;
    QVariantAnimation *m_animation;
};
