#pragma once

#include <QFrame>
#include <QHash>

#include <optional>

#include "models/StockListModel.h"

class AddBusinesProvider;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class QuantityField;

// One line of a purchase bill: a stock row on the bill. It shows the item, its chosen
// serials or its batch lines, the line price with the quantity stepper and the unit chip,
// the stock on hand and the GST-inclusive note, and changes the row only through the
// business state (by the row itself, so an edit's copy of a further unit changes only
// itself). Batch rows are counted by their batch lines alone; one on the bill without any
// shows its quantity, price and amount as a plain line does.
class PurchaseItemRow final : public QFrame {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PurchaseItemRow)

public:
    PurchaseItemRow(AddBusinesProvider &state, StockRow row, QWidget *parent = nullptr);

    const StockRow &row() const { return m_row; }
    void setPosition(qsizetype position) { m_position = position; }
    // Redraws from the row; the quantity field keeps its focus and cursor.
    void refresh();

    QLineEdit *quantityField() const;
    bool isSerialRow() const;
    bool isBatchRow() const;

    void stepDown();
    void stepUp();
    // A batch step (+1 or -1) in the batch's unit, else the base unit, else none.
    void stepBatch(int batchIndex, int delta);

private:
    void onQuantityEdited(qint64 quantity);
    void onQuantitySubmitted(std::optional<qint64> quantity);
    void openUnitChoice();
    void openBatchUnitChoice(int batchIndex);
    void openSerialSheet();
    void openBatchSheet();
    void openPriceSheet(const Batch *batch);
    void rebuildSerials();
    void rebuildBatches();

    AddBusinesProvider &m_state;
    StockRow m_row;
    qsizetype m_position = 0;

    QLabel *m_name = nullptr;
    QWidget *m_serialBox = nullptr;
    QVBoxLayout *m_serialLayout = nullptr;
    QPushButton *m_addSerial = nullptr;
    QWidget *m_controls = nullptr;
    QPushButton *m_price = nullptr;
    QuantityField *m_quantity = nullptr;
    QLabel *m_onHand = nullptr;
    QLabel *m_amount = nullptr;
    QLabel *m_gstIncl = nullptr;
    QWidget *m_batchBox = nullptr;
    QVBoxLayout *m_batchLayout = nullptr;
    QPushButton *m_addBatch = nullptr;
};

// "Purchased Items (n)" with "+ Add Item", the empty state or one row per bill line, in
// the order of the lines. Rows are kept per stock row across redraws.
class PurchaseItemsCard final : public QFrame {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PurchaseItemsCard)

public:
    explicit PurchaseItemsCard(AddBusinesProvider &state, QWidget *parent = nullptr);

    void refresh();
    QList<PurchaseItemRow *> rows() const;

private:
    void openItemList();

    AddBusinesProvider &m_state;
    QLabel *m_title = nullptr;
    QWidget *m_empty = nullptr;
    QWidget *m_rowsBox = nullptr;
    QVBoxLayout *m_rowsLayout = nullptr;
    QHash<const StockListDatum *, PurchaseItemRow *> m_rowByStock;
};
