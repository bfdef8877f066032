#pragma once

#include <QTimer>
#include <QWidget>

class QVariantAnimation;

// The 92 px shutter: a white ring, a red arc of the recording's progress, and a white disc
// that turns into a red square while recording. A tap and the start and end of a long
// press are told apart.
class ShutterButton final : public QWidget {
    Q_OBJECT
public:
    static constexpr int longPressMs = 400;

    explicit ShutterButton(QWidget *parent = nullptr);

    void setRecording(bool recording, qreal progress);
    void setPressScale(qreal scale);

Q_SIGNALS:
    void tapped();
    void longPressStarted();
    void longPressEnded();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool m_recording = false;
    qreal m_progress = 0;
    qreal m_morph = 0;  // 0 the disc, 1 the square
    qreal m_scale = 1;
    bool m_pressed = false;
    bool m_holding = false;
    QTimer m_hold;
    QVariantAnimation *m_shape;
};
