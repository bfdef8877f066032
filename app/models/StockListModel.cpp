/*
 * Turns the stock list reply into shared rows with nested units, batches, serial units and labels,
 * and turns these back into JSON. One constexpr table for each record type drives reading and
 * writing, and for the four nested record types it also drives the hashing and comparing by which
 * their lists are pooled. Control runs from the model's table through data and pagination down to
 * the rows, and each record can be read from a Json value or, for rows and nested records, from a
 * Node. Cart state stands outside the tables, apart from a few custom entries, so the ListKey
 * specialisations compare it by hand.
 */
#include "StockListModel.h"

#include <QHash>

#include <bit>

#include "models/NodeRecords.h"
#include "models/rules/ListPool.h"
#include "models/rules/Packed.h"
#include "models/rules/Schema.h"

using namespace rules;

namespace {

// A field added here is read, written, hashed and compared at once, so its type needs an overload
// of both hashOf and same further down. The member selected has no entry; it stays false after a
// read and is never written.
constexpr auto kUnit = schema(
    field<Packed<LenientDecimal>>("mrp", &Unit::mrp),
    field<Packed<Whole>>("is_base", &Unit::isBase), field<Packed<Whole>>("unit_id", &Unit::unitId),
    field<Packed<Whole>>("base_qty", &Unit::base_qty),
    field<PooledText>("unit_name", &Unit::unitName),
    field<Packed<Whole>>("allow_sale", &Unit::allow_sale),
    field<Packed<LenientDecimal>>("sale_price", &Unit::salePrice),
    field<Packed<Whole>>("allow_purchase", &Unit::allow_purchase),
    field<Packed<Whole>>("conversion_qty", &Unit::conversionQty),
    field<Packed<Whole>>("parent_unit_id", &Unit::parent_unit_id),
    field<Packed<LenientDecimal>>("purchase_price", &Unit::purchasePrice),
    field<Packed<Whole>>("is_default_sale", &Unit::is_default_sale),
    field<PooledText>("unit_short_name", &Unit::unitShortName),
    field<Packed<Whole>>("is_default_purchase", &Unit::is_default_purchase),
    field<Packed<Whole>>("unit_order", &Unit::order));

// The selectedQty, selectedUnitName and selectedPrice members are left out on purpose of the wire
// format: they are cart state, and a new one has to be added to ListKey<Batch> instead of here.
// The unit_pricing list is pooled in its turn, with kUnit telling its entries apart.
constexpr auto kBatch =
    schema(field<Packed<LenientDecimal>>("mrp", &Batch::mrp),
           field<Packed<Whole>>("batch_id", &Batch::batch_id),
           field<DayDate>("mfg_date", &Batch::mfg_date),
           field<Packed<Whole>>("qty_sold", &Batch::qty_sold),
           field<Packed<Whole>>("is_expired", &Batch::is_expired),
           field<Packed<LenientDecimal>>("sale_price", &Batch::salePrice),
           field<DayDate>("expiry_date", &Batch::expiry_date),
           field<Text>("batch_number", &Batch::batch_number),
           field<Packed<Whole>>("qty_received", &Batch::qty_received),
           field<PooledList<ListOf<Unit>>>("unit_pricing", &Batch::unit_pricing),
           field<Packed<Whole>>("qty_remaining", &Batch::qty_remaining),
           field<Packed<Whole>>("days_to_expiry", &Batch::days_to_expiry),
           field<Packed<LenientDecimal>>("purchase_price", &Batch::purchasePrice),
           field<Packed<Whole>>("is_expiring_soon", &Batch::is_expiring_soon),
           field<Packed<Whole>>("received_unit_id", &Batch::received_unit_id));

// The cutomimeino entry has to stay behind imei_number, because its reader copies what that entry
// has already put in the record.
constexpr auto kImeiDatum =
    schema(field<Whole>("id", &ImeiDatum::id), field<Text>("imei_number", &ImeiDatum::imei_number),
           custom<ImeiDatum>(
               "cutomimeino",
               [](const auto &, ImeiDatum &record, ReadError &) {
                   // A value sent under "cutomimeino" is not looked at, although one is written.
                   // With imei_number "111" and a typed "222", toJson writes both, and reading
                   // that JSON again starts cutomimeino at "111". A missing imei_number gives an
                   // empty text, and the step cannot fail.
                   record.cutomimeino = record.imei_number.value_or(QString());
                   return true;
               },
               [](const ImeiDatum &record) { return toJson(record.cutomimeino); }),
           field<Any>("serial_number", &ImeiDatum::serial_number),
           field<Text>("batch_number", &ImeiDatum::batch_number),
           field<Any>("purchase_date", &ImeiDatum::purchase_date),
           field<Any>("warranty_expiry", &ImeiDatum::warranty_expiry),
           field<SharedText>("status", &ImeiDatum::status),
           field<Any>("sold_in_bill_id", &ImeiDatum::sold_in_bill_id),
           field<IsoDate>("createdAt", &ImeiDatum::createdAt));

// Serves labels that arrive as objects, and the pool's comparison of all labels; bare ids are
// built in readLabels without it.
constexpr auto kStockLabel = schema(field<Packed<SoftWholeFromText>>("id", &StockLabel::id),
                                    field<PooledText>("color_code", &StockLabel::color_code),
                                    field<PooledText>("label_name", &StockLabel::labelName));

// Labels arrive as objects or as bare ids (numbers or texts); a bare id that is no whole
// number gives a label without an id.
template <class Row>
bool readLabels(const Row &row, StockListDatum &record, ReadError &error) {
    // Row is a template parameter so that the same code serves both sources a row can be read
    // from, Json and Node.
    const auto &value = valueAt(row, "label");
    // The record may already hold labels when it is filled in place, so the old ones go before
    // anything is read. A null then means an empty list and counts as success.
    record.label.clear();
    if (value.is_null()) {
        return true;
    }
    // A single object or a bare id outside a list is refused, not wrapped into a list of one. The
    // error gets the key here, since a custom entry builds its own message.
    if (!value.is_array()) {
        error = ReadError(QStringLiteral("a list is due, found ") + kindName(value));
        error.inKey("label");
        return false;
    }
    record.label.reserve(qsizetype(value.size()));
    qsizetype index = 0;
    // The callback returns false to report a bad element, and that comes back as read. The index
    // is counted by hand because the callback is given the element alone.
    const bool read = forEachElement(value, [&](const auto &element) {
        if (element.is_object()) {
            // The error's place is built from the inside outwards, first the index and then the
            // key: a bad third label is reported at index 2 within "label".
            auto label = detail::readObject<StockLabel>(element);
            if (!label) {
                error = label.error();
                error.atIndex(index).inKey("label");
                return false;
            }
            record.label.append(std::move(label).value());
        } else {
            // Going through the text form lets one parser serve numbers and texts, so 7 and "7"
            // both give id 7, while "red" gives no id. Colour and name stay empty in either case.
            record.label.append(StockLabel{parseWholeText(textForm(element)), {}, {}});
        }
        // Counted only after a success, so that on a failure index still names the element at
        // fault.
        ++index;
        return true;
    });
    // Labels read before the bad one are still in record.label at this point, unpooled; the false
    // result tells the caller not to rely on them.
    if (!read) {
        return false;
    }
    // The list goes to the pool only once it is complete, since the pool compares whole lists. The
    // other nested lists get this from PooledList; this one has its own reader and must do it
    // itself.
    record.label = ListPool<StockLabel>::shared(std::move(record.label));
    return true;
}

// The working price: its own key, or the plain price when the server sent none.
template <TextRef StockListDatum::*Member, class Row>
bool readWorkingPrice(const Row &row, StockListDatum &record, ReadError &error,
                      std::string_view own, std::string_view fallback) {
    // Only null makes way for the fallback: with no "CustomsalePrice" and a "sale_price" of 120
    // the working price becomes "120", but a working price of "0" is kept. As toJson writes the
    // working price under its own key, a price replaced in the cart wins over the plain one when
    // that JSON is read again.
    const std::string_view key = valueAt(row, own).is_null() ? fallback : own;
    return readKey<PooledText>(row, key, record.*Member, error);
}

// The row members qtyController and isSelected have no entry and keep their defaults after a read.
// Custom entries stand where one key is not enough to fill a member, as for the working prices, or
// where a value comes in several shapes, as for the labels.
constexpr auto kStockListDatum = schema(
    field<Packed<Whole>>("stock_id", &StockListDatum::stock_id),
    field<Packed<Whole>>("shop_id", &StockListDatum::shop_id),
    field<Packed<WholeFromText>>("variant_id", &StockListDatum::variant_id),
    field<Packed<WholeFromText>>("menu_label_id", &StockListDatum::menu_label_id),
    field<Packed<Whole>>("brand_id", &StockListDatum::brand_id),
    field<PooledText>("category_id", &StockListDatum::category_id),
    field<Packed<SoftWholeFromText>>("sub_category_id", &StockListDatum::sub_category_id),
    field<PooledList<ListOf<ImeiDatum>>>("imei", &StockListDatum::imei),
    field<PooledText>("pos_type", &StockListDatum::pos_type),
    field<Packed<Whole>>("stock_product_id", &StockListDatum::stock_product_id),
    field<PooledText>("description", &StockListDatum::description),
    field<PooledText>("tracking_type", &StockListDatum::tracking_type),
    field<Packed<Whole>>("food_type", &StockListDatum::food_type),
    field<Packed<Whole>>("product_type", &StockListDatum::product_type),
    field<PooledText>("qty_on_hand", &StockListDatum::qty_on_hand),
    field<Any>("barcode", &StockListDatum::barcode),
    field<PooledList<ListOf<Unit>>>("units", &StockListDatum::units),
    field<Packed<DecimalFromText>>("gstAmount", &StockListDatum::gstAmount),
    field<PooledText>("unit_type", &StockListDatum::unit_type),
    field<Packed<LenientDecimal>>("purchase_price", &StockListDatum::purchasePrice),
    field<Packed<Whole>>("purchase_price_type", &StockListDatum::purchase_price_type),
    field<Packed<LenientDecimal>>("sale_price", &StockListDatum::salePrice),
    field<PooledList<TextList>>("images", &StockListDatum::images),
    custom<StockListDatum>(
        "CustomsalePrice",
        [](const auto &row, StockListDatum &record, ReadError &error) {
            // The key "sale_price" can thus be read twice, once as a decimal into salePrice and
            // once as text into CustomsalePrice. The two are separate from then on, so changing
            // the working price leaves the server's price as it was.
            return readWorkingPrice<&StockListDatum::CustomsalePrice>(
                row, record, error, "CustomsalePrice", "sale_price");
        },
        [](const StockListDatum &record) { return Text::write(record.CustomsalePrice); }),
    custom<StockListDatum>(
        "CustomsalepurchasePrice",
        [](const auto &row, StockListDatum &record, ReadError &error) {
            // Works as for the sale price, with "purchase_price" to fall back on.
            return readWorkingPrice<&StockListDatum::CustomsalepurchasePrice>(
                row, record, error, "CustomsalepurchasePrice", "purchase_price");
        },
        [](const StockListDatum &record) { return Text::write(record.CustomsalepurchasePrice); }),
    field<Packed<Whole>>("sale_price_type", &StockListDatum::sale_price_type),
    field<PooledText>("sale_discount", &StockListDatum::sale_discount),
    field<Packed<LenientDecimal>>("mrp", &StockListDatum::mrp),
    field<PooledText>("wholesale_price", &StockListDatum::wholesale_price),
    field<Packed<Whole>>("min_wholesale_qty", &StockListDatum::min_wholesale_qty),
    field<Packed<DecimalFromText>>("gst_percent", &StockListDatum::gst_percent),
    field<Packed<DecimalFromText>>("cess_percent", &StockListDatum::cess_percent),
    custom<StockListDatum>(
        "label",
        [](const auto &row, StockListDatum &record, ReadError &error) {
            // Reading takes two shapes but writing gives one: a label that came as the bare id 7
            // goes out as an object.
            return readLabels(row, record, error);
        },
        [](const StockListDatum &record) { return ListOf<StockLabel>::write(record.label); }),
    field<Packed<Whole>>("low_stock_alert", &StockListDatum::low_stock_alert),
    field<Packed<Whole>>("is_low_stock", &StockListDatum::is_low_stock),
    field<IsoDate>("last_updated", &StockListDatum::last_updated),
    field<PooledText>("variant_name", &StockListDatum::variant_name),
    field<Text>("sku", &StockListDatum::sku), field<PooledText>("hsn", &StockListDatum::hsn),
    field<Packed<Whole>>("product_id", &StockListDatum::productId),
    field<Packed<LenientWhole>>("is_inventory_manage", &StockListDatum::is_inventory_manage),
    field<Packed<LenientWhole>>("iskot_allow", &StockListDatum::iskot_allow),
    field<Text>("product_name", &StockListDatum::product_name),
    field<PooledText>("thumbnail", &StockListDatum::thumbnail),
    field<PooledList<ListOf<Batch>>>("batches", &StockListDatum::batches));

constexpr auto kStockListPagination =
    schema(field<Whole>("total", &StockListPagination::total),
           field<Whole>("page", &StockListPagination::page),
           field<Whole>("limit", &StockListPagination::limit),
           field<Whole>("total_pages", &StockListPagination::total_pages));

// Rows are held by shared pointer and are not pooled, unlike the lists inside them: two rows with
// equal fields remain two objects, each with its own cart state.
constexpr auto kStockListData =
    schema(field<SharedListOf<StockListDatum>>("data", &StockListData::data),
           field<ObjectOf<StockListPagination>>("pagination", &StockListData::pagination));

// The outcome flag is sent under "status" here, where the audit replies use "success".
constexpr auto kStockListModel =
    schema(field<Flag>("status", &StockListModel::status),
           field<Text>("message", &StockListModel::message),
           field<ObjectOf<StockListData>>("data", &StockListModel::data));

}  // namespace

