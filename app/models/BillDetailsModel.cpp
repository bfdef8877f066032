/*
 * Converts a bill details answer between JSON and records. Each record has one constant table that
 * ties a JSON key to a reading rule and a member; fromJson hands the table to readRecord and
 * toJson hands the same one to writeRecord, so both directions follow a single description. The
 * records nest through ObjectOf and ListOf, from the answer to its data, the bill, and the bill's
 * items and payments. Three keys of the bill need their own code instead of a plain rule: the
 * invoice number, the extra charges and the party name.
 */
#include "BillDetailsModel.h"

#include "InvoiceNumber.h"
#include "models/rules/Schema.h"

using namespace rules;

namespace {

// The keys are the spelling used in the JSON and the member pointers say where a value goes, so
// renaming a member is free while changing a key string changes the format. Here gst_amount has a
// stricter-named rule than amount and gst_pct; keep them apart when editing.
constexpr auto kExtraCharge = schema(field<TextFormOrNullText>("amount", &ExtraCharge::amount),
                                     field<TextFormOrNullText>("gst_pct", &ExtraCharge::gst_pct),
                                     field<RequiredDecimal>("gst_amount", &ExtraCharge::gst_amount),
                                     field<Text>("charge_name", &ExtraCharge::charge_name));

constexpr auto kGuest =
    schema(field<Whole>("id", &Guest::id), field<Whole>("seats", &Guest::seats),
           field<Text>("status", &Guest::status), field<Text>("guest_label", &Guest::guest_label),
           field<Whole>("display_order", &Guest::display_order));

// The guests are a nested list, and their own keys are described by kGuest above.
constexpr auto kExtraData =
    schema(field<Whole>("id", &ExtraData::id), field<ListOf<Guest>>("guests", &ExtraData::guests),
           field<Whole>("capacity", &ExtraData::capacity),
           field<Text>("table_code", &ExtraData::table_code),
           field<Text>("table_name", &ExtraData::table_name));

// serial_number and warranty_expiry are read with Any, unlike their neighbours, so code using them
// has to look at what kind of value it got.
constexpr auto kItem =
    schema(field<Whole>("imei_id", &Item::imei_id), field<Text>("imei_number", &Item::imei_number),
           field<Any>("serial_number", &Item::serial_number),
           field<Text>("imei_status", &Item::imei_status),
           field<Any>("warranty_expiry", &Item::warranty_expiry));

// The two unit names are entered with readOnly instead of field, as they are in kBillItem. The
// quantity and rate use a different decimal rule from the qty and rate of a bill item.
constexpr auto kInvoiceBatch =
    schema(field<Any>("batch_id", &InvoiceBatch::batch_id),
           field<Text>("batch_number", &InvoiceBatch::batch_number),
           readOnly<Text>("unit_short_name", &InvoiceBatch::unit_short_name),
           readOnly<Text>("unit_name", &InvoiceBatch::unit_name),
           field<LenientDecimal>("batch_qty", &InvoiceBatch::batch_qty),
           field<LenientDecimal>("batch_rate", &InvoiceBatch::batch_rate),
           field<IsoDate>("mfg_date", &InvoiceBatch::mfg_date),
           field<IsoDate>("expiry_date", &InvoiceBatch::expiry_date));

// Two lists hang below an item: "item" with Item records and "inovicebatch" with InvoiceBatch
// records. The latter key is spelled this way in the JSON and has to stay so, or the batches would
// no longer be found.
constexpr auto kBillItem = schema(
    field<Whole>("id", &BillItem::id), field<Whole>("bill_id", &BillItem::bill_id),
    field<Whole>("stock_id", &BillItem::stock_id), field<Whole>("unit_id", &BillItem::unit_id),
    field<Text>("product_name", &BillItem::product_name),
    field<Any>("variant_name", &BillItem::variant_name), field<Any>("sku", &BillItem::sku),
    field<Text>("hsn_code", &BillItem::hsn_code), field<DecimalFromText>("qty", &BillItem::qty),
    field<DecimalFromText>("rate", &BillItem::rate),
    field<DecimalFromText>("gst_pct", &BillItem::gst_pct),
    field<DecimalFromText>("gst_amount", &BillItem::gst_amount),
    field<Whole>("is_inventory_manage", &BillItem::is_inventory_manage),
    field<DecimalFromText>("total_amount", &BillItem::total_amount),
    field<Any>("imei_id", &BillItem::imei_id), readOnly<Text>("unit_name", &BillItem::unit_name),
    readOnly<Text>("unit_short_name", &BillItem::unit_short_name),
    field<Any>("batch_id", &BillItem::batch_id), field<IsoDate>("createdAt", &BillItem::createdAt),
    field<IsoDate>("updatedAt", &BillItem::updatedAt), field<ListOf<Item>>("item", &BillItem::item),
    readOnly<ListOf<InvoiceBatch>>("inovicebatch", &BillItem::inovicebatch));

// Both amounts are read as Text here, so sums over payments need a conversion first. payment_date
// has the day rule, while the two timestamps have the ISO one.
constexpr auto kPayment = schema(
    field<Whole>("id", &Payment::id), field<Text>("reference_type", &Payment::reference_type),
    field<Any>("income_expense_category_id", &Payment::income_expense_category_id),
    field<Any>("attachment", &Payment::attachment), field<Whole>("party_id", &Payment::party_id),
    field<Whole>("bussiness_id", &Payment::bussiness_id),
    field<Text>("total_amount", &Payment::total_amount),
    field<Whole>("payment_mode_id", &Payment::payment_mode_id),
    field<Text>("payment_mode", &Payment::payment_mode),
    field<DayDate>("payment_date", &Payment::payment_date), field<Any>("utr", &Payment::utr),
    field<Any>("remark", &Payment::remark),
    field<Text>("transaction_type", &Payment::transaction_type),
    field<Text>("status", &Payment::status), field<IsoDate>("createdAt", &Payment::createdAt),
    field<IsoDate>("updatedAt", &Payment::updatedAt),
    field<Any>("expense_group_id", &Payment::expense_group_id),
    field<Any>("paid_by_member_id", &Payment::paid_by_member_id),
    field<Any>("split_type", &Payment::split_type), field<Text>("amount", &Payment::amount),
    field<Whole>("bill_id", &Payment::bill_id));

// A list read strictly, or from a text holding JSON: a charge list that arrives as text
// is a convenience of the server, so a broken text gives no charges instead of no bill.
bool readExtraCharges(const Json &bill, Bill &record, ReadError &error) {
    const Json &value = valueAt(bill, "extra_charges");
    // Cleared before anything else, so the early returns below leave an empty list and not the
    // charges of an earlier read.
    record.extra_charges.clear();
    if (value.is_array()) {
        // A real array is the one form whose errors reach the caller and can make this function
        // return false.
        return readKey<ListOf<ExtraCharge>>(bill, "extra_charges", record.extra_charges, error);
    }
    // Null, a number, a boolean or an object given directly ends here with no charges and no
    // error. An object is accepted only when it comes inside a text.
    if (!value.is_string()) {
        return true;
    }
    const QString text = toQString(value);
    // Blank text and the bare word null mean no charges. The word is compared untrimmed, but with
    // spaces around it the result is the same: it decodes to a null, which is neither an array nor
    // an object.
    if (text.trimmed().isEmpty() || text == QLatin1String("null")) {
        return true;
    }
    // The view points into the string held by the bill, so the text is not copied for decoding.
    const auto decoded = decode(std::string_view(value.get_ref<const std::string &>()));
    if (!decoded) {
        return true;
    }
    // Collects errors from inside the text and is then dropped, so they never reach the caller's
    // error.
    ReadError ignored;
    if (decoded->is_array()) {
        ListOf<ExtraCharge>::read(*decoded, record.extra_charges, ignored);
    } else if (decoded->is_object()) {
        // A text holding a single object counts as a list of one: "{...}" gives one charge where
        // "[{...}, {...}]" gives two. If that object cannot be read, the list stays empty.
        if (auto charge = ExtraCharge::fromJson(*decoded)) {
            record.extra_charges = {std::move(charge).value()};
        }
    }
    return true;
}

// The amounts follow two rules: total_amount, received_amount and balance_due_amount are
// LenientDecimal, while the others, such as subtotal, paid_amount and due_amount, are Text. Check
// the member's type before calculating with one. Keys such as "bussiness_id" and "Bussiness_logo"
// are matched as spelled, capital included.
constexpr auto kBill = schema(
    field<Whole>("id", &Bill::id),
    custom<Bill>(
        "invoice_id",
        [](const Json &bill, Bill &record, ReadError &) {
            // The number is made from the whole bill object and not from this key alone, so other
            // keys can take part in it. Writing puts the joined value out under "invoice_id". This
            // step reports no error of its own.
            record.invoice_id = InvoiceNumber::join(bill);
            return true;
        },
        [](const Bill &record) { return toJson(record.invoice_id); }),
    field<Text>("order_id", &Bill::order_id), field<Whole>("bussiness_id", &Bill::bussiness_id),
    field<Any>("party_id", &Bill::party_id), field<Whole>("bill_type", &Bill::bill_type),
    field<Text>("Bussiness_logo", &Bill::Bussiness_logo),
    field<Any>("ref_bill_id", &Bill::ref_bill_id), field<Whole>("is_gst", &Bill::is_gst),
    field<Any>("gst_type", &Bill::gst_type), field<Text>("subtotal", &Bill::subtotal),
    field<Text>("gst_amount", &Bill::gst_amount), field<Text>("cgst", &Bill::cgst),
    field<Text>("sgst", &Bill::sgst), field<Text>("igst", &Bill::igst),
    field<Text>("discount_value", &Bill::discount_value),
    field<Any>("discount_type", &Bill::discount_type),
    custom<Bill>(
        "extra_charges", readExtraCharges,
        [](const Bill &record) { return ListOf<ExtraCharge>::write(record.extra_charges); }),
    field<LenientDecimal>("total_amount", &Bill::total_amount),
    field<Text>("paid_amount", &Bill::paid_amount),
    field<ObjectOf<ExtraData>>("extra_data", &Bill::extra_data),
    field<Text>("due_amount", &Bill::due_amount),
    field<Text>("payment_status", &Bill::payment_status),
    field<DayDate>("invoice_date", &Bill::invoice_date),
    field<Text>("invoice_time", &Bill::invoice_time),
    field<Any>("roundoff_type", &Bill::roundoff_type),
    field<Text>("roundoff_amount", &Bill::roundoff_amount),
    field<LenientDecimal>("received_amount", &Bill::received_amount),
    field<LenientDecimal>("balance_due_amount", &Bill::balance_due_amount),
    field<Text>("note", &Bill::note), field<Text>("status", &Bill::status),
    field<IsoDate>("createdAt", &Bill::createdAt), field<IsoDate>("updatedAt", &Bill::updatedAt),
    field<Any>("due_date", &Bill::due_date),
    custom<Bill>(
        "party_name",
        [](const Json &bill, Bill &record, ReadError &) {
            // Only null is replaced by the default name; an empty text or a value of another kind
            // is kept as it came. The default is stored in the record, so a bill read with a null
            // name is written back with "Walk In Customer".
            const Json &name = valueAt(bill, "party_name");
            record.party_name = name.is_null() ? Json("Walk In Customer") : name;
            return true;
        },
        [](const Bill &record) { return record.party_name; }),
    field<Any>("contact_number", &Bill::contact_number),
    field<Any>("gst_number", &Bill::gst_number), field<Any>("pan_number", &Bill::pan_number),
    field<Any>("address", &Bill::address), field<Any>("party_state", &Bill::party_state),
    field<Any>("party_city", &Bill::party_city), field<Any>("party_type", &Bill::party_type),
    field<Any>("party_user_id", &Bill::party_user_id),
    field<Any>("profile_photo", &Bill::profile_photo),
    field<Text>("bussiness_name", &Bill::bussiness_name),
    field<Text>("bussiness_gst_number", &Bill::bussiness_gst_number),
    field<Any>("bussiness_state", &Bill::bussiness_state),
    field<Text>("bussiness_city", &Bill::bussiness_city),
    field<Text>("address_1", &Bill::address_1), field<Text>("address_2", &Bill::address_2),
    field<Text>("address_3", &Bill::address_3),
    field<Text>("contact_details", &Bill::contact_details),
    field<ListOf<BillItem>>("bill_items", &Bill::bill_items),
    field<ListOf<Payment>>("payments", &Bill::payments));

// A thin wrapper: the bill sits one level down, under "bill" inside the answer's "data".
constexpr auto kBillDetailsData = schema(field<ObjectOf<Bill>>("bill", &BillDetailsData::bill));

// The outermost level of the answer. A bill is reached through data and then bill, and status and
// message stand beside the data.
constexpr auto kBillDetailsModel =
    schema(field<Flag>("status", &BillDetailsModel::status),
           field<Text>("message", &BillDetailsModel::message),
           field<ObjectOf<BillDetailsData>>("data", &BillDetailsModel::data));

}  // namespace

