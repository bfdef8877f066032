#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

// The pieces the home shell lays its screens out with: the layer stack, the pane width
// rule, the resize handle, the edge swipe of the phone-sized layout and the connection
// panel of an empty detail pane.

// Every child layer fills the stack; later layers lie above earlier ones. Only one is
// meant to be visible; the others are hidden (alive, neither painted nor reachable).
class LayerStack final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LayerStack)
public:
    explicit LayerStack(QWidget *parent = nullptr);

    // Takes the layers in, back to front, each shown or hidden as given.
    void setLayers(const QList<QPair<QWidget *, bool>> &layers);

protected:
    void resizeEvent(QResizeEvent *event) override;
};

// The master pane's width on a body of width W: the stored width, else W less the fixed
// detail width, else 36 % of W, kept within [310, max(W - 400, 310)].
struct PaneWidths {
    static constexpr qreal minMaster = 310;
    static constexpr qreal minDetail = 400;
    static constexpr qreal handle = 16;

    static qreal upperBound(qreal bodyWidth);
    static qreal master(qreal bodyWidth, std::optional<qreal> stored,
                        std::optional<qreal> fixedDetail);
    static qreal clamp(qreal width, qreal bodyWidth);
};

// The strip between the panes: a grip, the resize cursor, and each horizontal drag
// movement handed to the drag action.
class ResizeHandle final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ResizeHandle)
public:
    explicit ResizeHandle(std::function<void(qreal dx)> onDrag, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    std::function<void(qreal)> m_onDrag;
    std::optional<qreal> m_lastX;
};

// Watches the pointers over its child without taking them: a drag that starts within
// 24 px of the left edge and ends fast (above 300 px/s) or far (above 80 px) goes back.
class EdgeSwipeBackDetector final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(EdgeSwipeBackDetector)
public:
    static constexpr qreal edgeWidth = 24;
    static constexpr qreal minSpeed = 300;
    static constexpr qreal minDistance = 80;

    explicit EdgeSwipeBackDetector(std::function<void()> onBack, QWidget *parent = nullptr);
    ~EdgeSwipeBackDetector() override;

    // Disabled, it forgets a drag in progress.
    void setSwipeEnabled(bool enabled);
    bool swipeEnabled() const { return m_enabled; }
    bool tracking() const { return m_tracking; }

    LayerStack *layers() const { return m_layers; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void forget();

    std::function<void()> m_onBack;
    LayerStack *m_layers;
    bool m_enabled = false;
    bool m_tracking = false;
    qreal m_distance = 0;
    std::optional<qreal> m_lastX;
    // Recent pointer positions (time, x), for the speed at the end of the drag. The times
    // are the events' own, when the pointer moved however late a busy loop reads them; a
    // drag made of events without one is timed by the clock.
    QElapsedTimer m_clock;
    bool m_eventTimes = false;
    QList<QPair<qint64, qreal>> m_recent;
};

// What the detail pane shows while no page is open: an invitation to keep the business
// connected. With showPages, pages on the panel stack are shown stacked in its place
// (the sign-in screen's right half).
class RightPanel final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RightPanel)
public:
    explicit RightPanel(bool showPages = true, QWidget *parent = nullptr);
    ~RightPanel() override;

    static QString heading();
    static QString text();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild();

    bool m_showPages;
    QWidget *m_empty;
    QWidget *m_picture;
    LayerStack *m_pages;
    QList<QPointer<QWidget>> m_shown;
};
