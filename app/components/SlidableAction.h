#pragma once

#include <QColor>
#include <QWidget>

#include <functional>

// One action of a swipeable row's pane: a flat button filling its flex share of the
// pane. A press runs the callback and then closes the row it stands in.
class CustomSlidableAction : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CustomSlidableAction)
public:
    struct Params {
        int flex = 1;
        QColor backgroundColor{};
        QColor foregroundColor{};
        bool autoClose = true;
        std::function<void(QWidget *context)> onPressed{};
        qreal borderRadius = 0;
    };

    // child (taken over) is the button's content.
    CustomSlidableAction(QWidget *child, Params params, QWidget *parent = nullptr);

    int flex() const { return m_params.flex; }
    const Params &params() const { return m_params; }
    void press();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    Params m_params;
    bool m_pressed = false;
};

// The icon action the rows use.
class SlidableAction final : public CustomSlidableAction {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SlidableAction)
public:
    SlidableAction(const QString &icon, Params params, QWidget *parent = nullptr);
};
