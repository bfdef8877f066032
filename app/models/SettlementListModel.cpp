/*
 * Reads and writes a page of bills awaiting settlement, and works out a few values from a bill's
 * raw texts. The reply nests as model, data block, bills, table block and guests, and one schema
 * per record serves both directions, so a key is added or renamed in one place. Amounts are stored
 * as the text received and turned into Decimal only when one of the value methods is called. Those
 * methods read the members afresh on each call and change nothing, so they follow later edits to
 * the bill.
 */
#include "SettlementListModel.h"

#include "models/rules/Schema.h"

using namespace rules;

namespace {

constexpr auto kSettlementGuest =
    schema(field<Whole>("id", &SettlementGuest::id), field<Whole>("seats", &SettlementGuest::seats),
           field<Text>("status", &SettlementGuest::status),
           field<Text>("guest_label", &SettlementGuest::guest_label),
           field<Whole>("display_order", &SettlementGuest::display_order));

// The guests are read as full records by their own type, so a change to the guest schema also
// affects every bill that carries a table block.
constexpr auto kSettlementExtraData =
    schema(field<Whole>("id", &SettlementExtraData::id),
           field<ListOf<SettlementGuest>>("guests", &SettlementExtraData::guests),
           field<Whole>("capacity", &SettlementExtraData::capacity),
           field<Text>("table_code", &SettlementExtraData::table_code),
           field<Text>("table_name", &SettlementExtraData::table_name));

// Keys are matched by their spelling, so "bussiness_id" has to stay as it is. Fields under Any
// land in Json members and carry no type promise: check the kind before using one. The amounts use
// Text, not a number rule, which keeps the received digits for writing back. invoice_date and the
// two timestamps are all DateTime members but follow different date rules, so the rules are not
// interchangeable.
constexpr auto kSettlementBill =
    schema(field<Whole>("id", &SettlementBill::id),
           field<Whole>("invoice_id", &SettlementBill::invoice_id),
           field<Text>("invoice_prefix", &SettlementBill::invoice_prefix),
           field<Text>("order_id", &SettlementBill::order_id),
           field<Whole>("bussiness_id", &SettlementBill::bussiness_id),
           field<Whole>("party_id", &SettlementBill::party_id),
           field<Whole>("bill_type", &SettlementBill::bill_type),
           field<Any>("return_status", &SettlementBill::return_status),
           field<Any>("ref_bill_id", &SettlementBill::ref_bill_id),
           field<Whole>("is_gst", &SettlementBill::is_gst),
           field<Any>("gst_type", &SettlementBill::gst_type),
           field<Text>("subtotal", &SettlementBill::subtotal),
           field<Any>("invoice_number", &SettlementBill::invoice_number),
           field<Any>("document_image", &SettlementBill::document_image),
           field<Text>("gst_amount", &SettlementBill::gst_amount),
           field<Text>("cgst", &SettlementBill::cgst), field<Text>("sgst", &SettlementBill::sgst),
           field<Text>("igst", &SettlementBill::igst),
           field<Text>("discount_value", &SettlementBill::discount_value),
           field<Any>("discount_type", &SettlementBill::discount_type),
           field<Text>("total_amount", &SettlementBill::total_amount),
           field<Text>("paid_amount", &SettlementBill::paid_amount),
           field<Text>("due_amount", &SettlementBill::due_amount),
           field<Text>("payment_status", &SettlementBill::payment_status),
           field<SoftDayDate>("invoice_date", &SettlementBill::invoice_date),
           field<Text>("invoice_time", &SettlementBill::invoice_time),
           field<Any>("extra_charges", &SettlementBill::extra_charges),
           field<Any>("roundoff_type", &SettlementBill::roundoff_type),
           field<Text>("roundoff_amount", &SettlementBill::roundoff_amount),
           field<Text>("received_amount", &SettlementBill::received_amount),
           field<Text>("balance_due_amount", &SettlementBill::balance_due_amount),
           field<Any>("note", &SettlementBill::note),
           field<Whole>("session_id", &SettlementBill::session_id),
           field<Text>("kitchen_status", &SettlementBill::kitchen_status),
           field<Whole>("need_settlement", &SettlementBill::need_settlement),
           field<ObjectOf<SettlementExtraData>>("extra_data", &SettlementBill::extra_data),
           field<Text>("status", &SettlementBill::status),
           field<SoftIsoDate>("createdAt", &SettlementBill::createdAt),
           field<SoftIsoDate>("updatedAt", &SettlementBill::updatedAt));

// The paging values stand beside the bills and are stored as sent; nothing here checks total
// against the length of the list.
constexpr auto kSettlementData = schema(
    field<ListOf<SettlementBill>>("bills", &SettlementData::bills),
    field<Whole>("page", &SettlementData::page), field<Whole>("limit", &SettlementData::limit),
    field<Whole>("total", &SettlementData::total),
    field<Whole>("totalPages", &SettlementData::totalPages));

constexpr auto kSettlementListModel =
    schema(field<Flag>("status", &SettlementListModel::status),
           field<Text>("message", &SettlementListModel::message),
           field<ObjectOf<SettlementData>>("data", &SettlementListModel::data));

// Missing text and text that does not parse both give a default Decimal, so summing bills needs no
// error path. The cost is that a real "0" looks the same as a missing amount; test the member
// itself where that matters.
Decimal amountOf(const std::optional<QString> &text) {
    return text ? Decimal::parse(*text).value_or(Decimal()) : Decimal();
}

}  // namespace

