#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QListView>
#include <QSet>
#include <QStyledItemDelegate>

#include <optional>

#include "models/StockListModel.h"

// The dishes of the menu screens: one card per stock row with its picture, name, veg or
// non-veg mark and rounded price, drawn by a delegate so that a menu of thousands of rows
// stays light. With ticks on, each card carries a check box (the category sheet).
namespace dishlist {

// stock_id, else product id; none when there is neither.
std::optional<qint64> itemId(const StockListDatum &row);
QString itemName(const StockListDatum &row);
// "₹" and the sale price rounded to whole rupees, halves away from zero; "₹0" without one.
QString priceText(const StockListDatum &row);
// The picture's address below the server's uploads; empty when the row has no thumbnail
// or one that would leave that folder.
QString pictureUrl(const StockListDatum &row);
// The ids of the menu labels the row belongs to, as texts.
QStringList labelIds(const StockListDatum &row);

}  // namespace dishlist

class DishListModel final : public QAbstractListModel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DishListModel)

public:
    explicit DishListModel(QObject *parent = nullptr) : QAbstractListModel(parent) {}

    void setRows(QList<StockRow> rows);
    const QList<StockRow> &rows() const { return m_rows; }
    void setTicked(const QSet<qint64> &ticked);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    static constexpr int kTickedRole = Qt::UserRole + 1;
    static constexpr int kRowRole = Qt::UserRole + 2;

private:
    QList<StockRow> m_rows;
    QSet<qint64> m_ticked;
};

class DishCardDelegate final : public QStyledItemDelegate {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DishCardDelegate)

public:
    DishCardDelegate(bool withTicks, QListView *view);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    QImage pictureFor(const QString &url) const;

    bool m_withTicks;
    QListView *m_view;
    mutable QSet<QString> m_asked;
};

// The list view the screens put the cards in.
class DishListView final : public QListView {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DishListView)

public:
    DishListView(bool withTicks, QWidget *parent = nullptr);
    DishListModel *dishes() const { return m_model; }

private:
    DishListModel *m_model;
};
