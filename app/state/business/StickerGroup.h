#pragma once

#include <QHash>
#include <QObject>
#include <QString>

#include "core/async/Completion.h"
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
    const QHash<qint64, QString> &stickerCodes() const { return m_stickerCodes; }

    // What the sticker screen fills in as it opens and draws.
    void setStickerCount(qint64 id, int count);
    void setStickerCountField(qint64 id, const QString &text);
    void setStickerCode(qint64 id, const QString &code);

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

    // The saved code as the row's barcode, in every list holding the row.
    void applyStickerBarcode(const StockRow &row, const QString &code);

    // The row as the server holds it now (one stock page asked for its product and
    // variant), without touching the lists; done gets the row with the same stock id, or
    // null when the read failed or did not bring it.
    void readStickerRow(const StockListDatum &row, const QString &shopId, QObject *context,
                        Completion<StockRow> done);

    // The business left: its stock ids name nothing here any more.
    void leaveStickers();

private:
    void showCount(qint64 id, int count);

    AddBusinesProvider &m_owner;
    BusinessServices &m_services;
    QHash<qint64, int> m_stickerCounts;
    QHash<qint64, QString> m_stickerCountFields;
    QHash<qint64, QString> m_stickerCodes;
};

}  // namespace business
