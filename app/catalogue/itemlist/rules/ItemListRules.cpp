/*
 * Decides which stock rows a list shows and derives the texts, stock figures and grid measures
 * drawn for them. A search has two routes: filteredList tests row by row through itemMatches,
 * while ItemSearchIndex::filter scans the folded texts of a FoldedTextIndex and falls back to
 * filteredList for needles the index refuses. The index is brought up to date when the list's data
 * pointer or size differs or after rowsChanged, so a row edited in place has to be reported before
 * the next filter.
 */
#include "catalogue/itemlist/rules/ItemListRules.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "models/rules/Converters.h"
#include "models/rules/Decimal.h"

namespace itemlist {

namespace {

bool itemFieldHas(const std::optional<QString> &field, const QString &needle) {
    return field && field->contains(needle, Qt::CaseInsensitive);
}
bool itemFieldHas(const rules::TextRef &field, const QString &needle) {
    return field && field->contains(needle, Qt::CaseInsensitive);
}

bool itemBarcodeHas(const rules::Json &barcode, const QString &needle) {
    if (barcode.is_string()) {
        const std::string &code = barcode.get_ref<const std::string &>();
        // Codes are plain ASCII nearly always: read them in place, no copy per keystroke.
        const bool ascii = std::all_of(code.begin(), code.end(),
                                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
        // Bytes below 0x80 mean the same in UTF-8 and Latin-1, so the in-place view is exact for
        // them; other codes have to be decoded first.
        if (ascii) {
            return QLatin1StringView(code.data(), qsizetype(code.size()))
                .contains(needle, Qt::CaseInsensitive);
        }
        return QString::fromUtf8(code.data(), qsizetype(code.size()))
            .contains(needle, Qt::CaseInsensitive);
    }
    if (barcode.is_null()) {
        return false;
    }
    // Numbers and booleans are searched as barcodeText writes them, so 8901 is found by 90.
    // Objects and arrays give an empty text, which a non-empty needle cannot match.
    return barcodeText(barcode).contains(needle, Qt::CaseInsensitive);
}

std::optional<QString> nonEmpty(const std::optional<QString> &text) {
    return text ? text : std::nullopt;
}

}  // namespace

QStringList menuItemLabels(const StockListDatum &item) {
    QStringList ids;
    ids.reserve(item.label.size());
    for (const StockLabel &label : item.label) {
        const QString id = label.id ? QString::number(*label.id) : QString();
        if (!id.trimmed().isEmpty()) {
            ids.append(id.trimmed());
        }
    }
    return ids;
}

QString barcodeText(const rules::Json &barcode) {
    if (barcode.is_string()) {
        return QString::fromStdString(barcode.get<std::string>());
    }
    if (barcode.is_number_integer()) {
        return QString::number(barcode.get<qint64>());
    }
    // Integers were taken above, so this is a floating-point number, written the way JSON writes
    // it.
    if (barcode.is_number()) {
        return QString::fromStdString(barcode.dump());
    }
    if (barcode.is_boolean()) {
        return barcode.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    }
    return QString();
}

std::array<quint64, 3> barcodeKey(const rules::Json &barcode) {
    using Json = rules::Json;
    // The kind goes in first, so the integer 1 and the boolean true, whose second words are both
    // 1, still get different keys.
    std::array<quint64, 3> key{quint64(barcode.type()) + 1, 0, 0};
    switch (barcode.type()) {
        case Json::value_t::string:
            key[1] = quint64(quintptr(barcode.get_ptr<const Json::string_t *>()));
            break;
        case Json::value_t::number_integer:
            key[1] = quint64(*barcode.get_ptr<const Json::number_integer_t *>());
            break;
        case Json::value_t::number_unsigned:
            key[1] = quint64(*barcode.get_ptr<const Json::number_unsigned_t *>());
            break;
        case Json::value_t::number_float:
            // Keeps the exact bits: a plain cast to an integer would give 1.25 and 1.75 the same
            // word.
            key[1] = std::bit_cast<quint64>(*barcode.get_ptr<const Json::number_float_t *>());
            break;
        case Json::value_t::boolean:
            key[1] = *barcode.get_ptr<const Json::boolean_t *>() ? 1 : 0;
            break;
        case Json::value_t::object:
            key[1] = quint64(quintptr(barcode.get_ptr<const Json::object_t *>()));
            break;
        case Json::value_t::array:
            key[1] = quint64(quintptr(barcode.get_ptr<const Json::array_t *>()));
            break;
        default:
            break;
    }
    return key;
}

// Case and outer spaces do not matter, so " Batch " counts; an unset tracking type reads as empty
// and does not.
bool isBatchTracked(const StockListDatum &item) {
    return item.tracking_type.value_or(QString()).trimmed().toLower() == QLatin1String("batch");
}

bool isSerialTracked(const StockListDatum &item) {
    return item.tracking_type.value_or(QString()).trimmed().toLower() ==
           QLatin1String("imei_serial");
}

bool itemMatches(const StockListDatum &item, const ItemQuery &query) {
    if (query.mode == StockType::GenerateBarcode) {
        const QString tracking = item.tracking_type.value_or(QString()).trimmed().toLower();
        // An item without a tracking type is turned away here too, since its empty text is neither
        // batch nor none.
        if (item.product_type != 1 ||
            (tracking != QLatin1String("batch") && tracking != QLatin1String("none")) ||
            item.iskot_allow == 1) {
            return false;
        }
    }
    // Ids are compared whole: an item with labels 3 and 12 is shown under 12 but not under 1.
    if (query.menuFilter != kAllMenuLabels && !menuItemLabels(item).contains(query.menuFilter)) {
        return false;
    }
    const QString needle = query.search.trimmed();
    if (needle.isEmpty()) {
        return true;
    }
    // The same five fields feed searchKey and searchText. A field added here but not to searchText
    // would be missed by the index, and one left out of searchKey would keep its old text there
    // after a change.
    return itemFieldHas(item.product_name, needle) || itemFieldHas(item.variant_name, needle) ||
           itemBarcodeHas(item.barcode, needle) || itemFieldHas(item.hsn, needle) ||
           itemFieldHas(item.sku, needle);
}

QList<StockRow> filteredList(const QList<StockRow> &rows, const ItemQuery &query) {
    ItemQuery trimmed = query;
    // Trimmed once here, which leaves itemMatches nothing to cut on each row.
    trimmed.search = query.search.trimmed();
    QList<StockRow> shown;
    shown.reserve(rows.size());
    for (const StockRow &row : rows) {
        if (row && itemMatches(*row, trimmed)) {
            shown.append(row);
        }
    }
    return shown;
}

namespace {

quint64 searchFieldData(const std::optional<QString> &field) {
    return field ? quint64(quintptr(field->constData())) : 0;
}
quint64 searchFieldData(const rules::TextRef &field) {
    return quint64(field.identity());
}

// A field given a new text holds new string data: its address tells a change apart.
FoldedTextIndex::Key searchKey(const StockListDatum *row) {
    FoldedTextIndex::Key key{};
    if (!row) {
        return key;
    }
    key[0] = quint64(quintptr(row));
    key[1] = searchFieldData(row->product_name);
    key[2] = searchFieldData(row->variant_name);
    key[3] = searchFieldData(row->hsn);
    key[4] = searchFieldData(row->sku);
    const std::array<quint64, 3> barcode = barcodeKey(row->barcode);
    // The barcode's three words fill slots 5 to 7, the last of the eight; a fourth would run past
    // the end of the key.
    std::copy(barcode.begin(), barcode.end(), key.begin() + 5);
    return key;
}

}  // namespace

// Rows lie far apart in memory: their searched fields are fetched some rows ahead, so that
// the walk does not wait on each row in turn.
namespace {

constexpr qsizetype kPrefetchRows = 16;

}  // namespace

void prefetchSearchedFields(const QList<StockRow> &rows, qsizetype i) {
    // With 20 rows, place 0 asks for row 16 and place 3 for row 19; from place 4 on there is
    // nothing further ahead to ask for.
    if (i + kPrefetchRows < rows.size()) {
        if (const StockListDatum *row = rows.at(i + kPrefetchRows).get()) {
            // The searched fields lead the row: two lines at most.
            __builtin_prefetch(&row->product_name);
            __builtin_prefetch(&row->barcode);
        }
    }
}

namespace {

QString searchText(const StockListDatum *row) {
    // rebuild still adds a line break to this empty text, so a null row holds its place and the
    // rows after it keep their indices.
    if (!row) {
        return QString();
    }
    // The break keeps a needle from matching across two fields: with name Tea and variant Red,
    // "teared" finds nothing, in line with the field by field test of itemMatches.
    const QChar separator(u'\n');
    return row->product_name.value_or(QString()) + separator +
           row->variant_name.value_or(QString()) + separator + barcodeText(row->barcode) +
           separator + row->hsn.value_or(QString()) + separator + row->sku.value_or(QString());
}

}  // namespace

QList<StockRow> ItemSearchIndex::filter(const QList<StockRow> &rows, const ItemQuery &query) {
    const QString needle = query.search.trimmed().toCaseFolded();
    // An empty needle is let past although searchable refuses it: the plain walk below answers it
    // without the index.
    if (!needle.isEmpty() && !FoldedTextIndex::searchable(needle)) {
        return filteredList(rows, query);
    }
    ItemQuery narrowing = query;
    // With the search cleared, itemMatches tests only the mode and the menu label; the text is
    // matched by the index.
    narrowing.search.clear();
    const bool narrowed =
        query.mode == StockType::GenerateBarcode || query.menuFilter != kAllMenuLabels;
    const auto shows = [&](const StockRow &row) {
        // Without narrowing a non-null row is enough, so itemMatches and its reads of the row's
        // fields are skipped.
        return row && (!narrowed || itemMatches(*row, narrowing));
    };
    QList<StockRow> shown;
    shown.reserve(rows.size());
    if (needle.isEmpty()) {
        for (const StockRow &row : rows) {
            if (shows(row)) {
                shown.append(row);
            }
        }
        return shown;
    }
    // Has to come before the scan: matches come back as places, which fit rows only if the texts
    // were built from this list. A row changed in place alters neither pointer nor size, hence the
    // flag that rowsChanged clears.
    if (!m_current || rows.constData() != m_listData || rows.size() != m_listSize) {
        m_texts.update(
            rows.size(),
            [&](qsizetype i) {
                prefetchSearchedFields(rows, i);
                return searchKey(rows.at(i).get());
            },
            [&](qsizetype i) { return searchText(rows.at(i).get()); });
        m_listData = rows.constData();
        m_listSize = rows.size();
        m_current = true;
    }
    // Places arrive in ascending order and once per row, so shown keeps the list's order without
    // repeats.
    m_texts.forEachMatch(needle, [&](qsizetype i) {
        const StockRow &row = rows.at(i);
        if (shows(row)) {
            shown.append(row);
        }
    });
    return shown;
}

qint64 cartQuantity(const QString &text) {
    return rules::parseWholeText(text).value_or(0);
}

namespace {

// Outer spaces are cut before parsing; a missing or unreadable quantity falls back to the default
// Decimal.
Decimal onHand(const StockListDatum &item) {
    if (!item.qty_on_hand) {
        return Decimal();
    }
    return Decimal::parse(QStringView(*item.qty_on_hand).trimmed()).value_or(Decimal());
}

}  // namespace

bool showLowStock(const StockListDatum &item) {
    if (item.product_type == 2 || item.is_inventory_manage == 2) {
        return false;
    }
    // Reaching the limit is not yet low: with is_low_stock at 5, 4 on hand is low and 5 is not. A
    // missing limit counts as 0.
    return Decimal::fromWhole(item.is_low_stock.value_or(0)) > onHand(item);
}

std::optional<QString> stockFigure(const StockListDatum &item) {
    if (item.product_type != 1 || isBatchTracked(item) || item.is_inventory_manage == 2) {
        return std::nullopt;
    }
    // The quantity on hand is used for the tracking type none; an unset type goes on to the serial
    // count below.
    if (item.tracking_type.value_or(QString()).trimmed().toLower() == QLatin1String("none")) {
        const Decimal quantity = onHand(item);
        if (quantity > Decimal()) {
            return quantity.rounded(0).toString();
        }
        return std::nullopt;
    }
    // Units sold are no stock: only the ones on hand count.
    const auto inStock =
        std::count_if(item.imei.cbegin(), item.imei.cend(), [](const ImeiDatum &serial) {
            // A serial without a status counts as in stock, since its empty text differs from
            // sold.
            return serial.status.value_or(QString()).trimmed().toLower() != QLatin1String("sold");
        });
    if (inStock > 0) {
        return QString::number(inStock);
    }
    return std::nullopt;
}

QString unitSuffix(const StockListDatum &item) {
    if (item.is_inventory_manage == 2) {
        return QString();
    }
    return QLatin1Char('/') + item.unit_type.value_or(QString());
}

bool priceShown(const std::optional<QString> &text) {
    return text && *text != QLatin1String("0.00") && *text != QLatin1String("0") &&
           !text->isEmpty();
}

std::optional<QString> salePriceText(const StockListDatum &item) {
    // A custom text wins over the item's own price even when empty; priceShown turns an empty text
    // down.
    if (item.CustomsalePrice) {
        return item.CustomsalePrice;
    }
    return item.salePrice ? std::optional<QString>(item.salePrice->toString()) : std::nullopt;
}

std::optional<QString> purchasePriceText(const StockListDatum &item) {
    if (item.CustomsalepurchasePrice) {
        return nonEmpty(item.CustomsalepurchasePrice);
    }
    return item.purchasePrice ? std::optional<QString>(item.purchasePrice->toString())
                              : std::nullopt;
}

int gridColumns(qreal width) {
    // A width of 800 gives 6 columns (6.15 rounded down), 300 gives 2, raised to 3, and 1300 gives
    // 10, cut to 8. A negative width counts as 0 and so gives 3.
    return std::clamp(int(std::floor(std::max<qreal>(width, 0) / 130)), 3, 8);
}

qreal gridTileWidth(qreal width) {
    const int n = gridColumns(width);
    // There is one gap fewer than columns: at width 800, 6 tiles share 800 - 5 * 4 = 780, so each
    // is 130 wide.
    return (width - (n - 1) * kGridGap) / n;
}

bool wantsNextPage(int visibleRow, int shownCount, bool firstPageLoading, bool hasMore) {
    // Rows count from 0: with 20 shown, row 15 is the first to ask. With five or fewer shown, row
    // 0 already does.
    return !firstPageLoading && hasMore && visibleRow >= shownCount - 5;
}

}  // namespace itemlist
