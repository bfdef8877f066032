/*
 * Turns mouse events of the list's viewport into a swipe that uncovers Edit and Delete on one
 * card. A left press is remembered, a sideways move makes a Slidable over the pressed card and
 * drives its ratio, and the release hands over the direction for it to open or close. At most one
 * such row exists, held in m_row together with a persistent index of its card. Scrolling and model
 * changes lay it over the card again or drop it, and a press while it is open only closes it.
 */
#include "catalogue/itemlist/widgets/CardSwipe.h"

#include <QApplication>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionViewItem>

#include <algorithm>
#include <cmath>

#include "catalogue/itemlist/widgets/StockItemDelegate.h"
#include "catalogue/itemlist/widgets/StockItemModel.h"
#include "components/Slidable.h"
#include "components/SlidableAction.h"
#include "components/SlidableController.h"

namespace itemlist {

namespace {

const QColor kDeleteRed(0xd3, 0x2f, 0x2f);

// Used both for the card's face and for the row behind it, so the overlay has the same ground as
// the list.
QBrush listBackground(const QListView &view) {
    const QWidget *viewport = view.viewport();
    return viewport->palette().brush(viewport->backgroundRole());
}

// The swiped row's content: the card as the list paints it. While the row is open a press
// on it covers the actions again.
class CardFace final : public QWidget {
public:
    CardFace(const QListView &view, StockItemDelegate &delegate, QPersistentModelIndex index)
        : m_view(view), m_delegate(delegate), m_index(std::move(index)) {
        setObjectName(QStringLiteral("swipedCard"));
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.fillRect(rect(), listBackground(m_view));
        // The model row can vanish while this widget still awaits its deletion; then only the
        // ground is painted.
        if (!m_index.isValid()) {
            return;
        }
        QStyleOptionViewItem option;
        // Takes font, palette and state from the list rather than from this widget, so that the
        // delegate paints as it does there. The rectangle is this widget's own, since it already
        // lies at the card's place.
        option.initFrom(&m_view);
        option.rect = rect();
        m_delegate.paint(&painter, option, m_index);
    }

