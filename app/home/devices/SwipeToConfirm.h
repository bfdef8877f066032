#pragma once

#include <QColor>
#include <QTimer>
#include <QWidget>

#include <functional>

// A pill whose thumb the user drags to the far end to confirm. At the end it shows a busy
// state; after the hold time it goes back to the start and runs the action.
class SwipeToConfirm final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SwipeToConfirm)
public:
    SwipeToConfirm(const QString &label, std::function<void()> onConfirmed,
                   QWidget *parent = nullptr);

    bool busy() const { return m_busy; }
    QString label() const { return m_label; }
    // The thumb's travel, 0 at the start to 1 at the end.
    qreal progress() const { return m_progress; }
    QRect thumbRect() const;

    // How long the busy state lasts; tests shorten it.
    static void setHoldMs(int ms);

    QSize sizeHint() const override { return {320, 56}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    int travel() const;

    QString m_label;
    std::function<void()> m_onConfirmed;
    qreal m_progress = 0;
    bool m_dragging = false;
    int m_grabOffset = 0;
    bool m_busy = false;
    QTimer m_hold;
};
