/*
 * Reads and writes the sale-return report through one schema per record, using the forgiving
 * conversions of reportvalues for single values. Data flows from the model into an optional data
 * block, then into two optional blocks and two lists of records. Since odd input mostly ends as an
 * absent value and not as a failure, a successful read says little about how complete the report
 * is.
 */
#include "SaleReturnReportModel.h"

#include "rules/RecordIo.h"
#include "rules/ReportValues.h"
#include "rules/ShapeRules.h"

namespace {

using namespace rules;
using namespace reportvalues;

// The voucher count goes through Num like the sums, so a fraction is kept here, where the sale
// report would cut it to a whole number.
constexpr auto kSummarySchema =
    schema(field<Num>("total_returned_value", &SaleReturnReportSummary::total_returned_value),
           field<Num>("total_vouchers", &SaleReturnReportSummary::total_vouchers),
           field<Num>("cash_refunded", &SaleReturnReportSummary::cash_refunded),
           field<Num>("credit_notes_issued", &SaleReturnReportSummary::credit_notes_issued));

constexpr auto kStockSchema =
    schema(field<Num>("restocked_units", &SaleReturnReportStock::restocked_units),
           field<Num>("damaged_scrap_units", &SaleReturnReportStock::damaged_scrap_units));

constexpr auto kReasonSchema = schema(field<String>("reason", &ReturnReasonBreakdown::reason),
                                      field<Num>("amount", &ReturnReasonBreakdown::amount),
                                      field<Num>("quantity", &ReturnReasonBreakdown::quantity),
                                      field<Num>("percentage", &ReturnReasonBreakdown::percentage));

using E = SaleReturnReportRecentReturnEntry;
// The two ids are the only Int fields, and they are where a read can fail: an id sent as the text
// "NaN" has no qint64 to become, and its failure reaches up to the whole reply.
constexpr auto kEntrySchema = schema(
    field<Int>("return_bill_id", &E::return_bill_id),
    field<String>("return_invoice_number", &E::return_invoice_number),
    field<Int>("original_bill_id", &E::original_bill_id),
    field<String>("customer_name", &E::customer_name),
    field<String>("contact_number", &E::contact_number),
    field<Date>("invoice_date", &E::invoice_date), field<String>("invoice_time", &E::invoice_time),
    field<Num>("total_amount", &E::total_amount), field<Num>("paid_amount", &E::paid_amount),
    field<Num>("refund_amount", &E::refund_amount), field<String>("payment_mode", &E::payment_mode),
    field<Num>("due_amount", &E::due_amount), field<String>("payment_status", &E::payment_status),
    field<Num>("total_return_qty", &E::total_return_qty),
    field<Num>("total_products", &E::total_products),
    field<String>("return_reason", &E::return_reason));

// Each block is optional by itself, so a summary can be present without stock. The lists have no
// absent state: an empty one may mean no returns or a value of the wrong shape.
constexpr auto kDataSchema = schema(
    field<ObjectOrNone<SaleReturnReportSummary>>("summary", &SaleReturnReportData::summary),
    field<ObjectOrNone<SaleReturnReportStock>>("stock", &SaleReturnReportData::stock),
    field<ObjectsIn<ReturnReasonBreakdown>>("return_reason_breakdown",
                                            &SaleReturnReportData::return_reason_breakdown),
    field<ObjectsIn<E>>("recent_return_entries", &SaleReturnReportData::recent_return_entries));

constexpr auto kModelSchema =
    schema(field<Bool>("status", &SaleReturnReportModel::status),
           field<String>("message", &SaleReturnReportModel::message),
           field<ObjectOrNone<SaleReturnReportData>>("data", &SaleReturnReportModel::data));

}  // namespace

// Each line must pair a record with the schema built from that record's own members.
TANDIRO_RECORD_IO(SaleReturnReportSummary, kSummarySchema)
TANDIRO_RECORD_IO(SaleReturnReportStock, kStockSchema)
TANDIRO_RECORD_IO(ReturnReasonBreakdown, kReasonSchema)
TANDIRO_RECORD_IO(SaleReturnReportRecentReturnEntry, kEntrySchema)
TANDIRO_RECORD_IO(SaleReturnReportData, kDataSchema)
TANDIRO_RECORD_IO(SaleReturnReportModel, kModelSchema)
