/*
 * Holds the rules for packaging levels and the batch rows built on them. The first level is the
 * base, and each later level's conversion counts units of the level before it, so a level's size
 * in base units is the product of the conversions up to it. Stored rows become levels first, and
 * batch rows are then made from those levels, one variant for each. When the levels change,
 * syncBatch rebuilds a row's variants and carries over what was entered. Numbers stay texts in the
 * levels and are parsed at each use.
 */
#include "catalogue/productform/ProductLevelRules.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

#include "billview/figures/BillFigures.h"
#include "catalogue/productform/ProductFormText.h"

namespace productlevels {

namespace {

// The size of the base level, and the conversion of a level that has no usable one.
const Decimal kLevelOne = Decimal::fromWhole(1);

QString levelUnitName(const PackagingVariant &level) {
    return level.unit ? level.unit->unit_name.value_or(QString()) : QString();
}

// The level's own name: its unit's name, else its label, trimmed.
QString ownLevelName(const PackagingVariant &level) {
    // A unit whose name is blank does not hide the label: the label is then used.
    const QString name = levelUnitName(level).trimmed();
    return name.isEmpty() ? level.unitLabel.trimmed() : name;
}

// floor(a / b) for b above 0, exact even where the quotient is long.
Decimal floorQuotient(const Decimal &a, const Decimal &b) {
    // Works for b above 0 only, which also ends the loops below. Callers get such a b by
    // multiplying results of conversionOf.
    const Decimal q = BillFigures::divide(a, b, 9);
    qint64 n = q.truncated();
    // Truncation moves a negative quotient up: -2.5 gives -2, which lies above it, so one step
    // down makes the floor, -3.
    if (Decimal::fromWhole(n) > q) {
        --n;
    }
    // The rounding at nine places may have gone one past: step back until n * b fits.
    while (Decimal::fromWhole(n) * b > a) {
        --n;
    }
    // The opposite case, a quotient that came out too low. After both loops n * b <= a < (n + 1) *
    // b holds.
    while (Decimal::fromWhole(n + 1) * b <= a) {
        ++n;
    }
    return Decimal::fromWhole(n);
}

// A quantity as the stock fields hold it: whole without decimals, else its digits.
QString exactQtyText(const Decimal &value) {
    QString text = value.toString();
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0'))) {
            text.chop(1);
        }
        if (text.endsWith(QLatin1Char('.'))) {
            text.chop(1);
        }
    }
    // A negative zero such as "-0.00" has been cut to "-0" by now and is shown without its sign.
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}

qint64 nowMs() {
    return QDateTime::currentMSecsSinceEpoch();
}

// A missing or invalid date leaves the field empty.
QString batchDateText(const std::optional<DateTime> &date) {
    return date && date->isValid() ? productform::displayDate(date->date()) : QString();
}

}  // namespace

Decimal decimalOf(const QString &text) {
    // Blank or unreadable text counts as zero, so callers that test for "above zero" need no check
    // of their own.
    return Decimal::parse(QStringView(text).trimmed()).value_or(Decimal());
}

std::optional<qint64> wholeOf(const QString &text) {
    // At most 18 digits are let through because each such number fits into qint64, so the
    // conversion below cannot overflow. "12.0" is refused, as it is not written as a whole number.
    static const QRegularExpression whole(QStringLiteral("^[+-]?\\d{1,18}$"));
    const QString trimmed = text.trimmed();
    if (!whole.match(trimmed).hasMatch()) {
        return std::nullopt;
    }
    return trimmed.toLongLong();
}

Decimal conversionOf(const PackagingVariant &level) {
    const auto value = Decimal::parse(QStringView(level.conversion).trimmed());
    // Blank, unreadable, zero and negative conversions count as 1. Products of conversions
    // therefore stay above zero, as floorQuotient needs.
    return value && *value > Decimal() ? *value : kLevelOne;
}

bool isConfigured(const PackagingVariant &level) {
    // A unit counts even when its name is blank, so a configured level may still have no name to
    // show.
    return level.unit.has_value() || !level.unitLabel.trimmed().isEmpty();
}

bool lacksUnit(const PackagingVariant &level) {
    return !isConfigured(level);
}

bool isSellable(const PackagingVariant &level, bool stockTracked) {
    if (!(decimalOf(level.salePrice) > Decimal())) {
        return false;
    }
    // Without stock tracking the price alone decides; the quantity is not looked at.
    return !stockTracked || decimalOf(level.stockQty) > Decimal();
}

