#pragma once

#include <QWidget>

class QGraphicsOpacityEffect;
class QPropertyAnimation;

// A local video's page: black, with a play control in the middle and a mute control at
// the top right that a tap anywhere shows or hides. No player ships with the viewer, so
// the controls do nothing and no frame is shown.
class VideoPage final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(VideoPage)
public:
    explicit VideoPage(QWidget *parent = nullptr);

    bool controlsShown() const { return m_shown; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *m_controls;
    QWidget *m_play;
    QWidget *m_mute;
    QGraphicsOpacityEffect *m_fade;
    QPropertyAnimation *m_animation;
    bool m_shown = true;
};
