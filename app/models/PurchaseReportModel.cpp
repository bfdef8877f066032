/*
 * Reads and writes the purchase report through key tables that nest the summary, vendors and bills
 * inside data, and data inside the reply. Its value rules come from reportvalues instead of the
 * shared Whole, Text and Flag, so odd values are mostly absorbed rather than refused.
 */
#include "PurchaseReportModel.h"

#include "rules/RecordIo.h"
#include "rules/ReportValues.h"
#include "rules/ShapeRules.h"

namespace {

using namespace rules;
using namespace reportvalues;

using S = PurchaseReportSummary;
// Counts use Num like the amounts, because their members are Decimal as well.
constexpr auto kSummarySchema = schema(
    field<Num>("total_transactions", &S::total_transactions),
    field<Num>("total_purchases", &S::total_purchases),
    field<Num>("pending_dues", &S::pending_dues), field<Num>("stock_received", &S::stock_received),
    field<Num>("total_products", &S::total_products), field<Num>("input_tax", &S::input_tax));

using V = TopVendor;
// The vendor id is held as text, so matching it against a whole-number id needs a conversion
// first.
constexpr auto kVendorSchema = schema(
    field<String>("vendor_id", &V::vendor_id), field<String>("vendor_name", &V::vendor_name),
    field<String>("gst_number", &V::gst_number), field<Num>("purchase_bills", &V::purchase_bills),
    field<Num>("total_purchase", &V::total_purchase), field<Num>("paid_amount", &V::paid_amount),
    field<Num>("due_amount", &V::due_amount), field<String>("payment_status", &V::payment_status));

using B = RecentPurchaseBill;
// The bill id is the report's one Int and so the one value that can fail it: a bill_id of "NaN"
// refuses the whole reply.
constexpr auto kBillSchema = schema(
    field<Int>("bill_id", &B::bill_id), field<String>("invoice_number", &B::invoice_number),
    field<ApiDate>("invoice_date", &B::invoice_date),
    field<String>("invoice_time", &B::invoice_time), field<String>("vendor_name", &B::vendor_name),
    field<String>("contact_number", &B::contact_number),
    field<String>("gst_number", &B::gst_number), field<Num>("total_amount", &B::total_amount),
    field<Num>("paid_amount", &B::paid_amount), field<String>("payment_mode", &B::payment_mode),
    field<Num>("due_amount", &B::due_amount), field<String>("payment_status", &B::payment_status),
    field<Num>("total_items", &B::total_items));

// A summary of the wrong kind does not fail the report, so callers must test it before use.
constexpr auto kDataSchema = schema(
    field<ObjectOrNone<S>>("summary", &PurchaseReportData::summary),
    field<ObjectsIn<V>>("top_vendors", &PurchaseReportData::top_vendors),
    field<ObjectsIn<B>>("recent_purchase_bills", &PurchaseReportData::recent_purchase_bills));

constexpr auto kModelSchema =
    schema(field<Bool>("status", &PurchaseReportModel::status),
           field<String>("message", &PurchaseReportModel::message),
           field<ObjectOrNone<PurchaseReportData>>("data", &PurchaseReportModel::data));

}  // namespace

TANDIRO_RECORD_IO(PurchaseReportSummary, kSummarySchema)
TANDIRO_RECORD_IO(TopVendor, kVendorSchema)
TANDIRO_RECORD_IO(RecentPurchaseBill, kBillSchema)
TANDIRO_RECORD_IO(PurchaseReportData, kDataSchema)
TANDIRO_RECORD_IO(PurchaseReportModel, kModelSchema)
