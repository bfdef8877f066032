/*
 * Maps the restaurant replies to records through one constexpr schema per record, which readRecord
 * and writeRecord then walk. Reading starts at a list reply and descends through nested records:
 * the kitchen view goes from sessions to tables to a guest, the floor goes from tables to guests,
 * and both share the guest, bill and item schemas below that. The menu labels form a separate
 * branch that is read but not written. A change to a shared schema therefore reaches both views,
 * and the rule named in an entry decides which kinds of value are accepted.
 */
#include "RestaurantModels.h"

#include "models/rules/Converters.h"
#include "models/rules/Schema.h"

using namespace rules;

namespace {

// A menu label's date: a text as sent, an object's "val" in its text form, any other value
// in its text form; null stays none.
std::optional<QString> menuDateText(const Json &value) {
    // Only "val" is looked at inside an object: {"val": "2024-04-05"} gives "2024-04-05", and an
    // object without that key gives none rather than its whole text form. The function returns an
    // optional and not a ReadResult, so it has no way to report a failure for an odd date.
    if (value.is_object()) {
        const auto it = value.find("val");
        return it == value.end() ? std::nullopt : textFormOrNone(*it);
    }
    return textFormOrNone(value);
}
using MenuDateText = Lenient<&menuDateText>;

// Keys read with Any keep their JSON value as it came, so a number or a text is not forced into
// one kind. Quantities, rates and amounts are texts here; code that calculates with them has to
// parse them first. The readOnly keys are left out when an item is written, so an item written and
// read back loses its kot_batch_code, kot_batch_description and kot_batch_created_at, and no
// longer equals the original if one of them was set.
constexpr auto kKitchenItem = schema(
    field<Whole>("id", &KitchenItem::id), field<Whole>("bill_id", &KitchenItem::bill_id),
    field<Whole>("stock_id", &KitchenItem::stock_id),
    field<Text>("product_name", &KitchenItem::product_name),
    field<Text>("variant_name", &KitchenItem::variant_name),
    field<Any>("unit_id", &KitchenItem::unit_id),
    field<Whole>("iskot_allow", &KitchenItem::iskot_allow), field<Any>("sku", &KitchenItem::sku),
    field<Any>("hsn_code", &KitchenItem::hsn_code), field<Text>("qty", &KitchenItem::qty),
    field<Text>("rate", &KitchenItem::rate), field<Text>("unit_name", &KitchenItem::unit_name),
    field<Text>("unit_code", &KitchenItem::unit_code),
    field<Text>("gst_pct", &KitchenItem::gst_pct),
    field<Text>("gst_amount", &KitchenItem::gst_amount),
    field<Text>("total_amount", &KitchenItem::total_amount),
    field<Any>("imei_id", &KitchenItem::imei_id), field<Any>("batch_id", &KitchenItem::batch_id),
    field<Any>("description", &KitchenItem::description),
    field<Text>("kitchen_status", &KitchenItem::kitchen_status),
    field<Whole>("kot_batch_id", &KitchenItem::kot_batch_id),
    readOnly<Text>("kot_batch_code", &KitchenItem::kot_batch_code),
    readOnly<Text>("kot_batch_description", &KitchenItem::kot_batch_description),
    readOnly<Text>("kot_batch_created_at", &KitchenItem::kot_batch_created_at),
    field<IsoDate>("createdAt", &KitchenItem::createdAt),
    field<IsoDate>("updatedAt", &KitchenItem::updatedAt));

// The key "bussiness_id" is spelled differently from the "business_id" of the other records. It is
// the name looked up in the JSON, so correcting the spelling on this side alone would leave the
// member unfilled. invoice_date uses DayDate because it is written without a time, while createdAt
// and updatedAt use IsoDate. The amounts are separate texts and nothing here checks that they
// agree, for example that paid and due add up to the total.
constexpr auto kKitchenBill = schema(
    field<Whole>("id", &KitchenBill::id), field<Any>("invoice_id", &KitchenBill::invoice_id),
    field<Any>("invoice_prefix", &KitchenBill::invoice_prefix),
    field<Text>("order_id", &KitchenBill::order_id),
    field<Whole>("bussiness_id", &KitchenBill::bussiness_id),
    field<Any>("party_id", &KitchenBill::party_id),
    field<Whole>("bill_type", &KitchenBill::bill_type),
    field<Any>("ref_bill_id", &KitchenBill::ref_bill_id),
    field<Whole>("is_gst", &KitchenBill::is_gst), field<Any>("gst_type", &KitchenBill::gst_type),
    field<Text>("subtotal", &KitchenBill::subtotal),
    field<Text>("gst_amount", &KitchenBill::gst_amount), field<Text>("cgst", &KitchenBill::cgst),
    field<Text>("sgst", &KitchenBill::sgst), field<Text>("igst", &KitchenBill::igst),
    field<Text>("discount_value", &KitchenBill::discount_value),
    field<Any>("discount_type", &KitchenBill::discount_type),
    field<Text>("total_amount", &KitchenBill::total_amount),
    field<Text>("paid_amount", &KitchenBill::paid_amount),
    field<Text>("due_amount", &KitchenBill::due_amount),
    field<Text>("payment_status", &KitchenBill::payment_status),
    field<DayDate>("invoice_date", &KitchenBill::invoice_date),
    field<Text>("invoice_time", &KitchenBill::invoice_time),
    field<Any>("extra_charges", &KitchenBill::extra_charges),
    field<Any>("roundoff_type", &KitchenBill::roundoff_type),
    field<Text>("roundoff_amount", &KitchenBill::roundoff_amount),
    field<Text>("received_amount", &KitchenBill::received_amount),
    field<Text>("balance_due_amount", &KitchenBill::balance_due_amount),
    field<Any>("note", &KitchenBill::note), field<Whole>("session_id", &KitchenBill::session_id),
    field<Text>("kitchen_status", &KitchenBill::kitchen_status),
    field<Whole>("kot_batch_id", &KitchenBill::kot_batch_id),
    field<Whole>("need_settlement", &KitchenBill::need_settlement),
    field<Text>("status", &KitchenBill::status),
    field<IsoDate>("createdAt", &KitchenBill::createdAt),
    field<IsoDate>("updatedAt", &KitchenBill::updatedAt),
    field<ListOf<KitchenItem>>("items", &KitchenBill::items));

// This one schema serves both TableGuest and KitchenGuest, which are two names for the same type.
// The bill is nested as an object and may be none, while bill_id is kept beside it as raw JSON;
// reading does not compare the two. A bill that fails to read fails its guest as well, and so the
// reply around it.
constexpr auto kTableGuest = schema(
    field<Whole>("id", &TableGuest::id), field<Whole>("session_id", &TableGuest::session_id),
    field<Whole>("business_id", &TableGuest::business_id),
    field<Text>("guest_label", &TableGuest::guest_label), field<Whole>("seats", &TableGuest::seats),
    field<Any>("bill_id", &TableGuest::bill_id), field<Text>("status", &TableGuest::status),
    field<Whole>("display_order", &TableGuest::display_order),
    field<IsoDate>("createdAt", &TableGuest::createdAt),
    field<IsoDate>("updatedAt", &TableGuest::updatedAt),
    field<ObjectOf<KitchenBill>>("bill", &TableGuest::bill));

// A table of the kitchen view has a single "guest" object, where a table of the floor has a
// "guests" list. Code moving between the two views has to handle none here and an empty list
// there.
constexpr auto kKitchenDisplayTable =
    schema(field<Whole>("id", &KitchenDisplayTable::id),
           field<Whole>("business_id", &KitchenDisplayTable::business_id),
           field<Text>("table_name", &KitchenDisplayTable::table_name),
           field<Text>("table_code", &KitchenDisplayTable::table_code),
           field<Whole>("capacity", &KitchenDisplayTable::capacity),
           field<Whole>("status", &KitchenDisplayTable::status),
           field<Whole>("floor", &KitchenDisplayTable::floor),
           field<Any>("zone", &KitchenDisplayTable::zone),
           field<Whole>("sort_order", &KitchenDisplayTable::sort_order),
           field<Whole>("is_active", &KitchenDisplayTable::is_active),
           field<Any>("merge_group_id", &KitchenDisplayTable::merge_group_id),
           field<Whole>("current_session_id", &KitchenDisplayTable::current_session_id),
           field<IsoDate>("createdAt", &KitchenDisplayTable::createdAt),
           field<IsoDate>("updatedAt", &KitchenDisplayTable::updatedAt),
           field<ObjectOf<KitchenGuest>>("guest", &KitchenDisplayTable::guest));

// opened_at must read as a date, but closed_at is kept as raw JSON, so code using closed_at has to
// check its kind before treating it as a date.
constexpr auto kKitchenDisplayDatum =
    schema(field<Whole>("id", &KitchenDisplayDatum::id),
           field<Whole>("business_id", &KitchenDisplayDatum::business_id),
           field<Text>("session_code", &KitchenDisplayDatum::session_code),
           field<Whole>("is_merged", &KitchenDisplayDatum::is_merged),
           field<Text>("status", &KitchenDisplayDatum::status),
           field<Any>("opened_by", &KitchenDisplayDatum::opened_by),
           field<IsoDate>("opened_at", &KitchenDisplayDatum::opened_at),
           field<Any>("closed_at", &KitchenDisplayDatum::closed_at),
           field<IsoDate>("createdAt", &KitchenDisplayDatum::createdAt),
           field<IsoDate>("updatedAt", &KitchenDisplayDatum::updatedAt),
           field<ListOf<KitchenDisplayTable>>("tables", &KitchenDisplayDatum::tables));

// The outer reply of the kitchen view. Its data is a plain list, so success and message are what
// can tell a refused request from one with no sessions.
constexpr auto kKitchenDisplayList =
    schema(field<Flag>("success", &KitchenDisplayListModel::success),
           field<Text>("message", &KitchenDisplayListModel::message),
           field<ListOf<KitchenDisplayDatum>>("data", &KitchenDisplayListModel::data));

// Close to the kitchen table's schema but not interchangeable with it: merge_group_id must be a
// whole number here, so a kind that the kitchen view keeps can fail this reply. The seat counts
// are read as sent; nothing here works out availableSeats from capacity and usedSeats.
constexpr auto kRestrotableDatum = schema(
    field<Whole>("id", &RestrotableDatum::id),
    field<Whole>("business_id", &RestrotableDatum::business_id),
    field<Text>("table_name", &RestrotableDatum::table_name),
    field<Text>("table_code", &RestrotableDatum::table_code),
    field<Whole>("capacity", &RestrotableDatum::capacity),
    field<Whole>("status", &RestrotableDatum::status),
    field<Whole>("floor", &RestrotableDatum::floor), field<Any>("zone", &RestrotableDatum::zone),
    field<Whole>("sort_order", &RestrotableDatum::sort_order),
    field<Whole>("is_active", &RestrotableDatum::is_active),
    field<Whole>("merge_group_id", &RestrotableDatum::merge_group_id),
    field<Whole>("current_session_id", &RestrotableDatum::current_session_id),
    field<IsoDate>("createdAt", &RestrotableDatum::createdAt),
    field<IsoDate>("updatedAt", &RestrotableDatum::updatedAt),
    field<Whole>("usedSeats", &RestrotableDatum::usedSeats),
    field<Whole>("availableSeats", &RestrotableDatum::availableSeats),
    field<ListOf<TableGuest>>("guests", &RestrotableDatum::guests));

// The same outer shape as the kitchen reply, but the elements are floor tables, so the two replies
// cannot be read with each other's schema.
constexpr auto kRestroTableList =
    schema(field<Flag>("success", &RestroTableListModel::success),
           field<Text>("message", &RestroTableListModel::message),
           field<ListOf<RestrotableDatum>>("data", &RestroTableListModel::data));

// Every key is readOnly, in line with a record that has no toJson. The dates use TextForm instead
// of IsoDate, so they need not parse as dates, and unlike a label's dates they do not look inside
// an object for "val".
constexpr auto kMenuProduct = schema(readOnly<Whole>("id", &MenuProduct::id),
                                     readOnly<Whole>("product_id", &MenuProduct::product_id),
                                     readOnly<Whole>("menu_id", &MenuProduct::menu_id),
                                     readOnly<TextForm>("createdAt", &MenuProduct::createdAt),
                                     readOnly<TextForm>("updatedAt", &MenuProduct::updatedAt));

// status is a Flag here, while the tables above have a Whole status and the guests a Text one; the
// same key name does not mean the same rule. products is a nested list, so a product that fails to
// read fails its label too.
constexpr auto kMenuListDatum =
    schema(readOnly<Whole>("id", &MenuListDatum::id),
           readOnly<Whole>("business_id", &MenuListDatum::business_id),
           readOnly<Text>("label_name", &MenuListDatum::label_name),
           readOnly<Any>("color_code", &MenuListDatum::color_code),
           readOnly<Whole>("sort_order", &MenuListDatum::sort_order),
           readOnly<Flag>("status", &MenuListDatum::status),
           readOnly<MenuDateText>("createdAt", &MenuListDatum::createdAt),
           readOnly<MenuDateText>("updatedAt", &MenuListDatum::updatedAt),
           readOnly<ListOf<MenuProduct>>("products", &MenuListDatum::products));

// This reply has no message member, so a message sent along with it is not kept.
constexpr auto kMenuList = schema(readOnly<Flag>("success", &MenuListModel::success),
                                  readOnly<ListOf<MenuListDatum>>("data", &MenuListModel::data));

}  // namespace

