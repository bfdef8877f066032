/*
 * Reads and writes the reply that lists an account's businesses. Three tables pair JSON keys with
 * members, one for the reply, one for a business and one for a category mapping, and each fromJson
 * and toJson hands its type's table to readRecord or writeRecord. The reply nests businesses, and
 * a business nests mappings, by naming the element type. The tables are constant and private to
 * this source, so other code reaches them only through those member functions.
 */
#include "MyBusinessModel.h"

#include "models/rules/Schema.h"

using namespace rules;

namespace {

// is_food_type_allow takes the text form of whatever was sent, so a number 1 arrives as "1" and
// can be compared with that text. A missing value turns into the text "null", not an empty
// optional, so after a read has_value() does not tell whether the server sent one.
constexpr auto kCategoryMapping =
    schema(field<Whole>("id", &CategoryMapping::id), field<Any>("icon", &CategoryMapping::icon),
           field<Text>("name", &CategoryMapping::name), field<Text>("slug", &CategoryMapping::slug),
           field<Whole>("type", &CategoryMapping::type),
           field<Whole>("category_id", &CategoryMapping::category_id),
           field<NullableTextForm>("is_food_type_allow", &CategoryMapping::is_food_type_allow));

// Keys must match the server letter for letter, bussiness_name and unqiue_id included; respelling
// one here would leave its member unfilled. Near twins are separate values: createdAt and
// created_at, gst_percentage and gst_percent, id and business_id. Members read with Any hold plain
// JSON, so their users have to check the kind before taking a value out. Amounts such as price and
// total_amount stay text and need parsing before sums. status accepts both 1 and "1" and holds the
// same whole number for either.
constexpr auto kMybusinessDatum = schema(
    field<Whole>("id", &MybusinessDatum::id), field<Whole>("user_id", &MybusinessDatum::user_id),
    field<Any>("title", &MybusinessDatum::title),
    field<Text>("bussiness_name", &MybusinessDatum::bussiness_name),
    field<Text>("owner_name", &MybusinessDatum::owner_name),
    field<Text>("bussiness_logo", &MybusinessDatum::bussiness_logo),
    field<Any>("pincode", &MybusinessDatum::pincode),
    field<Text>("address_1", &MybusinessDatum::address_1),
    field<Text>("address_2", &MybusinessDatum::address_2),
    field<Text>("registration_date", &MybusinessDatum::registration_date),
    field<Text>("book_start_date", &MybusinessDatum::book_start_date),
    field<Text>("address_3", &MybusinessDatum::address_3),
    field<Text>("landmark", &MybusinessDatum::landmark),
    field<Text>("area", &MybusinessDatum::area), field<Text>("city", &MybusinessDatum::city),
    field<Any>("state", &MybusinessDatum::state),
    field<Text>("contact_details", &MybusinessDatum::contact_details),
    field<Any>("bussiness_type", &MybusinessDatum::bussiness_type),
    field<Any>("bussiness_emails", &MybusinessDatum::bussiness_emails),
    field<Text>("bussiness_images", &MybusinessDatum::bussiness_images),
    field<Any>("cover_photo", &MybusinessDatum::cover_photo),
    field<Any>("facebook_url", &MybusinessDatum::facebook_url),
    field<Any>("youtube_url", &MybusinessDatum::youtube_url),
    field<Any>("instagram_url", &MybusinessDatum::instagram_url),
    field<Any>("linkedin_url", &MybusinessDatum::linkedin_url),
    field<Any>("twitter_url", &MybusinessDatum::twitter_url),
    field<Any>("google_plus_url", &MybusinessDatum::google_plus_url),
    field<Any>("google_map_location_url", &MybusinessDatum::google_map_location_url),
    field<Any>("bussiness_website", &MybusinessDatum::bussiness_website),
    field<Any>("super_category", &MybusinessDatum::super_category),
    field<Any>("sub_category", &MybusinessDatum::sub_category),
    field<Any>("child_category", &MybusinessDatum::child_category),
    field<Any>("establishment_year", &MybusinessDatum::establishment_year),
    field<Any>("establishment_month", &MybusinessDatum::establishment_month),
    field<Any>("latitude", &MybusinessDatum::latitude),
    field<Any>("longitude", &MybusinessDatum::longitude),
    field<Any>("reg_no", &MybusinessDatum::reg_no),
    field<Text>("close_status", &MybusinessDatum::close_status),
    field<Text>("avg_rating", &MybusinessDatum::avg_rating),
    field<Any>("slug", &MybusinessDatum::slug),
    field<Text>("is_free_trial", &MybusinessDatum::is_free_trial),
    field<Whole>("create_by", &MybusinessDatum::create_by),
    field<Any>("manage_by", &MybusinessDatum::manage_by),
    field<Any>("customer_executive", &MybusinessDatum::customer_executive),
    field<Text>("gst", &MybusinessDatum::gst), field<Text>("gst_no", &MybusinessDatum::gst_no),
    field<Text>("gst_percentage", &MybusinessDatum::gst_percentage),
    field<Any>("description", &MybusinessDatum::description),
    field<Text>("is_verified", &MybusinessDatum::is_verified),
    field<Text>("is_featured", &MybusinessDatum::is_featured),
    field<Any>("service_area", &MybusinessDatum::service_area),
    field<Any>("payment_methods", &MybusinessDatum::payment_methods),
    field<Text>("parking_available", &MybusinessDatum::parking_available),
    field<Text>("home_service", &MybusinessDatum::home_service),
    field<Text>("product_seller", &MybusinessDatum::product_seller),
    field<Text>("service_provider", &MybusinessDatum::service_provider),
    field<Text>("delivery_available", &MybusinessDatum::delivery_available),
    field<Any>("meta_title", &MybusinessDatum::meta_title),
    field<Any>("meta_description", &MybusinessDatum::meta_description),
    field<WholeFromText>("status", &MybusinessDatum::status),
    field<IsoDate>("createdAt", &MybusinessDatum::createdAt),
    field<IsoDate>("updatedAt", &MybusinessDatum::updatedAt),
    field<Any>("search_keywords", &MybusinessDatum::search_keywords),
    field<Text>("unqiue_id", &MybusinessDatum::unqiue_id),
    field<Whole>("business_id", &MybusinessDatum::business_id),
    field<Whole>("plan_id", &MybusinessDatum::plan_id),
    field<Whole>("plan_category_id", &MybusinessDatum::plan_category_id),
    field<Text>("price", &MybusinessDatum::price),
    field<Text>("currency", &MybusinessDatum::currency),
    field<Whole>("validity_days", &MybusinessDatum::validity_days),
    field<IsoDate>("start_date", &MybusinessDatum::start_date),
    field<IsoDate>("end_date", &MybusinessDatum::end_date),
    field<Text>("purchase_type", &MybusinessDatum::purchase_type),
    field<Whole>("is_trial", &MybusinessDatum::is_trial),
    field<Any>("mandate_id", &MybusinessDatum::mandate_id),
    field<Any>("payment_id", &MybusinessDatum::payment_id),
    field<Text>("payment_status", &MybusinessDatum::payment_status),
    field<Text>("gst_percent", &MybusinessDatum::gst_percent),
    field<Text>("gst_amount", &MybusinessDatum::gst_amount),
    field<Text>("total_amount", &MybusinessDatum::total_amount),
    field<Text>("plan_data", &MybusinessDatum::plan_data),
    field<Any>("payment_res", &MybusinessDatum::payment_res),
    field<IsoDate>("created_at", &MybusinessDatum::created_at),
    field<IsoDate>("updated_at", &MybusinessDatum::updated_at),
    field<Whole>("plan_purchase_id", &MybusinessDatum::plan_purchase_id),
    field<ListOf<CategoryMapping>>("category_mappings", &MybusinessDatum::category_mappings));

// data holds whole businesses with their own mappings, so one read of the reply builds all three
// levels.
constexpr auto kMyBusinessModel =
    schema(field<Flag>("success", &MyBusinessModel::success),
           field<Text>("message", &MyBusinessModel::message),
           field<ListOf<MybusinessDatum>>("data", &MyBusinessModel::data));

}  // namespace

