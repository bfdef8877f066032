#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "models/StockListModel.h"
#include "models/UnitListModel.h"
#include "models/rules/Decimal.h"
#include "state/business/ProductEntryRows.h"

// The packaging levels and batch rows of the product form as plain data: how texts read
// as numbers, the totals, the names the screens show, the rows an edited product loads
// and the rows the batch page makes. Pure functions; the screens own the writes.
namespace productlevels {

// The trimmed text as a decimal; 0 when it is not a number.
Decimal decimalOf(const QString &text);
// The trimmed text as a whole number (digits with an optional sign); none otherwise,
// so "2.5" and "x" give none.
std::optional<qint64> wholeOf(const QString &text);
// How many of the level below make one of this level: 1 when empty, no number or not
// above 0.
Decimal conversionOf(const PackagingVariant &level);

bool isConfigured(const PackagingVariant &level);
bool lacksUnit(const PackagingVariant &level);
bool isSellable(const PackagingVariant &level, bool stockTracked);
bool hasNoPrice(const PackagingVariant &level);

struct Totals {
    Decimal totalBaseUnitQty;
    Decimal totalValuation;
};
// With no levels, the stored stock (none or no number: 0) and no valuation.
Totals totals(const QList<PackagingVariant> &levels,
              const std::optional<QString> &storedQty = std::nullopt);
// 75 or 12.50: no decimals when whole, else two.
QString quantityText(const Decimal &quantity);

// Drops the levels that repeat an earlier level's unit id or name (unit name, else the
// label, trimmed, any case); the first level always stays. True when one was dropped.
bool dedupeByUnit(QList<PackagingVariant> &levels);

// The base level's name for totals: level 0's unit name, else its label, else "Unit".
QString baseUnitName(const QList<PackagingVariant> &levels);
// A total in the base unit: "75 Pieces", "1 Piece"; a name already plural (Pieces) takes
// no second "s".
QString countedUnitText(const Decimal &quantity, const QList<PackagingVariant> &levels);
// The editor's names: a level's own name (base: the base unit name, others "Select
// Unit" when it has none) and the name of the level below it ("Bundle" when none).
QString displayName(const QList<PackagingVariant> &levels, qsizetype index);
QString lowerLevelName(const QList<PackagingVariant> &levels, qsizetype index);
// The summary card's base unit text ("None") and its configured layer count.
QString summaryBaseUnit(const QList<PackagingVariant> &levels);
int configuredCount(const QList<PackagingVariant> &levels);
// "1 Layer Optimized", "3 Layers Optimized".
QString layersText(int count);

// A new level's key: epoch milliseconds, "_" and the number of levels before it.
QString newLevelKey(qsizetype levelsBefore);

// An edited product's levels from its stored units, with the stored stock spread over
// them from the biggest level down. The base level keeps the exact remainder, so a
// stock of 12.5 with a Box of 10 reads 1 Box and 2.5 Pieces and totals 12.5 again.
// salePriceText / purchasePriceText: the product's own prices as the form shows them.
QList<PackagingVariant> levelsFromStored(const StockListDatum &row,
                                         const QList<UniListDatum> &mappedUnits,
                                         const QString &salePriceText,
                                         const QString &purchasePriceText);
// The stored batches of a batch-tracked product as batch rows over the levels.
QList<BatchEntry> batchRowsFromStored(const StockListDatum &row,
                                      const QList<PackagingVariant> &levels);

// The batch page's rows: a new empty row (key counted by rowsBefore), variants matching
// the active levels that keep what previous variants held, a row re-synced to the
// levels, and the unit id a seeded level key carries.
BatchEntry createEmptyBatch(const QList<PackagingVariant> &active, qsizetype rowsBefore);
QList<PackagingVariant> buildVariantsMatching(const QList<PackagingVariant> &active,
                                              const QList<PackagingVariant> &previous = {});
BatchEntry syncBatch(const BatchEntry &row, const QList<PackagingVariant> &active);
std::optional<qint64> seededUnitId(const QString &key);
// A stock item's own levels, seeded from its stored units in stored order.
QList<PackagingVariant> seedLevelsFromStock(const StockListDatum &stock);
// "dd-MM-yyyy" to "yyyy-MM-dd" by reversing three parts; none for anything else.
std::optional<QString> stockItemApiDate(const QString &text);

}  // namespace productlevels