bool hasNoPrice(const PackagingVariant &level) {
    return !(decimalOf(level.salePrice) > Decimal());
}

Totals totals(const QList<PackagingVariant> &levels, const std::optional<QString> &storedQty) {
    Totals result;
    if (levels.isEmpty()) {
        result.totalBaseUnitQty = decimalOf(storedQty.value_or(QString()));
        return result;
    }
    // With a piece, a box of 12 and a carton of 10 boxes the multiplier runs 1, 12, 120. Stock of
    // 5, 3 and 2 then gives 5 + 36 + 240 = 281 base units. The first level's conversion is not
    // used.
    Decimal multiplier = kLevelOne;
    for (qsizetype i = 0; i < levels.size(); ++i) {
        if (i > 0) {
            multiplier = multiplier * conversionOf(levels.at(i));
        }
        const Decimal stock = decimalOf(levels.at(i).stockQty);
        result.totalBaseUnitQty += multiplier * stock;
        // The value needs no multiplier, since a level's price is for one of its own units: 3
        // boxes at 110 add 330.
        result.totalValuation += stock * decimalOf(levels.at(i).salePrice);
    }
    return result;
}

QString quantityText(const Decimal &quantity) {
    // For display only: decimals are rounded to two places here, while exactQtyText keeps the
    // digits.
    const Decimal whole = Decimal::fromWhole(quantity.truncated());
    return whole == quantity ? QString::number(quantity.truncated())
                             : quantity.rounded(2).toString();
}

// Drops levels that repeat the unit id or the name of a kept one, ignoring case, and tells whether
// it dropped any. The first level stays in any case, so the base is not lost. A nameless level
// without an id matches nothing and is kept.
bool dedupeByUnit(QList<PackagingVariant> &levels) {
    QSet<qint64> ids;
    QSet<QString> names;
    QList<PackagingVariant> kept;
    kept.reserve(levels.size());
    bool dropped = false;
    for (qsizetype i = 0; i < levels.size(); ++i) {
        PackagingVariant &level = levels[i];
        const std::optional<qint64> id = level.unit ? level.unit->id : std::nullopt;
        const QString name = ownLevelName(level).toLower();
        const bool duplicate =
            i > 0 && ((id && ids.contains(*id)) || (!name.isEmpty() && names.contains(name)));
        if (duplicate) {
            // The dropped level is disposed here, in the caller's list, before that list is
            // replaced below.
            level.dispose();
            dropped = true;
            continue;
        }
        // Only kept levels are entered. The id of a level dropped for its name therefore does not
        // block a later level.
        if (id) {
            ids.insert(*id);
        }
        if (!name.isEmpty()) {
            names.insert(name);
        }
        kept.append(level);
    }
    if (dropped) {
        levels = std::move(kept);
    }
    return dropped;
}

QString baseUnitName(const QList<PackagingVariant> &levels) {
    if (levels.isEmpty()) {
        return QStringLiteral("Unit");
    }
    const QString name = ownLevelName(levels.first());
    return name.isEmpty() ? QStringLiteral("Unit") : name;
}

QString countedUnitText(const Decimal &quantity, const QList<PackagingVariant> &levels) {
    const QString name = baseUnitName(levels);
    // Only exactly 1 is singular: "1 Piece", "0 Pieces", "3 Pieces". A name that already ends in
    // "s" stays, as in "3 Pcs".
    const bool plural =
        !(quantity == Decimal::fromWhole(1)) && !name.endsWith(u's', Qt::CaseInsensitive);
    return quantityText(quantity) + u' ' + name + (plural ? QStringLiteral("s") : QString());
}

QString displayName(const QList<PackagingVariant> &levels, qsizetype index) {
    // The index must lie within the list. A nameless first level is shown as "Unit", a later one
    // as a prompt to choose.
    const QString name = ownLevelName(levels.at(index));
    if (!name.isEmpty()) {
        return name;
    }
    return index == 0 ? baseUnitName(levels) : QStringLiteral("Select Unit");
}

QString lowerLevelName(const QList<PackagingVariant> &levels, qsizetype index) {
    // The index may equal the size: this names the level under one that is about to be added at
    // the end.
    if (index < 1 || index > levels.size()) {
        return QStringLiteral("Bundle");
    }
    const QString name = ownLevelName(levels.at(index - 1));
    return name.isEmpty() ? QStringLiteral("Bundle") : name;
}

