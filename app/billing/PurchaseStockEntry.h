#pragma once

#include <QStringList>

#include "models/StockListModel.h"

class AddBusinesProvider;
class QWidget;

// What a purchase brings in that the stock does not hold yet: new batches and new serial
// numbers. The batch entry page opens in its stock-item mode on the line's item (batch
// number, dates, quantity received, cost and sale prices, saved to the item), and the
// batches it added go into the line at what was received, at their cost. The serial entry
// page takes the new numbers, which become the line's serials.
namespace purchasestock {

// The batch entry page for row, pushed on context's window navigator.
void openBatchEntry(QWidget *context, AddBusinesProvider &state, const StockRow &row);

// The serial entry page for row, seeded with the new numbers the line already has.
void openSerialEntry(QWidget *context, AddBusinesProvider &state, const StockRow &row);
// The line's serials become numbers (blank and repeated ones dropped), chosen as new
// entries beside the stored ones left unchosen; a number the item already holds is left
// out and answered. The line's quantity is their count.
QStringList takeNewSerials(AddBusinesProvider &state, const StockRow &row,
                           const QStringList &numbers);

}  // namespace purchasestock
