/*
 * Turns catalogue replies into packed product rows and back. One table per struct serves both
 * directions: fromJson and the NodeRecord functions read through it, from a decoded Json value or
 * from a Node, and toJson writes through it. The custom readers are generic lambdas, so the same
 * entry works on either source. Numbers of a product row are read tolerantly, those of a variant
 * or of the pagination strictly. Three product entries look at a second key when their first holds
 * null.
 */
#include "ProductListModel.h"

#include "models/NodeRecords.h"
#include "models/rules/Packed.h"
#include "models/rules/Schema.h"

using namespace rules;

namespace {

// The same key can follow different rules at the two levels: current_stock is a strict Whole here
// but a TolerantWhole in the product row, and the dates are IsoDate here but SoftIsoDate there.
// Moving an entry between the tables therefore changes which replies are accepted.
constexpr auto kVariant = schema(
    field<Packed<Whole>>("id", &Variant::id),
    field<Packed<Whole>>("product_id", &Variant::productId),
    field<PooledText>("variant_name", &Variant::variant_name), field<Text>("sku", &Variant::sku),
    field<Packed<StrictDecimal>>("unit_price", &Variant::unit_price),
    field<Packed<StrictDecimal>>("purchase_price", &Variant::purchasePrice),
    field<Packed<Whole>>("current_stock", &Variant::current_stock),
    field<Packed<Whole>>("status", &Variant::status),
    field<IsoDate>("createdAt", &Variant::createdAt),
    field<IsoDate>("updatedAt", &Variant::updatedAt));

// A catalogue price never fails: read as a lenient decimal, except that a JSON whole number
// stays one when written back, as the catalogue's whole-rupee prices always were.
struct Price {
    using Value = std::optional<Decimal>;
    // The error goes unused and the result is true whatever comes in, so a bad price leaves none
    // and the rest of the row is still read. Numbers take their own path because decimalOfNumber
    // is what keeps a whole number whole.
    static bool read(const Json &value, Value &out, ReadError &) {
        out = value.is_number() ? decimalOfNumber(value) : lenientDecimal(value);
        return true;
    }
    // The same from a row's node, without making its value.
    static bool read(const Node &value, Value &out, ReadError &) {
        // A number alone is turned into Json, so that both overloads share decimalOfNumber and a
        // price of 250 is held alike from either source.
        if (value.is_number()) {
            out = decimalOfNumber(numberJson(value));
        } else if (value.is_string()) {
            // Parsed straight from the node's text. This branch has to agree with lenientDecimal
            // on texts, or one reply would give different prices depending on how it was read.
            out = Decimal::parse(value.text());
        } else {
            // The target may belong to a record that already held a price, so null, a flag, a list
            // or an object must clear it rather than leave the old one.
            out.reset();
        }
        return true;
    }
    static Json write(const Value &value) { return writeHeld(value); }
};
using PackedWholeOf = Packed<TolerantWhole>;

// The value under `own`, or under `fallback` when `own` is none.
template <class Row>
decltype(auto) valueOr(const Row &row, std::string_view own, std::string_view fallback) {
    // Bound by reference, and decltype(auto) passes a reference on when valueAt gives one, so a
    // large value is not copied just to be looked at.
    const auto &value = valueAt(row, own);
    // Only null gives way to the fallback. With product_id null and id 7 the result is 7, but a
    // product_id of 0 is a value and wins over any id.
    return value.is_null() ? valueAt(row, fallback) : value;
}

constexpr auto kProductListDatum = schema(
    custom<ProductListDatum>(
        "product_id",
        [](const auto &row, ProductListDatum &record, ReadError &error) {
            // Reading may take id, yet writing uses product_id. A row that came with id 7 alone is
            // written with 7 under both keys and reads back the same.
            return detail::readValue<PackedWholeOf>(valueOr(row, "product_id", "id"),
                                                    record.product_id, error);
        },
        [](const ProductListDatum &record) { return PackedWholeOf::write(record.product_id); }),
    custom<ProductListDatum>(
        "product_name",
        [](const auto &row, ProductListDatum &record, ReadError &error) {
            // The choice is between keys, not values, because readKey does its own lookup by name.
            // A product_name of the wrong kind does not fall back to name: it is not null, so it
            // goes to the Text rule as it stands.
            const bool own = !valueAt(row, "product_name").is_null();
            return readKey<Text>(row, own ? "product_name" : "name", record.product_name, error);
        },
        [](const ProductListDatum &record) { return Text::write(record.product_name); }),
    // Only its kind is checked: a description that is no text spoils the reply.
    custom<ProductListDatum>(
        "short_description",
        [](const auto &row, ProductListDatum &, ReadError &error) {
            // The record is not touched and there is no writer, so the description is neither kept
            // nor written back. When short_description is a text, description is not looked at: a
            // number there passes, but the same number beside a null short_description is refused.
            const auto &own = valueAt(row, "short_description");
            const bool mine = !own.is_null();
            const std::string_view key = mine ? "short_description" : "description";
            // Looked for once: a row mostly has no "description".
            if (const auto &value = mine ? own : valueAt(row, key);
                value.is_string() || value.is_null()) {
                return true;  // a text or none: nothing to make of it
            }
            // Reached only when the chosen value is neither a text nor null, such as the number 5.
            // Running the Text rule on it reports the failure through error, under the key that
            // was chosen; scratch just gives the rule somewhere to write.
            Text::Value scratch;
            return readKey<Text>(row, key, scratch, error);
        },
        nullptr),
    field<PackedWholeOf>("id", &ProductListDatum::id),
    field<Any>("added_by", &ProductListDatum::added_by),
    field<PackedWholeOf>("user_id", &ProductListDatum::user_id),
    field<Text>("name", &ProductListDatum::name), field<Text>("slug", &ProductListDatum::slug),
    field<PooledText>("product_type", &ProductListDatum::product_type),
    field<PooledTextForm>("category_id", &ProductListDatum::category_id),
    field<PooledTextForm>("sub_category_id", &ProductListDatum::sub_category_id),
    field<PooledTextForm>("sub_sub_category_id", &ProductListDatum::sub_sub_category_id),
    field<Any>("brand_id", &ProductListDatum::brand_id),
    field<PooledText>("unit", &ProductListDatum::unit),
    field<PackedWholeOf>("min_qty", &ProductListDatum::min_qty),
    field<PackedWholeOf>("refundable", &ProductListDatum::refundable),
    field<Any>("images", &ProductListDatum::images),
    field<Any>("thumbnail", &ProductListDatum::thumbnail),
    field<PackedWholeOf>("variant_product", &ProductListDatum::variant_product),
    // Prices keep their paise; cutting them to whole rupees would misprice every sale.
    field<Packed<Price>>("unit_price", &ProductListDatum::unit_price),
    field<Packed<Price>>("purchase_price", &ProductListDatum::purchasePrice),
    field<PooledTextForm>("tax", &ProductListDatum::tax),
    field<Any>("tax_type", &ProductListDatum::tax_type),
    field<PooledText>("tax_model", &ProductListDatum::tax_model),
    field<PooledTextForm>("discount", &ProductListDatum::discount),
    field<PooledTextForm>("discount_type", &ProductListDatum::discount_type),
    field<ListOf<Variant>>("variants", &ProductListDatum::variants),
    field<PackedWholeOf>("current_stock", &ProductListDatum::current_stock),
    field<PackedWholeOf>("minimum_order_qty", &ProductListDatum::minimum_order_qty),
    field<Text>("details", &ProductListDatum::details),
    field<PackedWholeOf>("status", &ProductListDatum::status),
    field<Any>("code", &ProductListDatum::code),
    field<SoftIsoDate>("createdAt", &ProductListDatum::createdAt),
    field<SoftIsoDate>("updatedAt", &ProductListDatum::updatedAt),
    field<PackedWholeOf>("approved_status", &ProductListDatum::approved_status),
    field<Any>("approved_by", &ProductListDatum::approved_by),
    field<SoftIsoDate>("product_created_at", &ProductListDatum::product_created_at),
    field<PackedWholeOf>("variant_id", &ProductListDatum::variant_id),
    field<PooledText>("variant_name", &ProductListDatum::variant_name),
    field<Text>("variant_sku", &ProductListDatum::variant_sku),
    field<PooledText>("variant_unit", &ProductListDatum::variant_unit),
    field<PackedWholeOf>("is_variant", &ProductListDatum::is_variant));

// Strict and unpacked, unlike the numbers of the rows: a reply holds one pagination record, not
// thousands.
constexpr auto kProductListPagination =
    schema(field<Whole>("page", &ProductListPagination::page),
           field<Whole>("limit", &ProductListPagination::limit),
           field<Whole>("total", &ProductListPagination::total));

constexpr auto kProductListModel =
    schema(field<Flag>("success", &ProductListModel::success),
           field<ListOf<ProductListDatum>>("data", &ProductListModel::data),
           field<ObjectOf<ProductListPagination>>("pagination", &ProductListModel::pagination));

}  // namespace

