#pragma once

#include <QString>
#include <QWidget>

#include "models/StockListModel.h"

// One batch line of a cart row, as the sale and the purchase carts draw it: "#" and the
// batch number (a tap asks for the batch's price sheet), the quantity taken with its unit
// and price, the expiry when there is one, and the batch's quantity with its steps and
// unit chip. It keeps nothing: the row redraws it from the batch on every change.
class BatchLineRow final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BatchLineRow)

public:
    struct Look {
        QString times;           // between the quantity and the price: " * " or " × "
        int step = 20;           // the side of a step button
        QString numberColour{};  // the batch number's ink; empty keeps the palette's
        bool mutedExpiry = false;
    };

    BatchLineRow(const Batch &batch, const StockListDatum &row, const Look &look,
                 QWidget *parent = nullptr);

signals:
    void priceRequested();
    void stepped(int by);
    void unitRequested();
};
