/*
 * Reads product suggestions and writes them back. The HSN code and selling price may each arrive
 * under either of two keys; textOfEither picks the one that holds a value, and writing settles on
 * a single key.
 */
#include "PrpductAutocompleteListModel.h"

#include "rules/RecordIo.h"

namespace {

using namespace rules;
using P = ProductAutocompDatum;

// The text form of the first key that holds a value.
std::optional<QString> textOfEither(const Json &object, std::string_view first,
                                    std::string_view second) {
    // An empty text is not null, so an hsn_code of "" wins over a filled hsn. None results only
    // when both keys hold nothing.
    const Json &value = valueAt(object, first);
    return textFormOrNone(value.is_null() ? valueAt(object, second) : value);
}

// The two prices differ in rule: a selling price sent as the number 80 becomes "80", while
// purchase_price must already be a text.
constexpr auto kDatumSchema =
    schema(field<Whole>("product_id", &P::product_id), field<Whole>("variant_id", &P::variant_id),
           field<Text>("product_name", &P::product_name),
           custom<P>(
               "hsn",
               [](const Json &object, P &p, ReadError &) {
                   p.hsn = textOfEither(object, "hsn_code", "hsn");
                   return true;
               },
               [](const P &p) { return TextForm::write(p.hsn); }),
           field<TextForm>("thumbnail", &P::thumbnail),
           custom<P>(
               "selling_price",
               [](const Json &object, P &p, ReadError &) {
                   // With sale_price 99.5 and selling_price 120 the record holds "99.5", and the
                   // 120 is dropped.
                   p.selling_price = textOfEither(object, "sale_price", "selling_price");
                   return true;
               },
               [](const P &p) { return TextForm::write(p.selling_price); }),
           field<Text>("name", &P::name), field<Text>("type", &P::type), field<Any>("sku", &P::sku),
           field<Any>("barcode", &P::barcode), field<Text>("purchase_price", &P::purchase_price));

constexpr auto kModelSchema = schema(field<Flag>("status", &PrpductAutocompleteListModel::status),
                                     field<Text>("message", &PrpductAutocompleteListModel::message),
                                     field<ListOf<P>>("data", &PrpductAutocompleteListModel::data));

}  // namespace

TANDIRO_RECORD_IO(ProductAutocompDatum, kDatumSchema)
TANDIRO_RECORD_IO(PrpductAutocompleteListModel, kModelSchema)
