/*
 * Binds the JSON keys of the purchase-return report to record members through constexpr schemas,
 * then pairs each record with its schema to give it a reader and a writer. A read starts at the
 * reply, goes through its data object and from there reaches the totals and the two lists. A write
 * follows the same tables, so changing one entry affects both directions.
 */
#include "PurchaseReturnReportModel.h"

#include "rules/RecordIo.h"
#include "rules/ReportValues.h"
#include "rules/ShapeRules.h"

namespace {

using namespace rules;
using namespace reportvalues;

constexpr auto kSummarySchema =
    schema(field<Num>("total_purchase_returned", &Summary::total_purchase_returned),
           field<Num>("total_debit_notes", &Summary::total_debit_notes),
           field<Num>("vendor_credit", &Summary::vendor_credit),
           field<Num>("pending_claim", &Summary::pending_claim));

constexpr auto kStockSchema = schema(field<Num>("outward_stock", &Stock::outward_stock),
                                     field<Num>("total_products", &Stock::total_products));

// Counts use Int to fill qint64 members, where the amounts above use Num to fill Decimal ones; the
// conversion has to suit the member's type.
constexpr auto kVouchersSchema =
    schema(field<Int>("total", &DebitVouchers::total),
           field<Int>("vendors_claimed", &DebitVouchers::vendors_claimed));

constexpr auto kReasonSchema =
    schema(field<String>("reason", &ReturnReasonsBreakdown::reason),
           field<Num>("amount", &ReturnReasonsBreakdown::amount),
           field<Num>("quantity", &ReturnReasonsBreakdown::quantity),
           field<Num>("percentage", &ReturnReasonsBreakdown::percentage));

using E = RecentReturnEntry;
// Ids are Int, but total_products and total_qty are Num, so their members have room for a
// fraction.
constexpr auto kEntrySchema = schema(
    field<Int>("return_bill_id", &E::return_bill_id),
    field<String>("debit_note_number", &E::debit_note_number),
    field<Int>("original_bill_id", &E::original_bill_id),
    field<String>("original_invoice_number", &E::original_invoice_number),
    field<Int>("vendor_id", &E::vendor_id), field<String>("vendor_name", &E::vendor_name),
    field<String>("contact_number", &E::contact_number),
    field<String>("gst_number", &E::gst_number), field<ApiDate>("invoice_date", &E::invoice_date),
    field<String>("invoice_time", &E::invoice_time), field<Num>("total_amount", &E::total_amount),
    field<Num>("paid_amount", &E::paid_amount), field<Num>("due_amount", &E::due_amount),
    field<String>("payment_status", &E::payment_status),
    field<Num>("total_products", &E::total_products), field<Num>("total_qty", &E::total_qty),
    field<String>("return_reason", &E::return_reason),
    field<String>("status_label", &E::status_label));

using D = PurchaseReturnReportData;
// The object keys fill optional members, which can be none as a whole; the list keys fill plain
// QLists, which can only be empty.
constexpr auto kDataSchema =
    schema(field<ObjectOrNone<Summary>>("summary", &D::summary),
           field<ObjectOrNone<Stock>>("stock", &D::stock),
           field<ObjectOrNone<DebitVouchers>>("debit_vouchers", &D::debit_vouchers),
           field<ObjectsIn<ReturnReasonsBreakdown>>("return_reasons_breakdown",
                                                    &D::return_reasons_breakdown),
           field<ObjectsIn<E>>("recent_return_entries", &D::recent_return_entries));

constexpr auto kModelSchema =
    schema(field<Bool>("status", &PurchaseReturnReportModel::status),
           field<String>("message", &PurchaseReturnReportModel::message),
           field<ObjectOrNone<D>>("data", &PurchaseReturnReportModel::data));

}  // namespace

// These stand outside the unnamed namespace because the structs are global. A record added above
// needs its own line here, or its declared fromJson and toJson have no body.
TANDIRO_RECORD_IO(Summary, kSummarySchema)
TANDIRO_RECORD_IO(Stock, kStockSchema)
TANDIRO_RECORD_IO(DebitVouchers, kVouchersSchema)
TANDIRO_RECORD_IO(ReturnReasonsBreakdown, kReasonSchema)
TANDIRO_RECORD_IO(RecentReturnEntry, kEntrySchema)
TANDIRO_RECORD_IO(PurchaseReturnReportData, kDataSchema)
TANDIRO_RECORD_IO(PurchaseReturnReportModel, kModelSchema)
