#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "models/StockListModel.h"
#include "models/rules/Decimal.h"

class AddBusinesProvider;

namespace business {

class BusinessServices;

// The bill cart. It has no list of its own: it lives in the stock rows of the catalogue
// (quantity text, selection, typed prices, chosen unit, batch lines, chosen serials), so
// the item picker and the bill editor see one state. This group steps and sets those
// values, prices the cart and holds the kind of bill it is entered for.
//
// A row is a bill line while its quantity text reads as a number above 0 with at most
// three decimals (kilograms and litres too); whatever does not read counts as 0 both in
// billItems and in the subtotal.
class BillCartGroup {
    Q_DISABLE_COPY_MOVE(BillCartGroup)

public:
    BillCartGroup(AddBusinesProvider &owner, BusinessServices &services)
        : m_owner(owner), m_services(services) {}

    // 1 sale, 2 sale return, 3 purchase, 4 purchase return; sale prices only for 1.
    int billMode() const { return m_billMode; }
    void setBillMode(int mode);
    bool isSaleMode() const { return m_billMode == 1; }
    const Decimal &subtotal() const { return m_subtotal; }

    // The bill lines of stockList, in list order.
    QList<StockRow> billItems() const;

    // A row's id in the cart: its stock id, else its product id.
    static std::optional<qint64> rowId(const StockListDatum &row);
    // The row's price text in the current price mode, and the same read as a number.
    const rules::TextRef &priceText(const StockListDatum &row) const;
    void setPriceText(StockListDatum &row, std::optional<QString> text) const;
    Decimal rowPrice(const StockListDatum &row) const;
    // The row's chosen unit: the selected one, else the first; null without units.
    static const Unit *chosenUnit(const StockListDatum &row);

    void updateqty(qint64 id, bool increase);
    void setBillQty(const QString &id, qint64 quantity);
    void selectUnitByIndex(qint64 id, const Unit &unit);
    void toggleItemSelection(qint64 id, bool selected);
    void clearSelection();
    void removeItemByProductId(qint64 id);
    void updateSalePrice(qsizetype position, const QString &price);
    void updateSelectedSerials(const QList<ImeiDatum> &serials, qint64 id);
    void setDefaultCashParty();
    void _refreshDisplayedList();
    void calulate_item_subtotal();
    void recalculateSubtotal();

    // The same steps on the row itself, for the bill editor's lines: a row without ids, or
    // one of the copies an edit makes for a further unit of a stock, is then never confused
    // with another row of the same id.
    void updateqtyOfRow(const StockRow &row, bool increase);
    void setBillQtyOfRow(const StockRow &row, const Decimal &quantity);
    void selectUnitOfRow(const StockRow &row, const Unit &unit);
    void removeCartRow(const StockRow &row);
    // What one row adds to the subtotal.
    Decimal lineAmount(const StockListDatum &row) const { return rowAmount(row); }

    // A new bill: every row leaves the bill with all it carried (quantity, selection,
    // chosen unit, typed prices back to the catalogue's, batch lines, chosen serials), the
    // copies and the edit state of an abandoned edit go, the charges are emptied and the
    // subtotal is 0.
    void clearBillCart();
    // A new return: the edit state and the copies of an edit left unsaved go, so that its
    // stock deltas and removed lines never reach the return's save.
    void forgetAbandonedEdit();

    // --- Batch lines. A batch row's quantity text is the sum of its batch quantities and
    // the subtotal prices each batch at its own price.
    static qint64 conversionFactor(const Unit *unit);
    // How many of the unit the batch can still give; never below 0.
    static qint64 availableQtyForBatch(const Batch &batch, const Unit *unit);
    static Decimal priceForBatch(const Batch &batch, const Unit *unit);
    static Decimal batchPriceFor(const Batch &batch, const Unit *unit, qint64 factor);
    static std::optional<Decimal> mrpForBatch(const Batch &batch, const Unit *unit);
    // What one unit of a batch costs when bought: the batch's own purchase price for that
    // unit (its unit_pricing entry, else its purchase price times the factor), else the
    // line's purchase price for the unit (the unit's, else the row's times the factor).
    static Decimal purchasePriceForBatch(const Batch &batch, const Unit *unit,
                                         const StockListDatum &row);
    // The price a batch line takes in the current bill: the purchase price on a purchase,
    // the sale price otherwise.
    Decimal batchLinePrice(const Batch &batch, const Unit *unit, const StockListDatum &row) const;
    // How many of the unit a batch line may hold: a purchase restocks, so it has no bound
    // (a sold-out batch is bought again); otherwise what the batch still has.
    qint64 batchLineLimit(const Batch &batch, const Unit *unit) const;
    // batch is one of row's batches.
    void changeBatchQty(Batch &batch, int step, const Unit *unit, StockListDatum &row);
    // An expired batch, or one with none of the unit left, is not switched.
    void changeBatchUnit(StockListDatum &row, Batch &batch, const Unit &unit);
    void syncItemTotals(StockListDatum &row);
    void updateBatchSalePrice(qsizetype position, const QString &batchNumber, const QString &price);
    static void clearBatchLine(Batch &batch);

    // The cart's lines went with the stock rows of the business left: its total goes too.
    void leaveCart() { m_subtotal = Decimal(); }

private:
    // The save empties the subtotal; the edit prefill sets the mode and the prices.
    friend class BillSaveGroup;
    friend class BillEditGroup;

    StockRow stockRowWithId(qint64 id) const;
    StockRow displayedRowWithId(qint64 id) const;
    Decimal rowAmount(const StockListDatum &row) const;
    void stepRow(StockListDatum &line, bool increase);
    static void clearLineOf(StockListDatum &row);
    static qint64 batchSum(const StockListDatum &row);

    AddBusinesProvider &m_owner;
    BusinessServices &m_services;
    int m_billMode = 0;
    Decimal m_subtotal;
};

}  // namespace business
