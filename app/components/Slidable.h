#pragma once

#include <QPointer>
#include <QWidget>

#include <vector>

#include "components/SlidableController.h"

class CustomSlidableAction;
class QAbstractScrollArea;

// The pane a row reveals at its end side: its share of the row's width, its open and
// close thresholds and its actions, laid out by the drawer motion (each action slides
// in from the pane's outer edge to its place as the row opens).
struct ActionPane {
    qreal extentRatio = 0.4;
    qreal openThreshold = 0.2;
    qreal closeThreshold = 0.2;
    std::vector<CustomSlidableAction *> children;  // taken over by the row
};

// A list row that can reveal a pane of action buttons behind its content by sliding
// the content sideways. Rows are made with dragging off: only the controller moves
// the content. The row closes when the list it stands in starts scrolling. The pane
// exists only while the content is away from rest.
class Slidable final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Slidable)
public:
    Slidable(QWidget *child, ActionPane endActionPane, QWidget *parent = nullptr,
             bool closeOnScroll = true);
    ~Slidable() override;

    SlidableController *controller() const { return m_controller; }
    QWidget *content() const { return m_child; }
    // The pane's box while it is shown, else null.
    QWidget *actionPane() const;
    // The strip of the row the pane shows in (empty at rest), row coordinates.
    QRect paneClip() const;
    // The controller of the row holding widget, or null outside any row.
    static SlidableController *of(const QWidget *widget);
    // The drawer's entrance position: 0 with the row at rest, 1 from the extent on.
    qreal entrance() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;

private:
    class Pane;
    void relayout();
    void handleActionPanelTypeChanged();
    void followScrollArea();
    void updateIsLeftToRight();

    SlidableController *m_controller;
    QWidget *m_child;
    ActionPane m_setup;
    Pane *m_pane = nullptr;
    bool m_closeOnScroll;
    QPointer<QAbstractScrollArea> m_scrollArea;
    QMetaObject::Connection m_scrollWatch;
};