bool MybusinessDatum::isGstRegistered() const {
    // An empty optional is unequal to any text, so a missing gst needs no check of its own,
    // whereas dereferencing it first would be undefined. None gives true, "1" gives true and "2"
    // gives false; the match is exact, so "2.0" gives true.
    return gst != QStringLiteral("2");
}

ReadResult<CategoryMapping> CategoryMapping::fromJson(const Json &json) {
    return readRecord<CategoryMapping>(json, kCategoryMapping);
}
// Writes what the members hold now, so a food flag that was read as the text "null" goes out from
// that text, not from an empty optional.
Json CategoryMapping::toJson() const {
    return writeRecord(*this, kCategoryMapping);
}

ReadResult<MybusinessDatum> MybusinessDatum::fromJson(const Json &json) {
    return readRecord<MybusinessDatum>(json, kMybusinessDatum);
}
// Works from the members, not from the JSON once read, so keys that the table does not list are
// lost in a read followed by a write.
Json MybusinessDatum::toJson() const {
    return writeRecord(*this, kMybusinessDatum);
}

// Returns a ReadResult, not a bare model, so that a value the table's rules refuse can reach the
// caller as an error.
ReadResult<MyBusinessModel> MyBusinessModel::fromJson(const Json &json) {
    return readRecord<MyBusinessModel>(json, kMyBusinessModel);
}
Json MyBusinessModel::toJson() const {
    return writeRecord(*this, kMyBusinessModel);
}