// The pairs from here on differ only in their record and table. To add a key, add the member and
// its line in the table; these functions stay as they are. Passing another record's table would
// tie the keys to the wrong members.
ReadResult<ExtraCharge> ExtraCharge::fromJson(const Json &json) {
    return readRecord<ExtraCharge>(json, kExtraCharge);
}
// Writes from the same table that reads, so a key added there takes part in both directions.
Json ExtraCharge::toJson() const {
    return writeRecord(*this, kExtraCharge);
}

ReadResult<Guest> Guest::fromJson(const Json &json) {
    return readRecord<Guest>(json, kGuest);
}
Json Guest::toJson() const {
    return writeRecord(*this, kGuest);
}

// Reads the guests along with the table's own values, through the list entry in kExtraData.
ReadResult<ExtraData> ExtraData::fromJson(const Json &json) {
    return readRecord<ExtraData>(json, kExtraData);
}
Json ExtraData::toJson() const {
    return writeRecord(*this, kExtraData);
}

ReadResult<Item> Item::fromJson(const Json &json) {
    return readRecord<Item>(json, kItem);
}
Json Item::toJson() const {
    return writeRecord(*this, kItem);
}

ReadResult<InvoiceBatch> InvoiceBatch::fromJson(const Json &json) {
    return readRecord<InvoiceBatch>(json, kInvoiceBatch);
}
Json InvoiceBatch::toJson() const {
    return writeRecord(*this, kInvoiceBatch);
}