    void mousePressEvent(QMouseEvent *event) override {
        if (SlidableController *controller = Slidable::of(this)) {
            controller->close();
        }
        // Keeps the press from travelling on to the viewport underneath, where it would be handled
        // a second time.
        event->accept();
    }

private:
    const QListView &m_view;
    StockItemDelegate &m_delegate;
    QPersistentModelIndex m_index;
};

}  // namespace

CardSwipe::CardSwipe(QListView &view, StockItemDelegate &delegate, StockItemModel &model,
                     Actions actions, QObject *parent)
    : QObject(parent),
      m_view(view),
      m_delegate(delegate),
      m_model(model),
      m_actions(std::move(actions)) {
    connect(m_view.verticalScrollBar(), &QScrollBar::valueChanged, this, &CardSwipe::follow);
    // A reset makes the persistent index invalid, so there is no card left to follow. The other
    // changes may only move or alter the card, and follow sorts out which.
    connect(&m_model, &QAbstractItemModel::modelReset, this, &CardSwipe::drop);
    connect(&m_model, &QAbstractItemModel::rowsRemoved, this, &CardSwipe::follow);
    connect(&m_model, &QAbstractItemModel::dataChanged, this, &CardSwipe::follow);
}

CardSwipe::~CardSwipe() {
    // The row is a child of the viewport, not of this object, so it would otherwise outlive the
    // swipe. If the viewport went first, the QPointer is already null.
    delete m_row;
}

int CardSwipe::swipedRow() const {
    return m_row && m_index.isValid() ? m_index.row() : -1;
}

void CardSwipe::start(const QModelIndex &index) {
    // Both handlers keep this item, so Edit and Delete act on the card that was swiped even if its
    // position in the model changes.
    const StockRow item = m_model.rowAt(index.row());
    m_index = QPersistentModelIndex(index);
    ActionPane pane;
    pane.extentRatio = kPaneShare;
    auto *edit = new SlidableAction(
        QStringLiteral("edit"), {.backgroundColor = m_actions.theme(),
                                 .foregroundColor = Qt::white,
                                 .onPressed = [this, item](QWidget *) { m_actions.edit(item); }});
    edit->setObjectName(QStringLiteral("swipeEdit"));
    auto *remove =
        new SlidableAction(QStringLiteral("delete"),
                           {.backgroundColor = kDeleteRed,
                            .foregroundColor = Qt::white,
                            .onPressed = [this, item](QWidget *) { m_actions.remove(item); }});
    remove->setObjectName(QStringLiteral("swipeDelete"));
    pane.children = {edit, remove};
    auto *row =
        new Slidable(new CardFace(m_view, m_delegate, m_index), std::move(pane), m_view.viewport());
    // The list still paints its own card underneath; an opaque ground hides it while the content
    // slides away.
    row->setAutoFillBackground(true);
    QPalette palette = row->palette();
    palette.setBrush(QPalette::Window, listBackground(m_view));
    row->setPalette(palette);
    m_row = row;
    connect(row->controller(), &SlidableController::actionPaneTypeChanged, this,
            &CardSwipe::dropIfAtRest);
    follow();
    row->show();
    row->raise();
}

void CardSwipe::follow() {
    if (!m_row) {
        return;
    }
    // A removed row, or one the view has no rectangle for, ends the swipe instead of leaving the
    // overlay on another card.
    const QRect card = m_index.isValid() ? m_view.visualRect(m_index) : QRect();
    if (card.isEmpty()) {
        drop();
        return;
    }
    m_row->setGeometry(card);
    // After a data change the geometry may be the same, and setting it again would then repaint
    // nothing.
    m_row->content()->update();
}

void CardSwipe::dropIfAtRest() {
    // During a drag the finger may return to the starting point, where no pane is open; the row
    // must survive that so the drag can go on.
    if (m_row && !m_dragging && m_row->controller()->actionPaneType() == ActionPaneType::none) {
        drop();
    }
}

void CardSwipe::drop() {
    m_dragging = false;
    // The member is cleared before the row is hidden, so a call that comes back in meanwhile finds
    // no row.
    if (Slidable *row = m_row) {
        m_row = nullptr;
        row->hide();
        // It may be the sender of the notice being handled.
        row->deleteLater();
    }
    m_index = QPersistentModelIndex();
}

bool CardSwipe::viewportEvent(QEvent *event) {
    switch (event->type()) {
        case QEvent::MouseButtonPress: {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            if (mouse->button() != Qt::LeftButton) {
                return false;
            }
            if (m_row) {
                // A press beside the open row covers its actions again and does nothing else.
                m_row->controller()->close();
                m_pressed = false;
                // The release belonging to this press is used up too; otherwise the list would see
                // half a click.
                m_swallowRelease = true;
                return true;
            }
            m_pressed = true;
            m_dragging = false;
            m_pressAt = mouse->position().toPoint();
            m_lastX = m_pressAt.x();
            return false;
        }
        case QEvent::MouseMove: {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            if (!m_pressed || !(mouse->buttons() & Qt::LeftButton)) {
                return false;
            }
            const QPoint at = mouse->position().toPoint();
            const int towardsStart = m_pressAt.x() - at.x();
            if (!m_dragging) {
                // Only a drag that goes sideways, towards the start, is a swipe.
                if (towardsStart < QApplication::startDragDistance() ||
                    std::abs(at.y() - m_pressAt.y()) >= towardsStart) {
                    return false;
                }
                // The card is looked up where the press began, as the pointer may have moved on to
                // another by now.
                const QModelIndex index = m_view.indexAt(m_pressAt);
                if (!index.isValid() || !m_model.rowAt(index.row())) {
                    // A press that hit no item gives up until the next press, instead of asking
                    // again on each move.
                    m_pressed = false;
                    return false;
                }
                m_dragging = true;
                start(index);
            }
            if (m_row) {
                // The lower bound of 1 avoids a division by zero. A drag of 120 on a card 300 wide
                // sets the ratio to -0.4, and moving right of the starting point holds it at 0.
                const qreal width = std::max(1, m_row->width());
                m_row->controller()->setRatio(-std::clamp(towardsStart / width, 0.0, 1.0));
            }
            // Only the latest move counts, so a drag left that turns back before the release ends
            // as closing.
            m_backwards = at.x() > m_lastX;
            m_lastX = at.x();
            return true;
        }
        case QEvent::MouseButtonRelease: {
            if (static_cast<const QMouseEvent *>(event)->button() != Qt::LeftButton) {
                return false;
            }
            m_pressed = false;
            if (std::exchange(m_swallowRelease, false)) {
                return true;
            }
            if (!m_dragging) {
                return false;
            }
            // The drag's end is the row's: it opens or springs back by its thresholds. The
            // release is no tap on the card.
            m_dragging = false;
            if (m_row) {
                SlidableEndGesture gesture;
                gesture.kind = SlidableEndGesture::Kind::Directional;
                gesture.direction =
                    m_backwards ? GestureDirection::closing : GestureDirection::opening;
                m_row->controller()->setEndGesture(gesture);
                // Rest was ignored as long as the drag ran, so it has to be checked here once
                // more.
                dropIfAtRest();
            }
            return true;
        }
        default:
            return false;
    }
}

}  // namespace itemlist