ReadResult<Variant> Variant::fromJson(const Json &json) {
    return readRecord<Variant>(json, kVariant);
}
ReadResult<Variant> NodeRecord<Variant>::read(const Node &node) {
    return readRecord<Variant>(node, kVariant);
}
// Fills a record the caller already owns instead of returning a new one. Failure comes back as
// false with the reason in error, so the result must be checked before the record is used.
bool NodeRecord<Variant>::readInto(const Node &node, Variant &record, ReadError &error) {
    return readRecordInto(node, kVariant, record, error);
}
Json Variant::toJson() const {
    return writeRecord(*this, kVariant);
}

ReadResult<ProductListDatum> ProductListDatum::fromJson(const Json &json) {
    return readRecord<ProductListDatum>(json, kProductListDatum);
}
ReadResult<ProductListDatum> NodeRecord<ProductListDatum>::read(const Node &node) {
    return readRecord<ProductListDatum>(node, kProductListDatum);
}
// Shares its table with fromJson, so a changed entry affects both ways of reading; a custom reader
// must therefore compile for Node as well as Json.
bool NodeRecord<ProductListDatum>::readInto(const Node &node, ProductListDatum &record,
                                            ReadError &error) {
    return readRecordInto(node, kProductListDatum, record, error);
}
Json ProductListDatum::toJson() const {
    return writeRecord(*this, kProductListDatum);
}

ReadResult<ProductListPagination> ProductListPagination::fromJson(const Json &json) {
    return readRecord<ProductListPagination>(json, kProductListPagination);
}
Json ProductListPagination::toJson() const {
    return writeRecord(*this, kProductListPagination);
}

// The tables name TolerantWhole directly and do not call this, so changing this body alone would
// not change how rows are read. A value of 12.9 gives 12.
std::optional<qint64> ProductListModel::parseInt(const Json &value) {
    return tolerantWhole(value);
}

ReadResult<ProductListModel> ProductListModel::fromJson(const Json &json) {
    return readRecord<ProductListModel>(json, kProductListModel);
}
Json ProductListModel::toJson() const {
    return writeRecord(*this, kProductListModel);
}
