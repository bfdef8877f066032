#pragma once

#include <QHash>
#include <QList>
#include <QSet>

#include <optional>
#include <utility>

#include "models/StockListModel.h"

namespace business {

// How the cart finds a stock row again: its stock id, else its product id (the flag tells
// which, so the two never meet).
using StockRowKey = std::pair<bool, qint64>;

std::optional<StockRowKey> cartKeyOf(const StockListDatum &row);
// The row is a bill line: its quantity text reads as a quantity above 0 (up to three decimals).
bool isBillLine(const StockListDatum &row);
// Anything the bill editor or the item list set on the row: quantity, selection, chosen
// unit, batch lines or serials.
bool hasCartState(const StockListDatum &row);
// Puts the cart state of `from` onto `into`, a fresh read of the same item from the
// server: quantity, selection, typed prices, the chosen unit (by unit id), batch lines (by
// batch id; a line whose batch the server no longer lists stays as it was) and chosen
// serials (by id; numbers typed by hand stay).
void carryCartState(const StockListDatum &from, StockListDatum &into);
// The batch lines alone, onto a row whose batch list was replaced.
void carryBatchLines(const StockListDatum &from, StockListDatum &into);

// The cart rows of the lists while a first stock load runs: each one waits for the page
// that brings its item again. A row found again keeps its object, so whatever holds it
// (an open batch sheet, the bill editor) sees the new server data and its own cart state;
// a row still waiting when the last page came has left the stock. Several rows of one
// item (the lines of an edit in further units) all wait and all come back, in their order,
// where the page has the item.
class StockCartCarry {
public:
    // Takes the rows with cart state out of rows, in order.
    void collect(const QList<StockRow> &rows);
    bool isEmpty() const { return m_waiting.isEmpty(); }
    // The page with every row found again replaced by the waiting object (refilled from
    // the page's row). found gets the objects taken, so that a caller can drop them from
    // where they waited.
    QList<StockRow> merge(QList<StockRow> page, QList<StockRow> *found);
    // The rows still waiting, in their order.
    QList<StockRow> waiting() const;
    // Ends the carry; the waiting rows that were bill lines are handed back as gone.
    QList<StockRow> finish();

private:
    QHash<StockRowKey, QList<StockRow>> m_waiting;  // in collected order
    QSet<const StockListDatum *> m_pending;         // the rows not found yet
    QList<StockRow> m_order;    // every collected row; some may have been found since
    QList<StockRow> m_unkeyed;  // bill lines that no page can bring back
};

}  // namespace business
