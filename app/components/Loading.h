#pragma once

#include <QColor>
#include <QWidget>

#include <optional>

class QVariantAnimation;

// The centred spinner screens show while their state is busy.
class Loading final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Loading)
public:
    explicit Loading(qreal size = 60, QWidget *parent = nullptr);
    // A spinner of its own stroke, for the pictures that stand in while they load.
    Loading(qreal size, qreal strokeWidth, QWidget *parent);

    QVariantAnimation *animation() const { return m_animation; }
    // The ring's colour; without one it takes the primary colour of the moment.
    void setColor(const QColor &colour);
    QColor color() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qreal m_size;
    qreal m_stroke;
    std::optional<QColor> m_color;
    QVariantAnimation *m_animation;
};
