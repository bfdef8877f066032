#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

#include "billing/SaleReturnLines.h"
#include "models/BillDetailsModel.h"

// What saved returns took back from a sale bill: plain quantities by stock id, batch
// quantities by batch id, serial units by id.
struct ReturnedQuantities {
    QHash<qint64, qint64> plainByStock;
    QHash<qint64, qint64> byBatch;
    QSet<qint64> serials;

    bool isEmpty() const {
        return plainByStock.isEmpty() && byBatch.isEmpty() && serials.isEmpty();
    }
    void add(const ReturnedQuantities &other);
};

namespace salereturn {

// What the lines of a return take back.
ReturnedQuantities returnedBy(const QList<ReturnLineItem> &lines);
// The sale bill's items less what earlier returns took: quantities lowered, returned
// serials and emptied batches gone, an item with nothing left dropped.
QList<BillItem> withoutReturned(const QList<BillItem> &items, ReturnedQuantities returned);

}  // namespace salereturn

// The returns saved from this app, by the sale bill they took back from, so that a further
// return of that bill offers only what is left. Returns saved elsewhere are not known here:
// the server refuses what exceeds the sale, with its message.
class SaleReturnTally final {
public:
    static SaleReturnTally &instance();

    // A saved return (its own id for an edit, none for a new one) of saleBillId.
    void record(const QString &saleBillId, const std::optional<QString> &returnId,
                const ReturnedQuantities &returned);
    // What the saved returns of saleBillId took, the return being edited left out.
    ReturnedQuantities returnedFrom(const QString &saleBillId,
                                    const std::optional<QString> &exceptReturn) const;
    void clear() { m_bills.clear(); }

private:
    QHash<QString, QHash<QString, ReturnedQuantities>> m_bills;
    qint64 m_unnamed = 0;
};
