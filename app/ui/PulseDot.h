#pragma once

#include <QColor>
#include <QFont>
#include <QWidget>

class QVariantAnimation;

// A "." that shrinks and fades and comes back, 1100 ms each way.
class PulseDot final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PulseDot)
public:
    PulseDot(const QFont &font, const QColor &colour, QWidget *parent = nullptr);

    // At v (0 to 1, forth and back).
    static qreal scaleAt(qreal v) { return 1 - 0.3 * v; }
    static qreal opacityAt(qreal v) { return 1 - 0.65 * v; }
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