// --- what tells the nested records apart, for their lists' pools ------------------------
// Alike means held alike to the bit: written back and shown the same (a decimal's form and
// scale, a number's JSON kind).

namespace {

bool same(const PackedWhole &a, const PackedWhole &b) {
    return a == b;
}
// Values of equal size may still be written differently: 12.5 and 12.50 have to stay apart, hence
// sameAs and not ==.
bool same(const PackedDecimal &a, const PackedDecimal &b) {
    return a.sameAs(b);
}
bool same(const TextRef &a, const TextRef &b) {
    return a == b;
}
bool same(const std::optional<QString> &a, const std::optional<QString> &b) {
    return a == b;
}
bool same(const std::optional<qint64> &a, const std::optional<qint64> &b) {
    return a == b;
}
bool same(const std::optional<DateTime> &a, const std::optional<DateTime> &b) {
    return a == b;
}
// The type is checked first because the JSON library's == takes 1 and 1.0 as equal, and swapping
// one for the other would change what is written back.
bool same(const Json &a, const Json &b) {
    if (a.type() != b.type()) {
        return false;
    }
    // Comparing the bits keeps 0.0 and -0.0 apart, which == would not, and lets a NaN match
    // another with the same bits.
    if (a.is_number_float()) {
        return std::bit_cast<quint64>(a.get<double>()) == std::bit_cast<quint64>(b.get<double>());
    }
    // Inside an object or array == would again be lenient about numbers, so {"a":1} and {"a":1.0}
    // are told apart by their written text.
    if (a.is_structured()) {
        return dump(a) == dump(b);
    }
    return a == b;
}
// Among the pooled records this serves a batch's unit_pricing, so comparing two batches goes on
// into their units.
template <class T>
bool same(const QList<T> &a, const QList<T> &b) {
    return listsAlike(a, b);
}

// Adding 1 keeps a present 0 apart from no value: none hashes to 0, 0 to 1 and 2 to 63. The rule
// for all these overloads is that values which are the same must hash alike; the reverse need not
// hold.
std::size_t hashOf(const PackedWhole &value) {
    return value ? std::size_t(*value) * 31 + 1 : 0;
}
// The scale takes part, so 125 units at scale 1 give 3877 and 1250 units at scale 2 give 38753,
// though both stand for 12.5.
std::size_t hashOf(const PackedDecimal &value) {
    return value ? std::size_t(value->units()) * 31 + std::size_t(value->scale()) + 1 : 0;
}
std::size_t hashOf(const TextRef &value) {
    return value ? qHash(*value) + 1 : 0;
}
std::size_t hashOf(const std::optional<QString> &value) {
    return value ? qHash(*value) + 1 : 0;
}
std::size_t hashOf(const std::optional<qint64> &value) {
    return value ? std::size_t(*value) * 31 + 1 : 0;
}
// Texts are hashed over their bytes in place, without a conversion to QString. Other kinds hash by
// type alone, so all booleans collide, for example, and same has to decide.
std::size_t hashOf(const Json &value) {
    if (value.is_string()) {
        const std::string &text = value.get_ref<const std::string &>();
        return qHash(QByteArrayView(text.data(), qsizetype(text.size())));
    }
    return std::size_t(value.type());
}
// Lists and dates only by their size or none: the look-up compares them whole.
template <class T>
std::size_t hashOf(const QList<T> &value) {
    return std::size_t(value.size());
}
std::size_t hashOf(const std::optional<DateTime> &value) {
    return value ? 1 : 0;
}

// The overloads of hashOf and same must be declared above these two templates: for a type such as
// std::optional<qint64>, the lookup finds only what comes before the template.
template <class R, class Entries>
std::size_t hashFields(const R &record, const Entries &entries) {
    std::size_t hash = 0;
    const auto mix = [&](const auto &entry) {
        // Custom entries offer no member pointer and are skipped at compile time. What they fill
        // must be compared in ListKey, or records differing only there would count as alike.
        if constexpr (requires { record.*(entry.member); }) {
            // The multiplication comes before the XOR, which makes the order of fields count:
            // field hashes 1 then 0 end as the multiplier, 0 then 1 end as 1.
            hash = hash * 0x100000001b3ULL ^ hashOf(record.*(entry.member));
        }
    };
    std::apply([&](const auto &...entry) { (mix(entry), ...); }, entries);
    return hash;
}

template <class R, class Entries>
bool sameFields(const R &a, const R &b, const Entries &entries) {
    // An entry without a member counts as alike here, matching its absence from the hash. The fold
    // with && stops at the first field that differs.
    const auto alike = [&](const auto &entry) {
        if constexpr (requires { a.*(entry.member); }) {
            return same(a.*(entry.member), b.*(entry.member));
        } else {
            return true;
        }
    };
    return std::apply([&](const auto &...entry) { return (alike(entry) && ...); }, entries);
}

}  // namespace