Decimal SettlementBill::totalValue() const {
    return amountOf(total_amount);
}

Decimal SettlementBill::paidValue() const {
    return amountOf(paid_amount);
}

// The choice rests on presence, not on content. With due_amount "50.00", an absent balance gives
// 50.00, while a balance of "" gives 0.
Decimal SettlementBill::balanceDueValue() const {
    // A present but empty or non-numeric balance counts as 0, not as the amount due.
    return amountOf(balance_due_amount ? balance_due_amount : due_amount);
}

// Built from invoice_id, not from invoice_number. Prefix "INV-" with id 42 gives "INV-42", and the
// number is not padded; with both absent the result is an empty string, so callers may need their
// own placeholder.
QString SettlementBill::invoiceNo() const {
    return invoice_prefix.value_or(QString()) +
           (invoice_id ? QString::number(*invoice_id) : QString());
}

ReadResult<SettlementGuest> SettlementGuest::fromJson(const Json &json) {
    return readRecord<SettlementGuest>(json, kSettlementGuest);
}
Json SettlementGuest::toJson() const {
    return writeRecord(*this, kSettlementGuest);
}

ReadResult<SettlementExtraData> SettlementExtraData::fromJson(const Json &json) {
    return readRecord<SettlementExtraData>(json, kSettlementExtraData);
}
Json SettlementExtraData::toJson() const {
    return writeRecord(*this, kSettlementExtraData);
}

// The result is a ReadResult, so check for failure before taking the bill from it.
ReadResult<SettlementBill> SettlementBill::fromJson(const Json &json) {
    return readRecord<SettlementBill>(json, kSettlementBill);
}
Json SettlementBill::toJson() const {
    return writeRecord(*this, kSettlementBill);
}

ReadResult<SettlementData> SettlementData::fromJson(const Json &json) {
    return readRecord<SettlementData>(json, kSettlementData);
}
Json SettlementData::toJson() const {
    return writeRecord(*this, kSettlementData);
}

ReadResult<SettlementListModel> SettlementListModel::fromJson(const Json &json) {
    return readRecord<SettlementListModel>(json, kSettlementListModel);
}
Json SettlementListModel::toJson() const {
    return writeRecord(*this, kSettlementListModel);
}
