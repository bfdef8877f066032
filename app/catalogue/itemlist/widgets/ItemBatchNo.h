#pragma once

#include <QWidget>

#include "models/StockListModel.h"

class AddBusinesProvider;
class QLabel;
class QPushButton;
class QVBoxLayout;
class QHBoxLayout;

// The batch picker of one batch-tracked row: the unit to sell in, one card per batch by
// expiry with its stepper, the totals and "Add to Bill". Every step goes into the row at
// once; closing keeps them, only "Add to Bill" fixes the line's unit. A purchase counts at
// the batches' cost and may enter a new batch, which comes in at what was received.
class ItemBatchNo final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ItemBatchNo)
public:
    explicit ItemBatchNo(StockRow row, QWidget *parent = nullptr);

    const Unit *chosenUnit() const;
    // Makes the unit at index of the row the one to sell in; stepped batches follow it.
    void chooseUnit(qsizetype index);
    const StockRow &row() const { return m_row; }

private:
    void rebuild();
    void onAddToBill();
    void closeSheet();
    // A purchase's new batch: the batch entry page on the item; what it saved comes in.
    void openBatchEntry();

    AddBusinesProvider &m_state;
    StockRow m_row;
    qsizetype m_unit = -1;
    QList<qsizetype> m_steppedIn;  // per batch: the unit its quantity counts in
    QHBoxLayout *m_chips;
    QWidget *m_chipsBox;
    QVBoxLayout *m_cards;
    QLabel *m_totalQty;
    QLabel *m_amount;
    QPushButton *m_addToBill;
};