// Also the entry point for nested reads: the list rule in the bill's schema reads its elements
// through fromJson, so a change here affects whole bills and not just single items.
ReadResult<KitchenItem> KitchenItem::fromJson(const Json &json) {
    return readRecord<KitchenItem>(json, kKitchenItem);
}
// Skips the readOnly keys of the schema, so the result is not a full copy of the item.
Json KitchenItem::toJson() const {
    return writeRecord(*this, kKitchenItem);
}

ReadResult<KitchenBill> KitchenBill::fromJson(const Json &json) {
    return readRecord<KitchenBill>(json, kKitchenBill);
}
// The nested items are written by their own rules, so the kitchen batch texts are missing from a
// written bill as well.
Json KitchenBill::toJson() const {
    return writeRecord(*this, kKitchenBill);
}

// Used for the floor's guest lists and for the kitchen table's single guest, so a stricter rule
// here can make both replies fail.
ReadResult<TableGuest> TableGuest::fromJson(const Json &json) {
    return readRecord<TableGuest>(json, kTableGuest);
}
Json TableGuest::toJson() const {
    return writeRecord(*this, kTableGuest);
}

// The result holds either a table or a failure, and callers have to check which before using it.
ReadResult<KitchenDisplayTable> KitchenDisplayTable::fromJson(const Json &json) {
    return readRecord<KitchenDisplayTable>(json, kKitchenDisplayTable);
}
Json KitchenDisplayTable::toJson() const {
    return writeRecord(*this, kKitchenDisplayTable);
}

