#pragma once

#include <QHash>
#include <QObject>
#include <QString>

#include "models/StockListModel.h"

class AddBusinesProvider;

namespace business {

class BusinessServices;

// The barcode sticker choice between the item list (which ticks rows) and the sticker
// screens (which set a count per row): counts, the count fields' texts and the printed
// codes, keyed by the row's stock id. The count is the truth; the field is a view of it
// that the buttons write and typing reads.
class StickerGroup {
    Q_DISABLE_COPY_MOVE(StickerGroup)

public:
    StickerGroup(AddBusinesProvider &owner, BusinessServices &services)
        : m_owner(owner), m_services(services) {}

    const QHash<qint64, int> &stickerCounts() const { return m_stickerCounts; }
    const QHash<qint64, QString> &stickerCountFields() const { return m_stickerCountFields; }
    const QHash<qint64, QString> &stickerLabels() const { return m_stickerLabels; }

    // What the sticker screen fills in as it opens and draws.
    void setStickerCount(qint64 id, int count);
    void setStickerCountField(qint64 id, const QString &text);
    void setStickerLabel(qint64 id, const QString &label);

    // A count missing or below 1 becomes 1, and so does its field.
    void finalizeStickerCount(const StockListDatum &row);
    // The typed text as the count; not a number, or below 1, stores 0. The field stays.
    void setStickerCountFromText(const StockListDatum &row, const QString &text);
    void increasesticker(const StockListDatum &row);
    // Never below 1.
    void decreasesticker(const StockListDatum &row);
    void removestickerItem(const StockListDatum &row);
    // No row of either stock list stays selected; the maps are emptied.
    void resetBarcodeSelection();

private:
    void showCount(qint64 id, int count);

    AddBusinesProvider &m_owner;
    BusinessServices &m_services;
    QHash<qint64, int> m_stickerCounts;
    QHash<qint64, QString> m_stickerCountFields;
    QHash<qint64, QString> m_stickerLabels;
};

}  // namespace business
