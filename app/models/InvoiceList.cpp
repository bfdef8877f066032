/*
 * Reads and writes the invoice list through two tables, one for a row and one for the reply around
 * it. Each fromJson and toJson hands its table to readRecord or writeRecord, so one table serves
 * both directions. The reply's table reaches the rows through ListOf, which ties the two structs
 * together.
 */
#include "InvoiceList.h"

#include "models/rules/Schema.h"

using namespace rules;

namespace {

// Each entry binds a JSON key to a member by pointer, so the order here need not follow the
// struct: order_id stands before discount_type here but after customer_name there. The key
// spelling "bussiness_id" is part of the JSON format and must stay as it is.
constexpr auto kInvoiceListDatum = schema(
    field<Whole>("id", &InvoiceListDatum::id),
    field<Text>("invoice_id", &InvoiceListDatum::invoice_id),
    field<Whole>("self_user_id", &InvoiceListDatum::self_user_id),
    field<Whole>("to_user_id", &InvoiceListDatum::to_user_id),
    field<Whole>("bussiness_id", &InvoiceListDatum::bussiness_id),
    field<Text>("customer_name", &InvoiceListDatum::customer_name),
    field<Text>("customer_mobile_no", &InvoiceListDatum::customer_mobile_no),
    field<Text>("customer_address", &InvoiceListDatum::customer_address),
    field<Text>("total_amount", &InvoiceListDatum::total_amount),
    field<Text>("gst_rate", &InvoiceListDatum::gst_rate),
    field<Text>("gst_amount", &InvoiceListDatum::gst_amount),
    field<Text>("gst_type", &InvoiceListDatum::gst_type),
    field<Text>("discount_value", &InvoiceListDatum::discount_value),
    field<Text>("order_id", &InvoiceListDatum::order_id),
    field<Text>("discount_type", &InvoiceListDatum::discount_type),
    field<DayDate>("invoice_date", &InvoiceListDatum::invoice_date),
    field<Text>("invoice_time", &InvoiceListDatum::invoice_time),
    field<Text>("payment_mode", &InvoiceListDatum::payment_mode),
    field<Text>("payment_status", &InvoiceListDatum::payment_status),
    field<Any>("payment_date", &InvoiceListDatum::payment_date),
    field<Any>("utr", &InvoiceListDatum::utr), field<Text>("status", &InvoiceListDatum::status),
    field<IsoDate>("createdAt", &InvoiceListDatum::createdAt),
    field<IsoDate>("updatedAt", &InvoiceListDatum::updatedAt));

constexpr auto kInvoiceList = schema(field<Flag>("status", &InvoiceList::status),
                                     field<Text>("message", &InvoiceList::message),
                                     field<ListOf<InvoiceListDatum>>("data", &InvoiceList::data));

}  // namespace

// A new key needs both a member and an entry in the table; a member without an entry is neither
// read nor written.
ReadResult<InvoiceListDatum> InvoiceListDatum::fromJson(const Json &json) {
    return readRecord<InvoiceListDatum>(json, kInvoiceListDatum);
}
Json InvoiceListDatum::toJson() const {
    return writeRecord(*this, kInvoiceListDatum);
}

ReadResult<InvoiceList> InvoiceList::fromJson(const Json &json) {
    return readRecord<InvoiceList>(json, kInvoiceList);
}
Json InvoiceList::toJson() const {
    return writeRecord(*this, kInvoiceList);
}
