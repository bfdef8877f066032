#pragma once

#include <QPixmap>
#include <QPointF>
#include <QStackedWidget>

#include <functional>

class QVariantAnimation;

// The viewer's pages side by side: one slot a page in a stack, each page built when it is
// first needed. A horizontal drag slides the neighbour in (a bounce at either end) and a
// move to a page slides over 250 ms with an ease-out curve.
class MediaPager final : public QStackedWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MediaPager)
public:
    using PageBuilder = std::function<QWidget *(int index)>;
    // Whether a drag that starts on pressed, inside this page, pans or selects there
    // rather than paging.
    using PanTest = std::function<bool(QWidget *page, QObject *pressed)>;

    MediaPager(int count, int current, PageBuilder build, PanTest pans, QWidget *parent = nullptr);

    int pageCount() const { return count(); }
    // The page at index, built on the way when it was not yet.
    QWidget *pageAt(int index);
    void setSwipeEnabled(bool enabled) { m_swipe = enabled; }
    bool swipeEnabled() const { return m_swipe; }
    bool isMoving() const;

    void animateTo(int index);
    void jumpTo(int index);
    // Drops the slot at index; the current page stays where the caller puts it next.
    void removePage(int index);

    static constexpr int kMoveMs = 250;

Q_SIGNALS:
    // A drag or a move ended on a new page.
    void pageChanged(int index);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void watch(QWidget *page);
    void startSlide(int from, int to);
    void setOffset(qreal offset);
    void finishSlide();
    QPixmap snapshot(int index);

    PageBuilder m_build;
    PanTest m_pans;
    bool m_swipe = true;
    // A drag in progress: where it started and whether it has become a page drag.
    bool m_pressed = false;
    bool m_dragging = false;
    QPointF m_pressAt;
    QObject *m_pressedOn = nullptr;
    QWidget *m_cover;  // paints the sliding pages over the stack
    QVariantAnimation *m_slide;
    int m_from = -1;
    int m_to = -1;
    qreal m_offset = 0;  // how far the current page has moved, in pixels (negative: left)
    QPixmap m_fromShot;
    QPixmap m_leftShot;
    QPixmap m_rightShot;

    friend class PagerCover;
};
