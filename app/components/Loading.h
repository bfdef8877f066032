#pragma once

#include <QWidget>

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
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qreal m_size;
    qreal m_stroke;
    QVariantAnimation *m_animation;
};