namespace rules {

// The cart state besides the server's fields is compared too: a list read from a reply
// holds none, but a pool must not hand a row someone's choice.
template <>
struct ListKey<Unit> {
    // The hash leaves out selected, which is allowed: two units differing only there collide, and
    // same then parts them.
    static std::size_t hash(const Unit &unit) { return hashFields(unit, kUnit); }
    static bool same(const Unit &a, const Unit &b) {
        return a.selected == b.selected && sameFields(a, b, kUnit);
    }
};
template <>
struct ListKey<Batch> {
    static std::size_t hash(const Batch &batch) { return hashFields(batch, kBatch); }
    static bool same(const Batch &a, const Batch &b) {
        // The leading :: is needed because the member named same hides the overloads outside the
        // struct.
        return ::same(a.selectedQty, b.selectedQty) &&
               ::same(a.selectedUnitName, b.selectedUnitName) &&
               ::same(a.selectedPrice, b.selectedPrice) && sameFields(a, b, kBatch);
    }
};
template <>
struct ListKey<ImeiDatum> {
    static std::size_t hash(const ImeiDatum &imei) { return hashFields(imei, kImeiDatum); }
    static bool same(const ImeiDatum &a, const ImeiDatum &b) {
        // The typed number is compared by hand, as its table entry is a custom one. After a read
        // it equals imei_number, but a screen may have changed it since.
        return a.isSelected == b.isSelected && a.cutomimeino == b.cutomimeino &&
               sameFields(a, b, kImeiDatum);
    }
};
template <>
struct ListKey<StockLabel> {
    static std::size_t hash(const StockLabel &label) { return hashFields(label, kStockLabel); }
    static bool same(const StockLabel &a, const StockLabel &b) {
        // A label carries no cart state, so its table covers the whole record.
        return sameFields(a, b, kStockLabel);
    }
};
template <>
struct ListKey<QString> {
    // Serves the rows' image lists, whose elements are plain texts and have no table.
    static std::size_t hash(const QString &text) { return qHash(text); }
    static bool same(const QString &a, const QString &b) { return a == b; }
};

}  // namespace rules

