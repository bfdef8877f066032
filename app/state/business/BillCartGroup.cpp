/*
 * Keeps the bill cart, which has no list of its own: a line is a stock row whose qtyController
 * holds a quantity, and billItems filters those rows out. Steps, unit choices and batch changes
 * write into the shared rows, then the subtotal is summed again and listeners are notified. For
 * batch rows the quantities live in the batches, and the row's own quantity is their sum, so a
 * batch change has to be carried up to the row. The bill mode decides which price field is used
 * and whether stock limits a batch.
 */
#include "state/business/BillCartGroup.h"

#include <algorithm>
#include <limits>

#include "billview/figures/BillFigures.h"
#include "state/AddBusinesProvider.h"
#include "state/business/BatchLines.h"
#include "state/business/CartFigures.h"

namespace business {

using namespace cartfigures;

namespace {

// The unit is row's unit (the same object), else the first with its unit id.
Unit *cartUnitMatching(StockListDatum &row, const Unit &unit) {
    // Comparing addresses first lets a unit without an id be chosen, as long as the caller passes
    // the row's own object.
    for (Unit &candidate : row.units) {
        if (&candidate == &unit) {
            return &candidate;
        }
    }
    if (!unit.unitId) {
        return nullptr;
    }
    for (Unit &candidate : row.units) {
        if (candidate.unitId == unit.unitId) {
            return &candidate;
        }
    }
    return nullptr;
}

// The batch's own price entry for this unit; null sends the callers to their fallback prices.
const Unit *cartPricingFor(const Batch &batch, const Unit *unit) {
    if (unit == nullptr || !unit->unitId) {
        return nullptr;
    }
    for (const Unit &entry : batch.unit_pricing) {
        if (entry.unitId == unit->unitId) {
            return &entry;
        }
    }
    return nullptr;
}

}  // namespace

// Only the mode changes here: prices already written to rows and batches stay until a later step
// or choice sets them again.
void BillCartGroup::setBillMode(int mode) {
    m_billMode = mode;
    m_services.notify();
}

// The stock id goes first, and the product id serves only rows without one. Several rows can share
// an id, so the lookups by id return the first match.
std::optional<qint64> BillCartGroup::rowId(const StockListDatum &row) {
    return row.stock_id ? row.stock_id : row.productId;
}

// Sale and purchase prices are separate texts on the row; setPriceText picks the field by the same
// test, so the two must change together.
const rules::TextRef &BillCartGroup::priceText(const StockListDatum &row) const {
    return isSaleMode() ? row.CustomsalePrice : row.CustomsalepurchasePrice;
}

void BillCartGroup::setPriceText(StockListDatum &row, std::optional<QString> text) const {
    (isSaleMode() ? row.CustomsalePrice : row.CustomsalepurchasePrice) = std::move(text);
}

Decimal BillCartGroup::rowPrice(const StockListDatum &row) const {
    return priceOf(priceText(row));
}

// Without a selected unit the first one stands in, though its flag is not set; null means the row
// has no units.
const Unit *BillCartGroup::chosenUnit(const StockListDatum &row) {
    for (const Unit &unit : row.units) {
        if (unit.selected) {
            return &unit;
        }
    }
    return row.units.isEmpty() ? nullptr : &row.units.first();
}

// Rebuilt on each call in stock list order. updateSalePrice and updateBatchSalePrice take
// positions in this list, so a position is stale once a line enters or leaves the bill.
QList<StockRow> BillCartGroup::billItems() const {
    QList<StockRow> items;
    for (const StockRow &row : m_owner.stockList()) {
        if (lineQuantity(row->qtyController)) {
            items.append(row);
        }
    }
    return items;
}

StockRow BillCartGroup::stockRowWithId(qint64 id) const {
    for (const StockRow &row : m_owner.stockList()) {
        if (rowId(*row) == id) {
            return row;
        }
    }
    return nullptr;
}

StockRow BillCartGroup::displayedRowWithId(qint64 id) const {
    for (const StockRow &row : m_owner.displayedStockList()) {
        if (rowId(*row) == id) {
            return row;
        }
    }
    return nullptr;
}

// Searches the whole stock list, so a row that is not displayed can be stepped too.
void BillCartGroup::updateqty(qint64 id, bool increase) {
    if (const StockRow row = stockRowWithId(id)) {
        stepRow(*row, increase);
    }
    _refreshDisplayedList();
    m_services.notify();
}

// Takes the row itself, which reaches the right line where several rows share one id.
void BillCartGroup::updateqtyOfRow(const StockRow &row, bool increase) {
    if (row) {
        stepRow(*row, increase);
    }
    _refreshDisplayedList();
    m_services.notify();
}

void BillCartGroup::stepRow(StockListDatum &line, bool increase) {
    const Decimal n = quantityOrZero(line.qtyController);
    const Decimal one = Decimal::fromWhole(1);
    if (increase) {
        line.qtyController = quantityText(n + one);
        line.isSelected = true;
    } else {
        // A step down never leaves a negative or zero remainder in the bill: 2.5 becomes 1.5,
        // while 1 and 0.5 both become "0" and the row is deselected.
        if (n <= one) {
            line.isSelected = false;
        }
        line.qtyController = n <= one ? QStringLiteral("0") : quantityText(n - one);
    }
    // A row with units but none chosen gets its base unit, or its first unit when none is marked
    // as base. This runs before the sums because it may change the price they read.
    const bool anyChosen = std::any_of(line.units.cbegin(), line.units.cend(),
                                       [](const Unit &u) { return u.selected; });
    if (!line.units.isEmpty() && !anyChosen) {
        auto base = std::find_if(line.units.begin(), line.units.end(),
                                 [](const Unit &u) { return u.isBase == 1; });
        Unit &unit = base != line.units.end() ? *base : line.units.first();
        unit.selected = true;
        // A unit without a price for this mode leaves the row's price text as it was.
        if (isSaleMode()) {
            if (unit.salePrice) {
                line.CustomsalePrice = unit.salePrice->toString();
            }
        } else if (unit.purchasePrice) {
            line.CustomsalepurchasePrice = unit.purchasePrice->toString();
        }
    }
    // The first sum covers the displayed rows and the second the whole stock list; the second is
    // the one that stays in m_subtotal.
    recalculateSubtotal();
    calulate_item_subtotal();
}

// Looks among the displayed rows only and does not sum, so m_subtotal keeps its value until the
// next calculation.
void BillCartGroup::setBillQty(const QString &id, qint64 quantity) {
    for (const StockRow &row : m_owner.displayedStockList()) {
        const std::optional<qint64> rid = rowId(*row);
        if (rid && QString::number(*rid) == id) {
            row->qtyController = QString::number(quantity);
            m_services.notify();
            return;
        }
    }
}

void BillCartGroup::setBillQtyOfRow(const StockRow &row, const Decimal &quantity) {
    if (!row) {
        return;
    }
    // Zero and negative quantities are both stored as "0", the text rowAmount takes as not in the
    // bill.
    row->qtyController = quantity > Decimal() ? quantityText(quantity) : QStringLiteral("0");
    calulate_item_subtotal();
}

void BillCartGroup::selectUnitByIndex(qint64 id, const Unit &unit) {
    selectUnitOfRow(stockRowWithId(id), unit);
}

void BillCartGroup::selectUnitOfRow(const StockRow &row, const Unit &unit) {
    if (!row || row->units.isEmpty()) {
        return;
    }
    Unit *chosen = cartUnitMatching(*row, unit);
    if (chosen == nullptr) {
        return;
    }
    // Clearing every flag before setting one keeps at most one unit selected, which chosenUnit
    // relies on as it returns the first it finds.
    for (Unit &u : row->units) {
        u.selected = false;
    }
    chosen->selected = true;
    // Without a price for this mode the unit is still chosen and the old price text remains.
    const std::optional<Decimal> &price = isSaleMode() ? chosen->salePrice : chosen->purchasePrice;
    if (price) {
        setPriceText(*row, price->toString());
    }
    _refreshDisplayedList();
    calulate_item_subtotal();
    m_services.notify();
}

// Compares stock_id alone, so a row known only by its product id is not found here.
void BillCartGroup::toggleItemSelection(qint64 id, bool selected) {
    for (const StockRow &row : m_owner.displayedStockList()) {
        if (row->stock_id == id) {
            row->isSelected = selected;
            m_services.notify();
            return;
        }
    }
}

// Drops the selection marks only; quantities, and with them the bill lines, stay.
void BillCartGroup::clearSelection() {
    for (const StockRow &row : m_owner.displayedStockList()) {
        row->isSelected = false;
    }
    m_services.notify();
}

void BillCartGroup::removeItemByProductId(qint64 id) {
    if (const StockRow row = stockRowWithId(id)) {
        clearLineOf(*row);
    }
    // The displayed list is searched separately, so its row is reset even if it is not the object
    // found in the stock list.
    if (const StockRow shown = displayedRowWithId(id)) {
        shown->isSelected = false;
        shown->qtyController = QStringLiteral("0");
    }
    calulate_item_subtotal();
}

void BillCartGroup::removeCartRow(const StockRow &row) {
    if (row) {
        clearLineOf(*row);
    }
    calulate_item_subtotal();
}

// The batches must be emptied along with the row: rowAmount looks at them first and would still
// charge a batch with a quantity while the row says "0".
void BillCartGroup::clearLineOf(StockListDatum &row) {
    row.isSelected = false;
    row.qtyController = QStringLiteral("0");
    for (Batch &batch : row.batches) {
        clearBatchLine(batch);
    }
    for (ImeiDatum &serial : row.imei) {
        serial.isSelected = false;
    }
}

void BillCartGroup::clearBillCart() {
    m_owner.releaseEditRows();
    m_owner.clearEditingInvoiceState();
    for (const StockRow &row : m_owner.stockList()) {
        clearLineOf(*row);
        for (Unit &unit : row->units) {
            unit.selected = false;
        }
        // What the catalogue priced the row at; the first step picks the base unit again.
        row->CustomsalePrice =
            row->salePrice ? std::optional<QString>(row->salePrice->toString()) : std::nullopt;
        row->CustomsalepurchasePrice = row->purchasePrice
                                           ? std::optional<QString>(row->purchasePrice->toString())
                                           : std::nullopt;
    }
    _refreshDisplayedList();
    m_owner.setAdditionalCharges({});
    // Every stock row was just set to "0" with no batch quantity, so the subtotal is 0 without
    // summing.
    m_subtotal = Decimal();
    m_services.notify();
}

void BillCartGroup::forgetAbandonedEdit() {
    m_owner.releaseEditRows();
    m_owner.clearEditingInvoiceState();
    m_services.notify();
}

// The price is stored as typed and becomes a number only when rowPrice reads it.
void BillCartGroup::updateSalePrice(qsizetype position, const QString &price) {
    const QList<StockRow> items = billItems();
    if (position < 0 || position >= items.size()) {
        return;
    }
    // The line itself: a further unit of a stock has the stock's id too.
    const StockRow &row = items.at(position);
    setPriceText(*row, price);
    calulate_item_subtotal();
    m_services.notify();
}

// Each serial is one piece, so three serials make the quantity 3. The subtotal is not summed here.
void BillCartGroup::updateSelectedSerials(const QList<ImeiDatum> &serials, qint64 id) {
    if (const StockRow row = displayedRowWithId(id)) {
        row->qtyController = QString::number(serials.size());
        m_services.notify();
    }
}

void BillCartGroup::setDefaultCashParty() {
    PartyListDatum party = PartyListDatum::walkInCustomer();
    party.gst_number = QString();
    party.address = QString();
    m_owner.setSelectedParty(std::move(party));
}

void BillCartGroup::_refreshDisplayedList() {
    CatalogueGroup &catalogue = m_owner;
    // Replaces whatever was displayed by the full stock list. The copy holds the same row handles,
    // so a change through either list shows in both.
    catalogue.m_displayedStockList = catalogue.m_stockList;
}

Decimal BillCartGroup::rowAmount(const StockListDatum &row) const {
    // Batch lines win over the row's quantity and price, since each batch may have its own price.
    if (hasBatchLines(row)) {
        return batchLinesAmount(row);
    }
    // Most of 20,000 rows are not in the bill: no price to read for them.
    if (row.qtyController == QLatin1String("0")) {
        return Decimal();
    }
    const Decimal quantity = quantityOrZero(row.qtyController);
    // A line at paise (0.333 kg at 10.01 is 3.33), as the bill prints it, so the
    // subtotal is the sum of the lines.
    return quantity.isZero() ? Decimal() : BillFigures::lineAt(rowPrice(row), quantity);
}

// Sums the whole stock list, so lines outside the displayed list count as well;
// recalculateSubtotal covers the displayed rows only.
void BillCartGroup::calulate_item_subtotal() {
    Decimal sum;
    for (const StockRow &row : m_owner.stockList()) {
        sum += rowAmount(*row);
    }
    m_subtotal = sum;
    m_services.notify();
}

void BillCartGroup::recalculateSubtotal() {
    Decimal sum;
    for (const StockRow &row : m_owner.displayedStockList()) {
        sum += rowAmount(*row);
    }
    m_subtotal = sum;
    m_services.notify();
}

// --- Batch lines ---------------------------------------------------------------------

qint64 BillCartGroup::conversionFactor(const Unit *unit) {
    // The result is at least 1, so callers can divide by it without meeting zero.
    if (unit == nullptr || unit->conversionQty.value_or(0) <= 0) {
        return 1;
    }
    return *unit->conversionQty;
}

// Counts whole units only: 25 pieces left with a factor of 10 give 2, and the remaining 5 cannot
// be sold in that unit.
qint64 BillCartGroup::availableQtyForBatch(const Batch &batch, const Unit *unit) {
    // A batch sold beyond its stock (negative remaining) has nothing left to give.
    return std::max<qint64>(0, batch.qty_remaining.value_or(0) / conversionFactor(unit));
}

Decimal BillCartGroup::priceForBatch(const Batch &batch, const Unit *unit) {
    return batchPriceFor(batch, unit, conversionFactor(unit));
}

// A price from unit_pricing is already per chosen unit and is not multiplied. The batch's own
// price is: 12.50 with a factor of 10 gives 125.
Decimal BillCartGroup::batchPriceFor(const Batch &batch, const Unit *unit, qint64 factor) {
    if (const Unit *pricing = cartPricingFor(batch, unit); pricing && pricing->salePrice) {
        return *pricing->salePrice;
    }
    return batch.salePrice.value_or(Decimal()) * Decimal::fromWhole(factor);
}

// Follows the order of batchPriceFor, but a missing value stays missing instead of becoming 0.
std::optional<Decimal> BillCartGroup::mrpForBatch(const Batch &batch, const Unit *unit) {
    if (const Unit *pricing = cartPricingFor(batch, unit); pricing && pricing->mrp) {
        return pricing->mrp;
    }
    if (!batch.mrp) {
        return std::nullopt;
    }
    return *batch.mrp * Decimal::fromWhole(conversionFactor(unit));
}

// The first price found wins: the batch's entry for the unit, the batch's own, the unit's, then
// the row's. Only the batch's own and the row's are multiplied by the factor, as the other two are
// already per unit.
Decimal BillCartGroup::purchasePriceForBatch(const Batch &batch, const Unit *unit,
                                             const StockListDatum &row) {
    const Decimal factor = Decimal::fromWhole(conversionFactor(unit));
    if (const Unit *pricing = cartPricingFor(batch, unit); pricing && pricing->purchasePrice) {
        return *pricing->purchasePrice;
    }
    if (batch.purchasePrice) {
        return *batch.purchasePrice * factor;
    }
    if (unit != nullptr && unit->purchasePrice) {
        return *unit->purchasePrice;
    }
    return row.purchasePrice.value_or(Decimal()) * factor;
}

Decimal BillCartGroup::batchLinePrice(const Batch &batch, const Unit *unit,
                                      const StockListDatum &row) const {
    return m_billMode == 3 ? purchasePriceForBatch(batch, unit, row) : priceForBatch(batch, unit);
}

// In mode 3 the stock sets no limit. Half the largest value leaves room for changeBatchQty to add
// a step without overflow.
qint64 BillCartGroup::batchLineLimit(const Batch &batch, const Unit *unit) const {
    return m_billMode == 3 ? std::numeric_limits<qint64>::max() / 2
                           : availableQtyForBatch(batch, unit);
}

void BillCartGroup::clearBatchLine(Batch &batch) {
    batch.selectedQty.reset();
    batch.selectedUnitName.reset();
    batch.selectedPrice.reset();
}

qint64 BillCartGroup::batchSum(const StockListDatum &row) {
    qint64 sum = 0;
    for (const Batch &batch : row.batches) {
        sum += batch.selectedQty.value_or(0);
    }
    return sum;
}

// Moves one batch by step, then derives the row's quantity from all its batches. An expired batch
// cannot be changed in either direction.
void BillCartGroup::changeBatchQty(Batch &batch, int step, const Unit *unit, StockListDatum &row) {
    if (batch.is_expired == 1) {
        return;
    }
    const qint64 available = batchLineLimit(batch, unit);
    const qint64 current = batch.selectedQty.value_or(0);
    // A step up never takes away what is in the bill, even when the stock fell below it.
    const qint64 next = std::clamp<qint64>(current + step, 0, std::max(available, current));
    if (next == current) {
        return;
    }
    if (next < 1) {
        clearBatchLine(batch);
    } else {
        // The price is fetched anew with each change of quantity, which replaces one set through
        // updateBatchSalePrice.
        batch.selectedQty = next;
        batch.selectedUnitName = unit && unit->unitShortName ? unit->unitShortName
                                 : row.unit_type             ? row.unit_type
                                                             : QString();
        batch.selectedPrice = batchLinePrice(batch, unit, row);
    }
    const qint64 sum = batchSum(row);
    row.isSelected = sum > 0;
    row.qtyController = QString::number(sum);
    calulate_item_subtotal();
}

void BillCartGroup::changeBatchUnit(StockListDatum &row, Batch &batch, const Unit &unit) {
    const qint64 limit = batchLineLimit(batch, &unit);
    // The checks of stepping a batch in: an expired batch, or one that cannot give a
    // single unit, stays as it is.
    if (batch.is_expired == 1 || limit < 1) {
        return;
    }
    // A batch not yet taken starts at 1. A quantity of 30 with a limit of 2 in the new unit
    // becomes 2; the check above guarantees a limit of at least 1, as std::clamp needs.
    batch.selectedQty = std::clamp<qint64>(batch.selectedQty.value_or(1), 1, limit);
    batch.selectedUnitName = unit.unitShortName;
    batch.selectedPrice = batchLinePrice(batch, &unit, row);
    m_services.notify();
    syncItemTotals(row);
}

// Carries the batch quantities up to the row. Needed after a change to selectedQty, because
// billItems judges a row by its qtyController.
void BillCartGroup::syncItemTotals(StockListDatum &row) {
    const qint64 sum = batchSum(row);
    row.isSelected = sum > 0;
    row.qtyController = QString::number(sum);
    calulate_item_subtotal();
    m_services.notify();
}

void BillCartGroup::updateBatchSalePrice(qsizetype position, const QString &batchNumber,
                                         const QString &price) {
    const QList<StockRow> items = billItems();
    if (position < 0 || position >= items.size()) {
        return;
    }
    const StockRow &row = items.at(position);
    if (row->batches.isEmpty()) {
        return;
    }
    for (Batch &batch : row->batches) {
        if (batch.batch_number == batchNumber) {
            // Text that is not a number leaves the old price in place. Only the first batch with
            // this number is changed.
            if (const std::optional<Decimal> value = Decimal::parse(QStringView(price).trimmed())) {
                batch.selectedPrice = *value;
            }
            calulate_item_subtotal();
            m_services.notify();
            return;
        }
    }
}

}  // namespace business
