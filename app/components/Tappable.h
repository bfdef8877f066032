#pragma once

#include <QWidget>

#include <functional>

// A plain tap area around one child (taken over): a press and release inside it runs
// the action. It draws nothing of its own.
class Tappable final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Tappable)
public:
    Tappable(QWidget *child, std::function<void()> onTap, QWidget *parent = nullptr,
             QMargins padding = {});

    void tap();
    void setAction(std::function<void()> onTap) { m_onTap = std::move(onTap); }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    std::function<void()> m_onTap;
    bool m_pressed = false;
};
