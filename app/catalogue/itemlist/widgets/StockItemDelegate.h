#pragma once

#include <QStyledItemDelegate>

#include <functional>

#include "catalogue/itemlist/widgets/ItemCardLayout.h"

namespace itemlist {

class StockItemModel;

// Paints the cards or tiles of the shown rows and turns a press into the part it hit.
class StockItemDelegate final : public QStyledItemDelegate {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StockItemDelegate)
public:
    // The context of the row at an index (its cart quantity, mode, layout, swipe).
    using ContextFor = std::function<CardContext(const StockListDatum &, int row)>;

    StockItemDelegate(StockItemModel &model, ContextFor contextFor, QObject *parent = nullptr)
        : QStyledItemDelegate(parent), m_model(model), m_contextFor(std::move(contextFor)) {}

    void setGridTile(const QSize &size) { m_tile = size; }
    void setClosingRowBusy(bool busy) { m_closingBusy = busy; }

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

Q_SIGNALS:
    void partPressed(const StockRow &row, int index, const itemlist::CardPoint &point,
                     const QRect &partRect);

protected:
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

private:
    StockItemModel &m_model;
    ContextFor m_contextFor;
    QSize m_tile;
    bool m_closingBusy = false;
};

}  // namespace itemlist
