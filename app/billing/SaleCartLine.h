#pragma once

#include <QFrame>
#include <QPointer>

#include <functional>
#include <optional>

#include "models/StockListModel.h"
#include "models/UnitListModel.h"

class AddBusinesProvider;
class QLabel;
class QLineEdit;
class QVBoxLayout;
class QHBoxLayout;
class QPushButton;
class QuantityField;

// One line of the sale bill's cart: a stock row whose quantity is above 0. It shows the
// item, its chosen serials or batch lines, price, quantity and unit, and its GST texts, and
// changes the row only through the business state. Every operation is keyed by the row
// itself, never by an id text, so a row without ids, or a second row of one stock (a
// further unit of an edited bill), changes only itself.
class SaleCartLine final : public QFrame {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SaleCartLine)

public:
    struct Context {
        std::function<QString()> gstMode;    // "CGST + SGST" or "IGST"
        std::function<void()> batchChanged;  // re-derives the discounts
    };

    SaleCartLine(AddBusinesProvider &state, StockRow row, Context context,
                 QWidget *parent = nullptr);

    const StockRow &row() const { return m_row; }
    // The line's position among the cart lines, for the price sheet.
    void setPosition(qsizetype position) { m_position = position; }
    // Redraws from the row; the quantity field keeps its focus and cursor.
    void refresh();

    QLineEdit *quantityField() const;

    // A batch step of the line (delta +1 or -1) in the batch's chosen unit, else the base,
    // else the first unit.
    void _changeBatchQty(int batchIndex, int delta);

    // A business unit picked for the line: the row's unit with its id, else the message
    // that the item lacks it and no change. True when the unit was chosen.
    bool chooseBusinessUnit(const UniListDatum &picked);

    bool isSerialRow() const;
    bool isBatchRow() const;

private:
    void onQuantityEdited(qint64 quantity);
    void onQuantitySubmitted(std::optional<qint64> quantity);
    void stepDown();
    void stepUp();
    void openUnitChoice();
    void showUnitChoice();
    void openBatchUnitChoice(int batchIndex);
    void openSerialSheet();
    void openPriceSheet(const Batch *batch);
    void rebuildSerials();
    void rebuildBatches();

    AddBusinesProvider &m_state;
    StockRow m_row;
    Context m_context;
    qsizetype m_position = 0;

    QLabel *m_name = nullptr;
    QWidget *m_serialBox = nullptr;
    QVBoxLayout *m_serialLayout = nullptr;
    QWidget *m_controls = nullptr;
    QPushButton *m_price = nullptr;
    QuantityField *m_quantity = nullptr;
    QLabel *m_gstIncl = nullptr;
    QWidget *m_batchBox = nullptr;
    QVBoxLayout *m_batchLayout = nullptr;
    QLabel *m_gstBreakdown = nullptr;
    QPushButton *m_remove = nullptr;
};
