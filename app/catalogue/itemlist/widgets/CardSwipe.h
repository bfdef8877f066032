#pragma once

#include <QColor>
#include <QObject>
#include <QPersistentModelIndex>
#include <QPoint>
#include <QPointer>

#include <functional>

#include "components/Slidable.h"
#include "models/StockListModel.h"

class QEvent;
class QListView;

namespace itemlist {

class StockItemDelegate;
class StockItemModel;

// The swipe of the list's cards: the kit's swipeable row laid over the one card being
// swiped, made when a drag towards the start begins on it and dropped once it is back at
// rest, so the list keeps no widget per row. The row's content paints the card as the
// list does; its pane holds Edit and Delete, 40 % of the card's width.
class CardSwipe final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CardSwipe)
public:
    struct Actions {
        std::function<QColor()> theme;
        std::function<void(const StockRow &)> edit;
        std::function<void(const StockRow &)> remove;
    };

    static constexpr qreal kPaneShare = 0.4;

    CardSwipe(QListView &view, StockItemDelegate &delegate, StockItemModel &model, Actions actions,
              QObject *parent = nullptr);
    ~CardSwipe() override;

    // Takes the view port's mouse events; true for those the swipe used up.
    bool viewportEvent(QEvent *event);
    // The row over the swiped card, or null while every card is at rest.
    Slidable *row() const { return m_row; }
    // The model row of the swiped card, or -1.
    int swipedRow() const;
    // Takes the row away at once: the rows shown or the layout changed under it.
    void drop();
    // Lays the row over its card again (scrolled, resized, heights asked again).
    void follow();

private:
    void start(const QModelIndex &index);
    void dropIfAtRest();

    QListView &m_view;
    StockItemDelegate &m_delegate;
    StockItemModel &m_model;
    Actions m_actions;
    QPointer<Slidable> m_row;
    QPersistentModelIndex m_index;
    QPoint m_pressAt;
    int m_lastX = 0;
    bool m_pressed = false;
    bool m_dragging = false;
    bool m_backwards = false;
    bool m_swallowRelease = false;
};

}  // namespace itemlist
