#pragma once

#include <QWidget>

class QVariantAnimation;

// The animated brand mark, a square of the given size, looping every 2600 ms from
// when it is first shown.
class PellumoMark final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PellumoMark)
public:
    static constexpr int loopMs = 2600;

    explicit PellumoMark(qreal size, QWidget *parent = nullptr);

    qreal markSize() const { return m_size; }
    // Position in the loop, 0 to 1.
    qreal value() const;
    QVariantAnimation *animation() const { return m_animation; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    qreal m_size;
    QVariantAnimation *m_animation;
};
