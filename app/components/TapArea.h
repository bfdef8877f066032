#pragma once

#include <QMouseEvent>
#include <QWidget>

#include <functional>

// A widget that runs an action when a left click is released inside it. Its owner or a
// subclass gives it its content (a layout, or its own painting); Tappable instead wraps
// one child and also wants the press inside.
class TapArea : public QWidget {
public:
    explicit TapArea(std::function<void()> tap, QWidget *parent = nullptr)
        : QWidget(parent), m_tap(std::move(tap)) {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) &&
            m_tap) {
            const auto tap = m_tap;  // the action may delete this widget
            tap();
        }
    }

private:
    std::function<void()> m_tap;
};
