#pragma once

#include <QPointF>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>

class MediaEntry;

// One text of a picture, over the page. A tap edits it, a long press deletes it, a drag
// moves it and Ctrl+wheel (or a touchpad pinch) scales it; each change goes straight into
// the entry's text.
class TextOverlayItem final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TextOverlayItem)
public:
    struct Callbacks {
        std::function<void(int)> onTap;
        std::function<void(int)> onLongPress;
        std::function<void()> onMoved;  // position or scale changed: lay the overlays out again
        std::function<void()> onDone;   // a gesture ended
    };
    static constexpr int longPressMs = 500;

    TextOverlayItem(MediaEntry *entry, int index, Callbacks callbacks, QWidget *parent);

    int index() const { return m_index; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    bool event(QEvent *event) override;

private:
    void rescale(qreal gestureScale);

    QPointer<MediaEntry> m_entry;
    int m_index;
    Callbacks m_callbacks;
    QTimer m_longPress;
    bool m_pressed = false;
    bool m_moved = false;
    QPointF m_pressGlobal;
    QPointF m_startPosition;
    qreal m_pinch = 1;  // the touchpad pinch so far, relative to its start
};
