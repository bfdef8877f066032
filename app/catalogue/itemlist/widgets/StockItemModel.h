#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QImage>
#include <QSet>

#include "models/StockListModel.h"

namespace itemlist {

// The shown stock rows for one list or grid; in the list layout one row more than there are
// items, the closing row (a spinner while a next page loads). Pictures are fetched the first
// time a row asks for one.
class StockItemModel final : public QAbstractListModel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StockItemModel)
public:
    static constexpr int RowRole = Qt::UserRole + 1;

    explicit StockItemModel(QObject *parent = nullptr) : QAbstractListModel(parent) {}

    void setRows(QList<StockRow> rows, bool closingRow);
    const QList<StockRow> &rows() const { return m_rows; }
    StockRow rowAt(int index) const;
    bool isClosingRow(int index) const { return m_closingRow && index == m_rows.size(); }
    // Every row drawn again (cart state changed, no rows added or removed).
    void refreshAll();

    // The row's picture, or null while none came; asks for it the first time.
    const QImage *pictureFor(const StockListDatum &row);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    QList<StockRow> m_rows;
    bool m_closingRow = false;
    QHash<QString, QImage> m_pictures;
    QSet<QString> m_asked;
};

}  // namespace itemlist