// Brings in the item's nested Item and InvoiceBatch lists as well.
ReadResult<BillItem> BillItem::fromJson(const Json &json) {
    return readRecord<BillItem>(json, kBillItem);
}
Json BillItem::toJson() const {
    return writeRecord(*this, kBillItem);
}

ReadResult<Payment> Payment::fromJson(const Json &json) {
    return readRecord<Payment>(json, kPayment);
}
Json Payment::toJson() const {
    return writeRecord(*this, kPayment);
}

// The three custom entries of kBill run as part of this read. Of these, only the extra charges can
// report an error, and only when they arrive as a real array.
ReadResult<Bill> Bill::fromJson(const Json &json) {
    return readRecord<Bill>(json, kBill);
}
// Extra charges are written from the list whatever form they were read from, so charges that came
// as text are not put back into a text here.
Json Bill::toJson() const {
    return writeRecord(*this, kBill);
}

ReadResult<BillDetailsData> BillDetailsData::fromJson(const Json &json) {
    return readRecord<BillDetailsData>(json, kBillDetailsData);
}
Json BillDetailsData::toJson() const {
    return writeRecord(*this, kBillDetailsData);
}

// The entry point for a complete answer: one call reads the status, the message and the nested
// bill with its lists. The result is a ReadResult, so check it for an error before using the
// record.
ReadResult<BillDetailsModel> BillDetailsModel::fromJson(const Json &json) {
    return readRecord<BillDetailsModel>(json, kBillDetailsModel);
}
// Starts from the outermost table, so the nested data and bill are written with it.
Json BillDetailsModel::toJson() const {
    return writeRecord(*this, kBillDetailsModel);
}