QString summaryBaseUnit(const QList<PackagingVariant> &levels) {
    for (const PackagingVariant &level : levels) {
        // Levels without a unit or label are passed over, so the name may come from a level other
        // than the first.
        if (isConfigured(level)) {
            const QString name = ownLevelName(level);
            return name.isEmpty() ? QStringLiteral("None") : name;
        }
    }
    return QStringLiteral("None");
}

int configuredCount(const QList<PackagingVariant> &levels) {
    return int(std::count_if(levels.begin(), levels.end(), isConfigured));
}

QString layersText(int count) {
    // 1 gives "1 Layer Optimized", 3 gives "3 Layers Optimized".
    return QString::number(count) + QStringLiteral(" Layer") +
           (count == 1 ? QString() : QStringLiteral("s")) + QStringLiteral(" Optimized");
}

QString newLevelKey(qsizetype levelsBefore) {
    // The count of levels keeps keys apart that are made within the same millisecond.
    return QString::number(nowMs()) + QStringLiteral("_") + QString::number(levelsBefore);
}

QList<PackagingVariant> levelsFromStored(const StockListDatum &row,
                                         const QList<UniListDatum> &mappedUnits,
                                         const QString &salePriceText,
                                         const QString &purchasePriceText) {
    // A copy, since the sort must not touch the caller's row.
    QList<Unit> units = row.units;
    // Puts base units first, then goes by stored order, with units lacking an order at the end.
    // The order matters because conversions are multiplied along the list. Equal ones keep their
    // stored sequence.
    std::stable_sort(units.begin(), units.end(), [](const Unit &a, const Unit &b) {
        const bool aBase = a.isBase == 1;
        const bool bBase = b.isBase == 1;
        if (aBase != bBase) {
            return aBase;
        }
        return a.order.value_or(999999) < b.order.value_or(999999);
    });
    QList<PackagingVariant> levels;
    const qint64 now = nowMs();
    // A row without unit records becomes a single base level that holds the whole stock and the
    // prices passed in.
    if (units.isEmpty()) {
        PackagingVariant base;
        base.key = QString::number(now) + QStringLiteral("_0");
        base.isBase = true;
        base.stockQty = productform::formatQty(row.qty_on_hand);
        base.salePrice = salePriceText;
        base.purchasePrice = purchasePriceText;
        levels.append(base);
        return levels;
    }
    for (qsizetype k = 0; k < units.size(); ++k) {
        const Unit &u = units.at(k);
        const QString name = u.unitName.value_or(QString());
        std::optional<UniListDatum> businessUnit;
        for (const UniListDatum &mapped : mappedUnits) {
            // The test for u.unitId is needed because two missing ids would compare equal and pick
            // a wrong unit.
            if (u.unitId && mapped.id == u.unitId) {
                businessUnit = mapped;
                break;
            }
        }
        // The name is tried only when the id found nothing, ignoring case and outer blanks.
        if (!businessUnit && !name.trimmed().isEmpty()) {
            const QString wanted = name.trimmed().toLower();
            for (const UniListDatum &mapped : mappedUnits) {
                if (mapped.unit_name.value_or(QString()).trimmed().toLower() == wanted) {
                    businessUnit = mapped;
                    break;
                }
            }
            if (!businessUnit) {
                // No mapped unit fits, so one is made from the row's own id and name. The level
                // then keeps its unit instead of looking unconfigured.
                UniListDatum made;
                made.id = u.unitId;
                made.unit_name = name;
                businessUnit = made;
            }
        }
        PackagingVariant level;
        level.key = QString::number(now) + QStringLiteral("_") + QString::number(k);
        level.unitLabel = businessUnit && businessUnit->unit_name ? *businessUnit->unit_name : name;
        level.conversion =
            u.conversionQty ? QString::number(*u.conversionQty) : QStringLiteral("1");
        level.salePrice = productform::formatPrice(u.salePrice);
        // formatPrice also gives an empty text for zero, so a base unit stored with price 0 takes
        // the passed price too. Other levels stay blank.
        if (level.salePrice.isEmpty() && u.isBase == 1) {
            level.salePrice = salePriceText;
        }
        level.purchasePrice = productform::formatPrice(u.purchasePrice);
        if (level.purchasePrice.isEmpty() && u.isBase == 1) {
            level.purchasePrice = purchasePriceText;
        }
        level.mrp = productform::formatPrice(u.mrp);
        level.stockQty = QStringLiteral("0");
        level.unit = businessUnit;
        level.isBase = u.isBase == 1;
        levels.append(level);
    }
    // Later steps look for the base by this flag, so a list without one gets it on its first
    // level. units is not empty here, so first() is valid.
    if (std::none_of(levels.begin(), levels.end(),
                     [](const PackagingVariant &level) { return level.isBase; })) {
        levels.first().isBase = true;
    }
    if (row.qty_on_hand) {
        const auto stored = Decimal::parse(QStringView(*row.qty_on_hand).trimmed());
        Decimal remaining =
            stored && !stored->isApproximate() ? *stored : Decimal();  // no finite number: 0
        // Splits the stock from the largest level down, the reverse of totals. With conversions 1,
        // 12 and 10, a stock of 281 gives 2 cartons of 120 with 41 left, then 3 boxes with 5 left,
        // and the base takes 5. A fraction also ends up in the base: 281.5 leaves 5.5 there.
        for (qsizetype k = levels.size() - 1; k >= 0; --k) {
            if (k == 0) {
                // Exact: the rest stays as stored, so a save writes back what was loaded.
                levels[0].stockQty = exactQtyText(remaining);
                break;
            }
            Decimal multiplier = kLevelOne;
            for (qsizetype j = 1; j <= k; ++j) {
                multiplier = multiplier * conversionOf(levels.at(j));
            }
            // The floor keeps the rest from going negative even for negative stock: -5 pieces in
            // boxes of 12 become -1 box and 7 pieces, which add up to -5 again.
            const Decimal n = floorQuotient(remaining, multiplier);
            levels[k].stockQty = QString::number(n.truncated());
            remaining -= n * multiplier;
        }
    }
    // The first level may not have been marked as base when its prices were read, so a blank sale
    // price is filled here.
    if (levels.first().salePrice.trimmed().isEmpty()) {
        levels.first().salePrice = salePriceText;
    }
    return levels;
}

