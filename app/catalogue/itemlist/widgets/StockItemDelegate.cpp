/*
 * Draws the rows of a StockItemModel and turns a left-button release into a partPressed signal.
 * Painting, sizing and hit testing each ask m_contextFor for a context, so it has to give the same
 * answer for a row until that row is measured and drawn again.
 */
#include "catalogue/itemlist/widgets/StockItemDelegate.h"

#include <QMouseEvent>
#include <QPainter>

#include "catalogue/itemlist/widgets/StockItemModel.h"

namespace itemlist {

void StockItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const {
    if (m_model.isClosingRow(index.row())) {
        // An idle closing row stays blank but keeps the 48 pixels that sizeHint gives it.
        if (m_closingBusy) {
            painter->save();
            painter->setPen(QColor(0x88, 0x88, 0x88));
            painter->drawText(option.rect, Qt::AlignCenter, QStringLiteral("Loading…"));
            painter->restore();
        }
        return;
    }
    const StockRow row = m_model.rowAt(index.row());
    if (!row) {
        return;
    }
    const CardContext context = m_contextFor(*row, index.row());
    // pictureFor may start a load from within this paint, and gives null until the image is in.
    paintCard(*painter, option.rect, *row, context, m_model.pictureFor(*row));
}

QSize StockItemDelegate::sizeHint(const QStyleOptionViewItem &option,
                                  const QModelIndex &index) const {
    // The rectangle may have no width yet when the size is asked for; 400 then stands in.
    const int width = option.rect.width() > 0 ? option.rect.width() : 400;
    if (m_model.isClosingRow(index.row())) {
        return QSize(width, 48);
    }
    const StockRow row = m_model.rowAt(index.row());
    if (!row) {
        return QSize(width, 0);
    }
    const CardContext context = m_contextFor(*row, index.row());
    if (context.grid) {
        return m_tile;
    }
    return QSize(width, listCardHeight(*row, context));
}

bool StockItemDelegate::editorEvent(QEvent *event, QAbstractItemModel *,
                                    const QStyleOptionViewItem &option, const QModelIndex &index) {
    if (event->type() != QEvent::MouseButtonRelease) {
        return false;
    }
    const auto *mouse = static_cast<QMouseEvent *>(event);
    if (mouse->button() != Qt::LeftButton) {
        return false;
    }
    // The closing row yields null here, so a click on it is not consumed.
    const StockRow row = m_model.rowAt(index.row());
    if (!row) {
        return false;
    }
    const CardContext context = m_contextFor(*row, index.row());
    const CardPoint point = cardHitAt(option.rect, *row, context, mouse->position().toPoint());
    if (point.hit == CardHit::None) {
        return false;
    }
    // Worked out from the same rectangle and context as the hit, so the receiver gets the part's
    // place in the coordinates of option.rect.
    const QRect part = cardPartRect(option.rect, *row, context, point.hit, point.batch);
    Q_EMIT partPressed(row, index.row(), point, part);
    return true;
}

}  // namespace itemlist
