/*
 * Reads and writes a page of bill summaries through one table of keys per type. A table pairs each
 * JSON key with a member and with the rule that checks the value, and reading and writing both
 * walk that same table. The reply table holds the page table, which holds the row table, so
 * reading the reply reads the rows too. Rows can also be read from a Node, and both sources share
 * the row table, so they accept the same keys by the same rules.
 */
#include "BillInvoiceListModel.h"

#include "InvoiceNumber.h"
#include "models/NodeRecords.h"
#include "models/rules/Schema.h"

using namespace rules;

namespace {

// Rules and members must agree in type: Packed and PooledText fill the compact members of the row,
// while Text and DayDate fill ordinary optionals. Entries marked readOnly are read but left out
// when a row is written.
constexpr auto kInvoiceBill =
    schema(field<Packed<Whole>>("id", &InvoiceBill::id),
           custom<InvoiceBill>(
               "invoice_id",
               [](const auto &row, InvoiceBill &record, ReadError &) {
                   // The number is built from the whole row, not from one value, and the step
                   // reports success even when the row has neither part. The row parameter is
                   // generic because this table serves both Json and Node input.
                   record.invoice_id = InvoiceNumber::join(row);
                   return true;
               },
               [](const InvoiceBill &record) { return toJson(record.invoice_id); }),
           field<PooledText>("invoice_prefix", &InvoiceBill::invoice_prefix),
           field<Text>("order_id", &InvoiceBill::order_id),
           field<Packed<Whole>>("bussiness_id", &InvoiceBill::bussiness_id),
           field<PooledText>("bussiness_name", &InvoiceBill::bussiness_name),
           field<Packed<LenientWhole>>("last_payment_mode", &InvoiceBill::last_payment_mode),
           field<Packed<Whole>>("bill_type", &InvoiceBill::bill_type),
           field<Packed<Whole>>("return_status", &InvoiceBill::return_status),
           field<PooledText>("payment_status", &InvoiceBill::payment_status),
           field<DayDate>("invoice_date", &InvoiceBill::invoice_date),
           field<Text>("total_amount", &InvoiceBill::total_amount),
           field<PooledText>("last_paid_amount", &InvoiceBill::last_paid_amount),
           field<PooledText>("paid_amount", &InvoiceBill::paid_amount),
           field<PooledText>("due_amount", &InvoiceBill::due_amount),
           field<PooledText>("balance_due_amount", &InvoiceBill::balance_due_amount),
           field<PooledText>("received_amount", &InvoiceBill::received_amount),
           field<PooledText>("status", &InvoiceBill::status),
           field<Any>("party_id", &InvoiceBill::party_id),
           field<Any>("party_name", &InvoiceBill::party_name),
           field<Any>("contact_number", &InvoiceBill::contact_number),
           field<Any>("gst_number", &InvoiceBill::gst_number),
           field<Packed<Whole>>("last_receipt_id", &InvoiceBill::last_receipt_id),
           field<IsoDate>("last_payment_date", &InvoiceBill::last_payment_date),
           field<Packed<Whole>>("last_payment_mode_id", &InvoiceBill::last_payment_mode_id),
           readOnly<LenientObject>("extra_data", &InvoiceBill::extra_data),
           // Checked for their kind only, so a malformed row still spoils the page.
           check<Whole>("session_id"),
           readOnly<Packed<Whole>>("need_settlement", &InvoiceBill::need_settlement),
           check<SoftIsoDate>("createdAt"));

// These numbers occur once per page, so they are plain optionals and need no packing.
constexpr auto kBillInvoiceListData =
    schema(field<ListOf<InvoiceBill>>("bills", &BillInvoiceListData::bills),
           field<Whole>("page", &BillInvoiceListData::page),
           field<Whole>("limit", &BillInvoiceListData::limit),
           field<Whole>("total", &BillInvoiceListData::total),
           field<Whole>("totalPages", &BillInvoiceListData::totalPages));

constexpr auto kBillInvoiceListModel =
    schema(field<Flag>("status", &BillInvoiceListModel::status),
           field<Text>("message", &BillInvoiceListModel::message),
           field<ObjectOf<BillInvoiceListData>>("data", &BillInvoiceListModel::data));

}  // namespace

ReadResult<InvoiceBill> InvoiceBill::fromJson(const Json &json) {
    return readRecord<InvoiceBill>(json, kInvoiceBill);
}
// Gives the same result as fromJson, but from a Node, with no Json value for the row needed first.
ReadResult<InvoiceBill> NodeRecord<InvoiceBill>::read(const Node &node) {
    return readRecord<InvoiceBill>(node, kInvoiceBill);
}
// Fills a record the caller already holds. Failure shows in the returned bool, with the details in
// error.
bool NodeRecord<InvoiceBill>::readInto(const Node &node, InvoiceBill &record, ReadError &error) {
    return readRecordInto(node, kInvoiceBill, record, error);
}
// Not an exact mirror of the input: extra_data, need_settlement, session_id and createdAt are
// missing from the output.
Json InvoiceBill::toJson() const {
    return writeRecord(*this, kInvoiceBill);
}

ReadResult<BillInvoiceListData> BillInvoiceListData::fromJson(const Json &json) {
    return readRecord<BillInvoiceListData>(json, kBillInvoiceListData);
}
Json BillInvoiceListData::toJson() const {
    return writeRecord(*this, kBillInvoiceListData);
}

ReadResult<BillInvoiceListModel> BillInvoiceListModel::fromJson(const Json &json) {
    return readRecord<BillInvoiceListModel>(json, kBillInvoiceListModel);
}
Json BillInvoiceListModel::toJson() const {
    return writeRecord(*this, kBillInvoiceListModel);
}