QList<BatchEntry> batchRowsFromStored(const StockListDatum &row,
                                      const QList<PackagingVariant> &levels) {
    QList<BatchEntry> rows;
    const QString tracking = row.tracking_type.value_or(QStringLiteral("none")).toLower();
    // Other tracking types, or a row without batches or levels, give no rows.
    if (tracking != QLatin1String("batch") || row.batches.isEmpty() || levels.isEmpty()) {
        return rows;
    }
    for (qsizetype k = 0; k < row.batches.size(); ++k) {
        const Batch &b = row.batches.at(k);
        // A batch without an id is keyed by its position instead.
        const QString idText = b.batch_id ? QString::number(*b.batch_id) : QString::number(k);
        QList<PackagingVariant> variants;
        for (qsizetype l = 0; l < levels.size(); ++l) {
            const PackagingVariant &level = levels.at(l);
            // A level seeded from a stock item carries its unit id in its key.
            const std::optional<qint64> levelUnitId =
                level.unit ? level.unit->id : seededUnitId(level.key);
            const Unit *entry = nullptr;
            for (const Unit &pricing : b.unit_pricing) {
                if (pricing.unitId == levelUnitId) {
                    entry = &pricing;
                    break;
                }
            }
            PackagingVariant variant;
            variant.key = QStringLiteral("batch_") + idText + QStringLiteral("_") + level.key +
                          QStringLiteral("_") + QString::number(l);
            variant.unitLabel = level.unitLabel;
            variant.conversion = level.conversion;
            // The unit's own price within the batch wins. The batch-wide price is a fallback for
            // the first level only, as it says nothing about larger packs; they stay blank.
            const auto price = [&](const std::optional<Decimal> &own,
                                   const std::optional<Decimal> &batchOwn) {
                if (entry != nullptr && own) {
                    return productform::formatPrice(own);
                }
                return l == 0 ? productform::formatPrice(batchOwn) : QString();
            };
            variant.salePrice = price(entry ? entry->salePrice : std::nullopt, b.salePrice);
            variant.purchasePrice =
                price(entry ? entry->purchasePrice : std::nullopt, b.purchasePrice);
            variant.mrp = price(entry ? entry->mrp : std::nullopt, b.mrp);
            // The batch's whole remaining quantity is put on the first level and not split over
            // the packs, unlike the product's stock in levelsFromStored.
            variant.stockQty = l == 0 ? QString::number(b.qty_remaining.value_or(0)) : QString();
            variant.unit = level.unit;
            variant.isBase = level.isBase;
            variants.append(variant);
        }
        std::optional<qint64> baseUnitId;
        if (!variants.isEmpty()) {
            // The row's unit is that of the base variant, or of the first variant when none is
            // marked. The unit the batch was received in is used only if that gives no id.
            const auto base = std::find_if(variants.begin(), variants.end(),
                                           [](const PackagingVariant &v) { return v.isBase; });
            const PackagingVariant &chosen = base != variants.end() ? *base : variants.first();
            baseUnitId = chosen.unit ? chosen.unit->id : std::nullopt;
        }
        if (!baseUnitId) {
            baseUnitId = b.received_unit_id;
        }
        rows.append(BatchEntry(
            baseUnitId,
            QStringLiteral("batch_") + idText + QStringLiteral("_") + QString::number(nowMs()),
            variants, b.batch_number.value_or(QString()), batchDateText(b.mfg_date),
            batchDateText(b.expiry_date),
            b.qty_remaining ? QString::number(*b.qty_remaining) : QString(), b.batch_id));
    }
    return rows;
}