ReadResult<KitchenDisplayDatum> KitchenDisplayDatum::fromJson(const Json &json) {
    return readRecord<KitchenDisplayDatum>(json, kKitchenDisplayDatum);
}
Json KitchenDisplayDatum::toJson() const {
    return writeRecord(*this, kKitchenDisplayDatum);
}

// One wrong value anywhere below, such as in an item of a guest's bill, fails this whole read; no
// partial list of sessions is returned.
ReadResult<KitchenDisplayListModel> KitchenDisplayListModel::fromJson(const Json &json) {
    return readRecord<KitchenDisplayListModel>(json, kKitchenDisplayList);
}
Json KitchenDisplayListModel::toJson() const {
    return writeRecord(*this, kKitchenDisplayList);
}

// RestrotableDatum can be compared with ==, down to the items of its guests' bills, so a new
// member in any of these records also takes part in that comparison.
ReadResult<RestrotableDatum> RestrotableDatum::fromJson(const Json &json) {
    return readRecord<RestrotableDatum>(json, kRestrotableDatum);
}
Json RestrotableDatum::toJson() const {
    return writeRecord(*this, kRestrotableDatum);
}

ReadResult<RestroTableListModel> RestroTableListModel::fromJson(const Json &json) {
    return readRecord<RestroTableListModel>(json, kRestroTableList);
}
Json RestroTableListModel::toJson() const {
    return writeRecord(*this, kRestroTableList);
}

// The menu records do their reading in fromMap; the header's fromJson forwards to it so that the
// list rule can read products as elements.
ReadResult<MenuProduct> MenuProduct::fromMap(const Json &json) {
    return readRecord<MenuProduct>(json, kMenuProduct);
}

// Reached through fromJson for each label in the menu reply, and it reads the label's products in
// the same pass.
ReadResult<MenuListDatum> MenuListDatum::fromMap(const Json &json) {
    return readRecord<MenuListDatum>(json, kMenuListDatum);
}

// The top of the menu branch. It has no fromJson forwarder, which the list rule would need if this
// record were ever nested in a list.
ReadResult<MenuListModel> MenuListModel::fromMap(const Json &json) {
    return readRecord<MenuListModel>(json, kMenuList);
}
