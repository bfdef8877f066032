#pragma once

#include <QPointer>
#include <QWidget>

class EntranceEffect;
class QTimer;
class QVariantAnimation;

// A menu row that slides in from the right with a springy scale and a fade, once, each
// row 150 ms after the one above it.
class AppHorizontalAnimation final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AppHorizontalAnimation)
public:
    // Takes the child over.
    AppHorizontalAnimation(QWidget *child, int index, QWidget *parent = nullptr);

    // The three values at a time into the run (0 to 900 ms).
    static qreal slideAt(int ms);
    static qreal scaleAt(int ms);
    static qreal opacityAt(int ms);

    int delayMs() const { return m_index * 150; }
    QVariantAnimation *animation() const { return m_animation; }
    EntranceEffect *effect() const { return m_effect; }
    QTimer *startTimer() const { return m_start; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void apply(int ms);

    int m_index;
    EntranceEffect *m_effect;
    QVariantAnimation *m_animation;
    QTimer *m_start;
    bool m_armed = false;
};
