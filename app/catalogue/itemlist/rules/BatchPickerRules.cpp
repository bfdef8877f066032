/*
 * Holds the rules for picking batches and selling units of a stock row: which unit is offered
 * first, how units and batches are labelled and ordered, and how chosen quantities move from one
 * unit to another. The label and sum functions only read the row, while convertSteppedBatches and
 * addBatchesToBill change it and pass the result to the business state. steppedUnitIndices yields
 * the unit position of each batch, the list that convertSteppedBatches takes and keeps up to date.
 * Returned unit and batch pointers point into the row, so they last only as long as its lists stay
 * unchanged.
 */
#include "catalogue/itemlist/rules/BatchPickerRules.h"

#include <QLocale>

#include <algorithm>

#include "state/AddBusinesProvider.h"

namespace itemlist {

namespace {

using business::BillCartGroup;

const QString &batchEmptyText() {
    static const QString empty;
    return empty;
}

const Unit *batchPickerUnitAt(const StockListDatum &row, qsizetype index) {
    // A position of -1, used for a batch without a quantity, gives null like any other one out of
    // range.
    return index >= 0 && index < row.units.size() ? &row.units.at(index) : nullptr;
}

}  // namespace

// A unit already marked selected wins, then the flagged base unit, then the first in the list;
// null means the row has no units.
const Unit *initialSellingUnit(const StockListDatum &row) {
    if (row.units.isEmpty()) {
        return nullptr;
    }
    for (const Unit &unit : row.units) {
        if (unit.selected) {
            return &unit;
        }
    }
    for (const Unit &unit : row.units) {
        if (unit.isBase == 1) {
            return &unit;
        }
    }
    return &row.units.first();
}

QString sellingUnitText(const StockListDatum &row, const Unit *unit) {
    if (unit != nullptr && unit->unitShortName) {
        return *unit->unitShortName;
    }
    return row.unit_type.value_or(batchEmptyText());
}

QString baseUnitText(const StockListDatum &row) {
    // A conversion counts base units: the unit of one, the flagged base first.
    for (const bool flagged : {true, false}) {
        for (const Unit &unit : row.units) {
            // A flag alone is not enough: with a flagged Box of 10 and an unflagged Piece of 1,
            // the first pass refuses the Box and the second finds the Piece. A missing conversion
            // counts as 1.
            if ((!flagged || unit.isBase == 1) && unit.conversionQty.value_or(1) < 2) {
                return unit.unitShortName ? *unit.unitShortName : unit.unitName.value_or(QString());
            }
        }
    }
    return row.unit_type.value_or(QString());
}

QString unitChipLabel(const Unit &unit, const QString &unitText) {
    const qint64 conversion = unit.conversionQty.value_or(1);
    const QString shortName =
        unit.unitShortName ? *unit.unitShortName : unit.unitName.value_or(QString());
    // A unit of one needs no conversion in its label. A Box of 10 with the unit text "Pcs" becomes
    // "Box =10Pcs".
    if (conversion < 2) {
        return shortName;
    }
    return shortName + QStringLiteral(" =") + QString::number(conversion) + unitText;
}

QList<const Batch *> sortedBatches(const StockListDatum &row) {
    QList<const Batch *> sorted;
    sorted.reserve(row.batches.size());
    for (const Batch &batch : row.batches) {
        sorted.append(&batch);
    }
    // Earliest expiry comes first and undated batches go last. Two undated batches compare as
    // equal, and the stable sort then leaves them in the row's order.
    std::stable_sort(sorted.begin(), sorted.end(), [](const Batch *a, const Batch *b) {
        if (!a->expiry_date || !b->expiry_date) {
            return a->expiry_date.has_value() && !b->expiry_date.has_value();
        }
        return a->expiry_date->toQDateTime() < b->expiry_date->toQDateTime();
    });
    return sorted;
}

QString expiryLabel(const Batch &batch) {
    if (!batch.expiry_date) {
        return QString();
    }
    // Month names in English whatever the system's language, as the cards print them.
    return QLocale::c().toString(batch.expiry_date->toQDateTime().date(),
                                 QStringLiteral("dd MMM yyyy"));
}

BatchState batchState(const Batch &batch) {
    // Expired is tested first, so a batch that carries both flags counts as expired.
    if (batch.is_expired == 1) {
        return BatchState::Expired;
    }
    return batch.is_expiring_soon == 1 ? BatchState::Expiring : BatchState::Good;
}

QString statusLabel(const Batch &batch) {
    switch (batchState(batch)) {
        case BatchState::Expired:
            return QStringLiteral("Expired");
        case BatchState::Good:
            return QStringLiteral("Good");
        case BatchState::Expiring:
            // Leaves the switch for the line below, which words the remaining time: 5 days give
            // "5d left".
            break;
    }
    return batch.days_to_expiry ? QString::number(*batch.days_to_expiry) + QStringLiteral("d left")
                                : QStringLiteral("Expiring soon");
}

QString statusChipText(const Batch &batch) {
    switch (batchState(batch)) {
        case BatchState::Expired:
            return QStringLiteral("✕ ") + statusLabel(batch);
        case BatchState::Expiring:
            return QStringLiteral("⚠ ") + statusLabel(batch);
        case BatchState::Good:
            break;
    }
    return QStringLiteral("✓ Good");
}

qint64 totalQty(const StockListDatum &row) {
    qint64 sum = 0;
    for (const Batch &batch : row.batches) {
        // Quantities are added as they stand, without conversion, so 2 boxes and 3 pieces give 5.
        sum += batch.selectedQty.value_or(0);
    }
    return sum;
}

Decimal totalAmount(const StockListDatum &row) {
    Decimal sum;
    for (const Batch &batch : row.batches) {
        // A batch without a price adds nothing. 3 at 12.50 and 2 at 10 give 57.50.
        sum += Decimal::fromWhole(batch.selectedQty.value_or(0)) *
               batch.selectedPrice.value_or(Decimal());
    }
    return sum;
}

QList<qsizetype> steppedUnitIndices(const StockListDatum &row, qsizetype opening) {
    QList<qsizetype> stepped(row.batches.size(), -1);
    for (qsizetype b = 0; b < row.batches.size(); ++b) {
        const Batch &batch = row.batches.at(b);
        if (batch.selectedQty.value_or(0) < 1) {
            continue;
        }
        // The opening unit stands unless the batch's unit name points to exactly one unit.
        stepped[b] = opening;
        // A short name tells the unit only when no other unit has it.
        qsizetype found = -1;
        int matches = 0;
        for (qsizetype u = 0; batch.selectedUnitName && u < row.units.size(); ++u) {
            if (row.units.at(u).unitShortName == batch.selectedUnitName) {
                found = u;
                ++matches;
            }
        }
        // With two units both called "Pc" there are two matches, and the batch keeps the opening
        // unit.
        if (matches == 1) {
            stepped[b] = found;
        }
    }
    return stepped;
}

int convertSteppedBatches(AddBusinesProvider &state, StockListDatum &row, qsizetype unitIndex,
                          QList<qsizetype> &steppedIn) {
    const Unit *unit = batchPickerUnitAt(row, unitIndex);
    const qint64 target = BillCartGroup::conversionFactor(unit);
    const QString unitText = sellingUnitText(row, unit);
    steppedIn.resize(row.batches.size(), -1);
    int cleared = 0;
    bool changed = false;
    for (qsizetype b = 0; b < row.batches.size(); ++b) {
        Batch &batch = row.batches[b];
        const qint64 quantity = batch.selectedQty.value_or(0);
        if (quantity < 1) {
            steppedIn[b] = -1;
            continue;
        }
        // A batch already counted in this unit keeps its quantity and price untouched.
        if (steppedIn.at(b) == unitIndex) {
            continue;
        }
        // The conversion goes through base units: 2 boxes of 10 are 20, which makes 4 strips of 5.
        const qint64 base =
            quantity * BillCartGroup::conversionFactor(batchPickerUnitAt(row, steppedIn.at(b)));
        const qint64 converted = base / target;
        // Only a whole result of at least 1 within the batch's limit is kept. 20 base units do not
        // fill packs of 12 evenly (remainder 8), so that line is cleared and counted, not rounded.
        if (base % target == 0 && converted >= 1 &&
            converted <= state.batchLineLimit(batch, unit)) {
            batch.selectedQty = converted;
            batch.selectedUnitName = unitText;
            batch.selectedPrice = state.batchLinePrice(batch, unit, row);
            steppedIn[b] = unitIndex;
        } else {
            BillCartGroup::clearBatchLine(batch);
            steppedIn[b] = -1;
            ++cleared;
        }
        changed = true;
    }
    // The totals depend on the lines just rewritten, so they are synced once after the loop, and
    // not at all when no line changed.
    if (changed) {
        state.syncItemTotals(row);
    }
    return cleared;
}

void addBatchesToBill(AddBusinesProvider &state, StockListDatum &row, const Unit *unit) {
    if (unit != nullptr) {
        const std::optional<qint64> id = BillCartGroup::rowId(row);
        // Copied before the loop rewrites the selected flags, so the state is handed the unit as
        // it was on entry.
        const Unit chosen = *unit;
        for (Unit &candidate : row.units) {
            // Compares addresses, not contents: unit has to point into row.units, since an equal
            // copy would leave no unit selected.
            candidate.selected = &candidate == unit;
        }
        // A row without an id still gets its flags set, but the state is not told of the unit.
        if (id) {
            state.selectUnitByIndex(*id, chosen);
        }
    }
    // Runs without a unit too, since the batch quantities alone can change the subtotal.
    state.calulate_item_subtotal();
}

}  // namespace itemlist