ReadResult<Unit> Unit::fromJson(const Json &json) {
    return readRecord<Unit>(json, kUnit);
}
// Reads with the same table as fromJson, so both sources follow one set of field rules.
ReadResult<Unit> NodeRecord<Unit>::read(const Node &node) {
    return readRecord<Unit>(node, kUnit);
}
// Fills a record the caller already has and reports a failure through error and a false result,
// where read returns a new record or the error in one value.
bool NodeRecord<Unit>::readInto(const Node &node, Unit &record, ReadError &error) {
    return readRecordInto(node, kUnit, record, error);
}
Json Unit::toJson() const {
    return writeRecord(*this, kUnit);
}

ReadResult<Batch> Batch::fromJson(const Json &json) {
    return readRecord<Batch>(json, kBatch);
}
ReadResult<Batch> NodeRecord<Batch>::read(const Node &node) {
    return readRecord<Batch>(node, kBatch);
}
bool NodeRecord<Batch>::readInto(const Node &node, Batch &record, ReadError &error) {
    return readRecordInto(node, kBatch, record, error);
}
Json Batch::toJson() const {
    return writeRecord(*this, kBatch);
}

ReadResult<ImeiDatum> ImeiDatum::fromJson(const Json &json) {
    return readRecord<ImeiDatum>(json, kImeiDatum);
}
ReadResult<ImeiDatum> NodeRecord<ImeiDatum>::read(const Node &node) {
    return readRecord<ImeiDatum>(node, kImeiDatum);
}
bool NodeRecord<ImeiDatum>::readInto(const Node &node, ImeiDatum &record, ReadError &error) {
    return readRecordInto(node, kImeiDatum, record, error);
}
Json ImeiDatum::toJson() const {
    return writeRecord(*this, kImeiDatum);
}