namespace {

// The previous variant a level takes: by unit id, else by label, else by position.
std::optional<PackagingVariant> takeMatch(qsizetype index, QList<PackagingVariant> &pool,
                                          const PackagingVariant &level) {
    if (pool.isEmpty()) {
        return std::nullopt;
    }
    qsizetype found = -1;
    if (level.unit && level.unit->id) {
        for (qsizetype i = 0; i < pool.size(); ++i) {
            if (pool.at(i).unit && pool.at(i).unit->id == level.unit->id) {
                found = i;
                break;
            }
        }
    }
    if (found < 0 && !level.unitLabel.trimmed().isEmpty()) {
        for (qsizetype i = 0; i < pool.size(); ++i) {
            if (pool.at(i).unitLabel.trimmed() == level.unitLabel.trimmed()) {
                found = i;
                break;
            }
        }
    }
    if (found < 0 && index < pool.size()) {
        found = index;
    }
    if (found < 0) {
        return std::nullopt;
    }
    // The match is taken out of the pool, so two levels cannot both receive the figures of one
    // previous variant.
    return pool.takeAt(found);
}

PackagingVariant emptyBaseVariant() {
    PackagingVariant base;
    base.key = QStringLiteral("empty_base");
    base.isBase = true;
    return base;
}

std::optional<qint64> baseIdOf(const QList<PackagingVariant> &variants) {
    const auto base = std::find_if(variants.begin(), variants.end(),
                                   [](const PackagingVariant &v) { return v.isBase; });
    // An empty list falls back to a variant without a unit, so the result is then none.
    const PackagingVariant chosen = base != variants.end() ? *base
                                    : variants.isEmpty()   ? emptyBaseVariant()
                                                           : variants.first();
    return chosen.unit ? chosen.unit->id : std::nullopt;
}

}  // namespace

QList<PackagingVariant> buildVariantsMatching(const QList<PackagingVariant> &active,
                                              const QList<PackagingVariant> &previous) {
    // Works on a copy, from which takeMatch removes what it hands out; the caller's list stays as
    // it is. Previous variants that no active level takes are missing from the result.
    QList<PackagingVariant> pool = previous;
    QList<PackagingVariant> variants;
    const QString now = QString::number(nowMs());
    for (qsizetype i = 0; i < active.size(); ++i) {
        const PackagingVariant &level = active.at(i);
        const std::optional<PackagingVariant> match = takeMatch(i, pool, level);
        PackagingVariant variant;
        variant.key = level.key + QStringLiteral("_batchvar_") + now + QStringLiteral("_") +
                      QString::number(i);
        variant.unitLabel = level.unitLabel;
        variant.conversion = level.conversion;
        // A price entered for the batch survives, a blank one follows the level: "99.50" stays,
        // while "" takes the level's "120".
        const auto kept = [&](QString PackagingVariant::*field) {
            if (match && !((*match).*field).trimmed().isEmpty()) {
                return (*match).*field;
            }
            return level.*field;
        };
        variant.salePrice = kept(&PackagingVariant::salePrice);
        variant.purchasePrice = kept(&PackagingVariant::purchasePrice);
        variant.mrp = kept(&PackagingVariant::mrp);
        // No fallback to the level here: its quantity is the product's stock, and a new batch
        // would otherwise start with it.
        variant.stockQty = match ? match->stockQty : QString();
        variant.unit = match && match->unit ? match->unit : level.unit;
        variant.isBase = level.isBase;
        variants.append(variant);
    }
    return variants;
}

