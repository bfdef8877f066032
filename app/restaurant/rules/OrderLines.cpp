/*
 * Reads a pending line's key back into a stock row, a unit, a label and a price. StockIndex is
 * built from the loaded rows first, under the ids itemIdOf gives, so keys must carry the same ids
 * to be found. resolveOrderLineKey then finds the row, and the unit if the key names one, and
 * takes names and prices from the small readers above it. Whatever cannot be found comes back as
 * an empty optional or a null pointer, and a number that cannot be read as 0.
 */
#include "restaurant/rules/OrderLines.h"

#include <QStringList>

namespace restro {

qint64 itemIdOf(const StockListDatum &row) {
    if (row.stock_id) {
        return *row.stock_id;
    }
    return row.productId.value_or(0);
}

QString itemName(const StockListDatum &row) {
    return (row.product_name.value_or(QString()) + QLatin1Char(' ') +
            row.variant_name.value_or(QString()))
        .trimmed();
}

double itemPrice(const StockListDatum &row) {
    // The custom sale price comes before the plain one, and the purchase prices count only when
    // neither is present: a sale price that reads as 0 stays 0. The reference keeps the temporary
    // optional alive until the function returns.
    const std::optional<QString> &sale =
        row.CustomsalePrice
            ? row.CustomsalePrice.toOptional()
            : (row.salePrice ? std::optional<QString>(row.salePrice->toString()) : std::nullopt);
    if (sale) {
        return toDouble(*sale);
    }
    if (row.CustomsalepurchasePrice) {
        return toDouble(*row.CustomsalepurchasePrice);
    }
    if (row.purchasePrice) {
        return row.purchasePrice->toDouble();
    }
    return 0;
}

double unitPrice(const StockListDatum &row, const Unit &unit) {
    if (unit.salePrice) {
        return unit.salePrice->toDouble();
    }
    return itemPrice(row);
}

QString formatUnitLabel(const std::optional<QString> &shortName,
                        const std::optional<QString> &name) {
    QString text = shortName.value_or(QString()).trimmed();
    if (text.isEmpty()) {
        text = name.value_or(QString()).trimmed();
    }
    if (text.isEmpty()) {
        return {};
    }
    // Underscores become blanks before the split, and empty parts are skipped, so each part has a
    // first letter to raise: "half__plate" gives "Half Plate". The other letters stay as written.
    text.replace(QLatin1Char('_'), QLatin1Char(' '));
    QStringList parts = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (QString &part : parts) {
        part[0] = part[0].toUpper();
    }
    return parts.join(QLatin1Char(' '));
}

QString unitLabel(const Unit &unit) {
    const QString label = formatUnitLabel(unit.unitShortName, unit.unitName);
    return label.isEmpty() ? QStringLiteral("Unit") : label;
}

// The pointer leads into the row's own unit list, so it must not outlive the row or a change to
// that list.
const Unit *defaultUnitFor(const StockListDatum &row) {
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

const Unit *unitWithId(const StockListDatum &row, qint64 unitId) {
    for (const Unit &unit : row.units) {
        // A unit without an id equals no number and is never found.
        if (unit.unitId == unitId) {
            return &unit;
        }
    }
    return nullptr;
}

double toDouble(const QString &text) {
    QString kept;
    kept.reserve(text.size());
    const QString trimmed = text.trimmed();
    for (qsizetype i = 0; i < trimmed.size(); ++i) {
        const QChar c = trimmed.at(i);
        // A minus only where a number can begin: "-5", "₹-5", not the dash inside "1-2".
        if (c.isDigit() || c == QLatin1Char('.') || (c == QLatin1Char('-') && kept.isEmpty())) {
            kept.append(c);
        }
    }
    bool ok = false;
    // "₹1,250.50" is kept as "1250.50" and reads as 1250.5. A text with two points, such as
    // "1.2.3", does not read and gives 0.
    const double value = kept.toDouble(&ok);
    return ok ? value : 0;
}

double toDouble(const rules::Json &value) {
    if (value.is_number()) {
        return value.get<double>();
    }
    if (value.is_string()) {
        return toDouble(QString::fromStdString(value.get<std::string>()));
    }
    if (value.is_null()) {
        return 0;
    }
    // Any other kind is read from its JSON text, so true has no digits left and gives 0.
    return toDouble(QString::fromStdString(value.dump()));
}

StockIndex::StockIndex(const QList<StockRow> &rows) {
    m_rows.reserve(rows.size());
    for (const StockRow &row : rows) {
        if (row) {
            const qint64 id = itemIdOf(*row);
            // The check is needed because QHash::insert would replace the earlier row. Rows with
            // neither id share the key 0, and only the first of them can be found.
            if (!m_rows.contains(id)) {
                m_rows.insert(id, row);
            }
        }
    }
}

std::optional<UnitKeyMatch> resolveUnitKey(const OrderLineKey &key, const StockIndex &stock) {
    if (!key.unitId) {
        return std::nullopt;
    }
    const StockRow row = stock.find(key.itemId);
    if (!row) {
        return std::nullopt;
    }
    const Unit *unit = unitWithId(*row, *key.unitId);
    if (unit == nullptr) {
        return std::nullopt;
    }
    // The unit points into the row's list, so the row travels with it.
    return UnitKeyMatch{row, unit};
}

std::optional<OrderLineInfo> resolveOrderLineKey(const OrderLineKey &key, const StockIndex &stock) {
    if (key.unitId) {
        const std::optional<UnitKeyMatch> match = resolveUnitKey(key, stock);
        // A unit that is gone does not fall back to the plain item, whose price could belong to
        // another unit.
        if (!match) {
            return std::nullopt;
        }
        return OrderLineInfo{itemName(*match->row) + QStringLiteral(" (") +
                                 unitLabel(*match->unit) + QLatin1Char(')'),
                             unitPrice(*match->row, *match->unit), match->row->stock_id,
                             match->unit->unitId};
    }
    const StockRow row = stock.find(key.itemId);
    if (!row) {
        return std::nullopt;
    }
    QString label = itemName(*row);
    if (const Unit *unit = defaultUnitFor(*row)) {
        label += QStringLiteral(" (") + unitLabel(*unit) + QLatin1Char(')');
    }
    // The label names the default unit, but the price is the row's own and no unit id is reported,
    // since the key chose none.
    return OrderLineInfo{label, itemPrice(*row), row->stock_id, std::nullopt};
}

}  // namespace restro