ReadResult<StockLabel> StockLabel::fromJson(const Json &json) {
    return readRecord<StockLabel>(json, kStockLabel);
}
ReadResult<StockLabel> NodeRecord<StockLabel>::read(const Node &node) {
    return readRecord<StockLabel>(node, kStockLabel);
}
bool NodeRecord<StockLabel>::readInto(const Node &node, StockLabel &record, ReadError &error) {
    return readRecordInto(node, kStockLabel, record, error);
}
Json StockLabel::toJson() const {
    return writeRecord(*this, kStockLabel);
}

ReadResult<StockListDatum> StockListDatum::fromJson(const Json &json) {
    return readRecord<StockListDatum>(json, kStockListDatum);
}
ReadResult<StockListDatum> NodeRecord<StockListDatum>::read(const Node &node) {
    return readRecord<StockListDatum>(node, kStockListDatum);
}
bool NodeRecord<StockListDatum>::readInto(const Node &node, StockListDatum &record,
                                          ReadError &error) {
    return readRecordInto(node, kStockListDatum, record, error);
}
// Writes the working prices, since they have table entries, but not the quantity or selection of
// the row.
Json StockListDatum::toJson() const {
    return writeRecord(*this, kStockListDatum);
}

ReadResult<StockListPagination> StockListPagination::fromJson(const Json &json) {
    return readRecord<StockListPagination>(json, kStockListPagination);
}
Json StockListPagination::toJson() const {
    return writeRecord(*this, kStockListPagination);
}

ReadResult<StockListData> StockListData::fromJson(const Json &json) {
    return readRecord<StockListData>(json, kStockListData);
}
Json StockListData::toJson() const {
    return writeRecord(*this, kStockListData);
}

// Entry point for a whole reply: one call reads the envelope, the page figures and every row with
// its nested lists.
ReadResult<StockListModel> StockListModel::fromJson(const Json &json) {
    return readRecord<StockListModel>(json, kStockListModel);
}
Json StockListModel::toJson() const {
    return writeRecord(*this, kStockListModel);
}
