/*
 * Decides what a tap on an item's quantity controls does and moves quantities between the
 * controls, the item's batches and the bill state. The decision functions only read the item, so
 * they can be called at any point, while the writing functions change AddBusinesProvider and
 * finish by having the subtotal worked out again. The batch functions treat a selectedQty above 0
 * as the mark of a batch in the bill. When a saved row replaces an item's batches, those marks are
 * read from the old batches first and then laid on the new ones by batch id.
 */
#include "catalogue/itemlist/rules/QuantityRules.h"

#include <QDateTime>

#include <algorithm>

#include "catalogue/itemlist/rules/ItemListRules.h"
#include "core/text/QuantityEntry.h"
#include "state/AddBusinesProvider.h"

namespace itemlist {

namespace {

using business::BillCartGroup;

QString quantityDate(const std::optional<DateTime> &date) {
    return date ? date->toQDateTime().date().toString(QStringLiteral("dd-MM-yyyy")) : QString();
}

// The first value wins whenever it is present, even when it is zero; the second is asked only if
// the first is missing. With both missing the text is empty.
QString decimalText(const std::optional<Decimal> &first, const std::optional<Decimal> &second) {
    if (first) {
        return first->toString();
    }
    return second ? second->toString() : QString();
}

// The same item in the full list (the one the bill reads), else the item itself.
StockListDatum *fullListItem(AddBusinesProvider &state, StockListDatum &item) {
    // Two missing ids would compare equal, so the search runs only for an item that has one;
    // otherwise the first row without an id would be taken for it.
    const std::optional<qint64> id = BillCartGroup::rowId(item);
    if (id) {
        for (const StockRow &row : state.stockList()) {
            if (BillCartGroup::rowId(*row) == id) {
                return row.get();
            }
        }
    }
    return &item;
}

}  // namespace

// A quantity of 0 or less gives AddButton. A quantity of 3 gives AddedLabel for a batch-tracked
// item and Stepper for one that is not.
AddSection addSectionFor(const StockListDatum &item, qint64 cartQuantity) {
    if (cartQuantity < 1) {
        return AddSection::AddButton;
    }
    return isBatchTracked(item) ? AddSection::AddedLabel : AddSection::Stepper;
}

// Serial tracking is asked first, so an item tracked both ways opens the serial picker.
QuantityAction addTapAction(const StockListDatum &item) {
    if (isSerialTracked(item)) {
        return QuantityAction::OpenSerialPicker;
    }
    return isBatchTracked(item) ? QuantityAction::OpenBatchPicker : QuantityAction::StepUp;
}

// Batch tracking plays no part here or in plusAction: without serial tracking the quantity is
// stepped directly.
QuantityAction minusAction(const StockListDatum &item) {
    return isSerialTracked(item) ? QuantityAction::OpenSerialPicker : QuantityAction::StepDown;
}

QuantityAction plusAction(const StockListDatum &item) {
    return isSerialTracked(item) ? QuantityAction::OpenSerialPicker : QuantityAction::StepUp;
}

void applyTypedQuantity(AddBusinesProvider &state, const StockListDatum &item,
                        const QString &text) {
    const std::optional<qint64> id = BillCartGroup::rowId(item);
    // This call is made for every typed text, and an item without an id goes over with an empty id
    // text.
    state.setBillQty(id ? QString::number(*id) : QString(), quantityentry::typedQuantity(text));
    state.calulate_item_subtotal();
}

void applySubmittedQuantity(AddBusinesProvider &state, const StockListDatum &item,
                            const QString &text) {
    // The 1 is put in before the test below, so unreadable text is written as 1, while a number of
    // 0 or less leaves both quantity and subtotal as they were.
    const qint64 quantity = quantityentry::submittedQuantity(text).value_or(1);
    if (quantity > 0) {
        const std::optional<qint64> id = BillCartGroup::rowId(item);
        state.setBillQty(id ? QString::number(*id) : QString(), quantity);
        state.calulate_item_subtotal();
    }
}

QList<qsizetype> batchLines(const StockListDatum &item) {
    QList<qsizetype> lines;
    for (qsizetype i = 0; i < item.batches.size(); ++i) {
        if (item.batches.at(i).selectedQty.value_or(0) > 0) {
            lines.append(i);
        }
    }
    return lines;
}

QList<BatchEntry> mapBatchesToBatchEntries(const QList<Batch> &batches) {
    QList<BatchEntry> entries;
    entries.reserve(batches.size());
    for (const Batch &batch : batches) {
        QList<PackagingVariant> variants;
        for (const Unit &unit : batch.unit_pricing) {
            PackagingVariant variant;
            // A unit without an id is keyed by its address in the caller's list, which tells it
            // from its neighbours but means nothing once that list is gone.
            variant.key =
                unit.unitId ? QString::number(*unit.unitId) : QString::number(quintptr(&unit));
            variant.unitLabel =
                unit.unitName ? *unit.unitName : unit.unitShortName.value_or(QString());
            variant.conversion = QString::number(unit.conversionQty.value_or(1));
            // The unit's own price comes first and the batch's fills in when the unit has none;
            // the purchase price below works the same way.
            variant.salePrice = decimalText(unit.salePrice, batch.salePrice);
            variant.purchasePrice = decimalText(unit.purchasePrice, batch.purchasePrice);
            variant.isBase = unit.isBase == 1;
            variants.append(std::move(variant));
        }
        const QString key = QStringLiteral("batch_") +
                            (batch.batch_id ? QString::number(*batch.batch_id)
                                            : QString::number(QDateTime::currentMSecsSinceEpoch()));
        // Missing values go over as empty text, so an unknown received quantity reads blank rather
        // than 0.
        entries.append(BatchEntry(
            batch.received_unit_id, key, std::move(variants),
            batch.batch_number.value_or(QString()), quantityDate(batch.mfg_date),
            quantityDate(batch.expiry_date),
            batch.qty_received ? QString::number(*batch.qty_received) : QString(), batch.batch_id));
    }
    return entries;
}

void carryBatchQuantities(AddBusinesProvider &state, StockListDatum &item,
                          const StockListDatum &saved) {
    // Stays null when no unit is selected, and is handed to the state's limit and price calls that
    // way.
    const Unit *unit = nullptr;
    for (const Unit &candidate : item.units) {
        if (candidate.selected) {
            unit = &candidate;
            break;
        }
    }
    // Old quantities are gathered by batch id before item.batches is replaced below. A batch
    // without an id cannot be matched again, so its quantity is not carried.
    QHash<qint64, qint64> stepped;
    for (const Batch &old : item.batches) {
        if (old.batch_id && old.selectedQty.value_or(0) > 0) {
            stepped.insert(*old.batch_id, *old.selectedQty);
        }
    }
    QList<Batch> batches = saved.batches;
    qint64 sum = 0;
    for (Batch &batch : batches) {
        // Every incoming batch is cleared first, so only quantities stepped on the old batches
        // survive, not those the saved row may carry.
        BillCartGroup::clearBatchLine(batch);
        if (!batch.batch_id || !stepped.contains(*batch.batch_id)) {
            continue;
        }
        const qint64 available = state.batchLineLimit(batch, unit);
        // With 5 stepped and 3 available, 3 are kept; with 0 available the batch stays cleared and
        // adds nothing to the sum.
        const qint64 kept = std::clamp<qint64>(stepped.value(*batch.batch_id), 0, available);
        if (kept > 0) {
            batch.selectedQty = kept;
            batch.selectedUnitName = unit && unit->unitShortName
                                         ? *unit->unitShortName
                                         : item.unit_type.value_or(QString());
            batch.selectedPrice = state.batchLinePrice(batch, unit, saved);
            sum += kept;
        }
    }
    // This may be the item itself, in which case the writes below simply set the same values
    // twice.
    StockListDatum *full = fullListItem(state, item);
    item.batches = batches;
    full->batches = batches;
    for (StockListDatum *target : {&item, full}) {
        target->isSelected = sum > 0;
        target->qtyController = QString::number(sum);
    }
    state.calulate_item_subtotal();
}

}  // namespace itemlist
