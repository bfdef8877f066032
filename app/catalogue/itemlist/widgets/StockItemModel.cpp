/*
 * Serves stock rows to a view and keeps their thumbnails. The closing row exists only in the row
 * count, so rowAt gives null for it. m_pictures and m_asked outlive setRows, so a name asked for
 * under an earlier list is not asked for again.
 */
#include "catalogue/itemlist/widgets/StockItemModel.h"

#include <QPointer>
#include <QUrl>

#include "core/gateway/NetworkImageCache.h"
#include "core/gateway/Urls.h"

namespace itemlist {

void StockItemModel::setRows(QList<StockRow> rows, bool closingRow) {
    beginResetModel();
    m_rows = std::move(rows);
    m_closingRow = closingRow;
    endResetModel();
}

StockRow StockItemModel::rowAt(int index) const {
    return index >= 0 && index < m_rows.size() ? m_rows.at(index) : nullptr;
}

void StockItemModel::refreshAll() {
    // With no rows the last index would be row -1, which is not valid.
    if (rowCount() > 0) {
        Q_EMIT dataChanged(index(0), index(rowCount() - 1));
    }
}

const QImage *StockItemModel::pictureFor(const StockListDatum &row) {
    const QString name = row.thumbnail.value_or(QString());
    // The name becomes one path segment under uploads/product/, so a name with a separator in it
    // gets no picture.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\'))) {
        return nullptr;
    }
    if (const auto it = m_pictures.constFind(name); it != m_pictures.constEnd()) {
        // Points into the hash, where a later insert can move the image: use it at once and do not
        // keep it.
        return &it.value();
    }
    if (!m_asked.contains(name)) {
        // Marked before the load, so repeated paints do not ask again; a failed load stays marked
        // too.
        m_asked.insert(name);
        const QUrl url(Urls::baseurl() + QStringLiteral("uploads/product/") +
                       QString::fromLatin1(QUrl::toPercentEncoding(name)));
        NetworkImageCache::instance().load(url, this, [this, name](const QImage &image) {
            if (!image.isNull()) {
                // Fitted into 140 by 140 with its proportions kept: 700 by 350 becomes 140 by 70.
                m_pictures.insert(
                    name, image.scaled(140, 140, Qt::KeepAspectRatio, Qt::SmoothTransformation));
                refreshAll();
            }
        });
    }
    return nullptr;
}

int StockItemModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(m_rows.size()) + (m_closingRow ? 1 : 0);
}

QVariant StockItemModel::data(const QModelIndex &index, int role) const {
    if (role == RowRole) {
        if (const StockRow row = rowAt(index.row())) {
            return QVariant::fromValue(row);
        }
        return {};
    }
    if (role == Qt::DisplayRole) {
        if (const StockRow row = rowAt(index.row())) {
            return row->product_name.value_or(QString());
        }
    }
    return {};
}

}  // namespace itemlist