BatchEntry createEmptyBatch(const QList<PackagingVariant> &active, qsizetype rowsBefore) {
    // With no previous variants given, prices come from the levels and quantities start blank.
    QList<PackagingVariant> variants = buildVariantsMatching(active);
    // Read before the variants are moved into the new entry.
    const std::optional<qint64> baseId = baseIdOf(variants);
    return BatchEntry(baseId,
                      QStringLiteral("batch_") + QString::number(nowMs()) + QStringLiteral("_") +
                          QString::number(rowsBefore),
                      std::move(variants));
}

BatchEntry syncBatch(const BatchEntry &row, const QList<PackagingVariant> &active) {
    // Label, conversion and base flag follow the active levels; the row's entered prices and
    // quantities are carried over where a variant matches.
    QList<PackagingVariant> variants = buildVariantsMatching(active, row.variants);
    const std::optional<qint64> baseId = baseIdOf(variants);
    // The key and the original batch id are passed on, so the result still stands for the same row
    // and stored batch.
    return BatchEntry(baseId, row.key, std::move(variants), row.batchNumber, row.mfgDate,
                      row.expDate, row.qtyReceived, row.originalBatchId);
}

std::optional<qint64> seededUnitId(const QString &key) {
    // Reads back the id that seedLevelsFromStock writes: "unit_12_seed_0" gives 12. Keys from
    // newLevelKey start with a number and give none.
    static const QRegularExpression seeded(QStringLiteral("^unit_(\\d+)_seed"));
    const QRegularExpressionMatch match = seeded.match(key);
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    bool ok = false;
    const qint64 id = match.captured(1).toLongLong(&ok);
    // A run of digits too long for qint64 also gives none.
    return ok ? std::optional<qint64>(id) : std::nullopt;
}

// Makes levels in the stored order and leaves their unit unset. The unit id travels in the key
// alone, where batchRowsFromStored finds it through seededUnitId, so the key's form must match the
// pattern there.
QList<PackagingVariant> seedLevelsFromStock(const StockListDatum &stock) {
    QList<PackagingVariant> levels;
    for (qsizetype i = 0; i < stock.units.size(); ++i) {
        const Unit &u = stock.units.at(i);
        PackagingVariant level;
        // The position makes the key unique among the item's unit records.
        level.key = QStringLiteral("unit_") + QString::number(u.unitId.value_or(0)) +
                    QStringLiteral("_seed_") + QString::number(i);
        QString label = u.unitName.value_or(QString());
        // The short name steps in only when the full name is missing or empty.
        if (label.isEmpty()) {
            label = u.unitShortName.value_or(QString());
        }
        level.unitLabel = label.trimmed();
        level.conversion =
            u.conversionQty ? QString::number(*u.conversionQty) : QStringLiteral("1");
        // Each price from its own stored value, so the purchase price goes back as it is.
        level.salePrice = u.salePrice ? exactQtyText(*u.salePrice) : QString();
        level.purchasePrice = u.purchasePrice ? exactQtyText(*u.purchasePrice) : QString();
        level.mrp = u.mrp ? exactQtyText(*u.mrp) : QString();
        level.isBase = u.isBase == 1;
        levels.append(level);
    }
    return levels;
}

std::optional<QString> stockItemApiDate(const QString &text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        return std::nullopt;
    }
    // The screen's "dd/MM/yyyy", or the dashed form of rows kept from before.
    const bool slashed = trimmed.contains(QLatin1Char('/'));
    const QStringList parts = trimmed.split(slashed ? QLatin1Char('/') : QLatin1Char('-'));
    // Stricter than toApiDate: a text that does not split into three parts gives none and is not
    // handed back.
    if (parts.size() != 3 || (slashed && parts.at(2).size() != 4)) {
        return std::nullopt;
    }
    // The parts are only put in reverse order, without padding or a calendar check: "05/03/2024"
    // gives "2024-03-05".
    return parts.at(2) + QLatin1Char('-') + parts.at(1) + QLatin1Char('-') + parts.at(0);
}

}  // namespace productlevels
