/*
 * Opens the unit page for one batch and hands the picked unit to the business state, working on
 * the row captured when the page was opened.
 */
#include "billing/BatchUnitChoice.h"

#include <QStringList>

#include <algorithm>

#include "core/i18n/TranslateX.h"
#include "state/AddBusinesProvider.h"
#include "ui/AppRoutes.h"

void openBatchUnitChoice(QWidget *context, AddBusinesProvider &state, const StockRow &row,
                         int batchIndex) {
    if (row->units.isEmpty() || batchIndex >= row->batches.size()) {
        return;
    }
    QStringList names;
    for (const Unit &unit : row->units) {
        names.append(unit.unitName.value_or(QString()));
    }
    const std::optional<QString> chosenName = row->batches.at(batchIndex).selectedUnitName;
    std::optional<Unit> preselected;
    for (const Unit &unit : row->units) {
        // Matched by short name, because that is what the batch stores, while the page lists the
        // full names. A batch with no chosen unit gets no preselection.
        if (chosenName && unit.unitShortName == chosenName) {
            preselected = unit;
            break;
        }
    }
    AddBusinesProvider *business = &state;
    AppRoutes::gotoAllDropdown<Unit>(
        context, row->units, [](const Unit &unit) { return unit.unitName.value_or(QString()); },
        [row, business, batchIndex](const Unit &picked) {
            // The pick arrives later, when the row may have lost batches, so the index is checked
            // again before use.
            if (batchIndex >= row->batches.size()) {
                return;
            }
            // Id and short name must both agree. If the row no longer holds such a unit, the
            // picked copy is used instead.
            auto own =
                std::find_if(row->units.cbegin(), row->units.cend(), [&picked](const Unit &u) {
                    return u.unitId == picked.unitId && u.unitShortName == picked.unitShortName;
                });
            business->changeBatchUnit(*row, row->batches[batchIndex],
                                      own != row->units.cend() ? *own : picked);
        },
        preselected, TranslateX::tr(QStringLiteral("selectunit")), {}, names);
}
