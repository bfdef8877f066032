#include "state/business/StickerGroup.h"

#include <limits>

#include "models/rules/Converters.h"
#include "state/AddBusinesProvider.h"

namespace business {

void StickerGroup::setStickerCount(qint64 id, int count) {
    m_stickerCounts.insert(id, count);
    m_services.notify();
}

void StickerGroup::setStickerCountField(qint64 id, const QString &text) {
    m_stickerCountFields.insert(id, text);
    m_services.notify();
}

void StickerGroup::setStickerLabel(qint64 id, const QString &label) {
    m_stickerLabels.insert(id, label);
    m_services.notify();
}

void StickerGroup::showCount(qint64 id, int count) {
    const auto field = m_stickerCountFields.find(id);
    if (field != m_stickerCountFields.end()) {
        *field = QString::number(count);
    }
}

void StickerGroup::finalizeStickerCount(const StockListDatum &row) {
    if (!row.stock_id) {
        return;
    }
    const qint64 id = *row.stock_id;
    if (m_stickerCounts.value(id, 0) < 1) {
        m_stickerCounts.insert(id, 1);
        showCount(id, 1);
    }
    m_services.notify();
}

void StickerGroup::setStickerCountFromText(const StockListDatum &row, const QString &text) {
    if (!row.stock_id) {
        return;
    }
    const std::optional<qint64> typed = rules::parseWholeText(text);
    const int count =
        typed && *typed >= 1 && *typed <= std::numeric_limits<int>::max() ? int(*typed) : 0;
    m_stickerCounts.insert(*row.stock_id, count);
    m_services.notify();
}

void StickerGroup::increasesticker(const StockListDatum &row) {
    if (!row.stock_id) {
        return;
    }
    const qint64 id = *row.stock_id;
    const int count = m_stickerCounts.value(id, 1) + 1;
    m_stickerCounts.insert(id, count);
    showCount(id, count);
    m_services.notify();
}

void StickerGroup::decreasesticker(const StockListDatum &row) {
    if (!row.stock_id) {
        return;
    }
    const qint64 id = *row.stock_id;
    const int count = m_stickerCounts.value(id, 1);
    if (count > 1) {
        m_stickerCounts.insert(id, count - 1);
        showCount(id, count - 1);
    }
    m_services.notify();
}

void StickerGroup::removestickerItem(const StockListDatum &row) {
    if (!row.stock_id) {
        return;
    }
    const qint64 id = *row.stock_id;
    for (const StockRow &shown : m_owner.displayedStockList()) {
        if (shown->stock_id == id) {
            shown->isSelected = false;
            break;
        }
    }
    m_stickerCountFields.remove(id);
    m_stickerCounts.remove(id);
    m_stickerLabels.remove(id);
    m_services.notify();
}

void StickerGroup::resetBarcodeSelection() {
    for (const QList<StockRow> *rows : {&m_owner.displayedStockList(), &m_owner.stockList()}) {
        for (const StockRow &row : *rows) {
            row->isSelected = false;
        }
    }
    m_stickerCounts.clear();
    m_stickerLabels.clear();
    // The fields are plain texts; nothing waits for the frame to release them.
    m_stickerCountFields.clear();
    m_services.notify();
}

}  // namespace business
