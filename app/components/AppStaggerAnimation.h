#pragma once

#include <QWidget>

class EntranceEffect;
class QTimer;
class QVariantAnimation;

// A row that fades in while rising 25 into place, once, each row 120 ms after the one
// above it.
class AppStaggerAnimation final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AppStaggerAnimation)
public:
    // Takes the child over.
    AppStaggerAnimation(QWidget *child, int index, QWidget *parent = nullptr);

    bool shown() const { return m_shown; }
    int delayMs() const { return m_index * 120; }
    QVariantAnimation *animation() const { return m_animation; }
    EntranceEffect *effect() const { return m_effect; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    int m_index;
    bool m_shown = false;
    bool m_armed = false;
    EntranceEffect *m_effect;
    QVariantAnimation *m_animation;
    QTimer *m_start;
};
