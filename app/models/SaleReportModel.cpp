/*
 * Turns sale report JSON into records and back, using one constexpr schema per record that ties
 * each key to a member and a rule. The model holds a data block, which holds the summary, the two
 * breakdowns and the products; a parent schema names a nested record by its type, not by its
 * schema. The macro lines at the end join each record to its schema.
 */
#include "SaleReportModel.h"

#include "rules/NumberRules.h"
#include "rules/RecordIo.h"
#include "rules/ShapeRules.h"

namespace {

using namespace rules;

// The count lands in a qint64, so 12.7 is kept as 12, while the sums stay Decimal.
constexpr auto kSummarySchema =
    schema(field<NumberAsWhole>("total_transactions", &SaleReportSummary::total_transactions),
           field<NumberAsReal>("total_gross_sales", &SaleReportSummary::total_gross_sales),
           field<NumberAsReal>("total_tax", &SaleReportSummary::total_tax),
           field<NumberAsReal>("total_discount", &SaleReportSummary::total_discount),
           field<NumberAsReal>("received_amount", &SaleReportSummary::received_amount),
           field<NumberAsReal>("customer_due", &SaleReportSummary::customer_due),
           field<NumberAsReal>("net_profit", &SaleReportSummary::net_profit));

// qty_sold is whole as well: a quantity of 2.5 reads as 2, and 2 is what gets written back.
constexpr auto kTopProductSchema =
    schema(field<TextForm>("product_name", &TopProduct::product_name),
           field<NumberAsWhole>("qty_sold", &TopProduct::qty_sold),
           field<NumberAsReal>("total_amount", &TopProduct::total_amount));

constexpr auto kShiftSchema =
    schema(field<TextForm>("shift", &PaymentShiftBreakdown::shift),
           field<NumberAsReal>("amount", &PaymentShiftBreakdown::amount),
           field<NumberAsWhole>("transaction_count", &PaymentShiftBreakdown::transaction_count));

using P = PaymentModeItem;
constexpr auto kModeSchema = schema(
    field<NumberAsWhole>("payment_method_id", &P::payment_method_id),
    field<TextForm>("payment_mode", &P::payment_mode), field<TextForm>("type", &P::type),
    field<NumberAsReal>("amount", &P::amount),
    field<NumberAsWhole>("transaction_count", &P::transaction_count),
    field<TextForm>("app_name", &P::app_name), field<TextForm>("upi_id", &P::upi_id),
    field<TextForm>("bank_name", &P::bank_name),
    field<TextForm>("account_holder", &P::account_holder),
    field<TextForm>("account_no", &P::account_no),
    field<TextForm>("account_no_masked", &P::account_no_masked), field<TextForm>("ifsc", &P::ifsc));

// The lists differ in strictness: only payment_mode_breakdown forgives a value that is not a list,
// so swapping its rule with ListOf changes which replies fail. top_categories stays raw JSON
// because its items vary in keys and kind.
constexpr auto kDataSchema =
    schema(field<ObjectOf<SaleReportSummary>>("summary", &SaleReportData::summary),
           field<ListOrEmpty<PaymentModeItem>>("payment_mode_breakdown",
                                               &SaleReportData::payment_mode_breakdown),
           field<ListOf<PaymentShiftBreakdown>>("payment_shift_breakdown",
                                                &SaleReportData::payment_shift_breakdown),
           field<RawList>("top_categories", &SaleReportData::top_categories),
           field<ListOf<TopProduct>>("top_products", &SaleReportData::top_products));

// The outer reply can still read when data is not an object, leaving status and message usable, so
// test data before reaching into it.
constexpr auto kModelSchema =
    schema(field<Flag>("status", &SaleReportModel::status),
           field<Text>("message", &SaleReportModel::message),
           field<ObjectOrNone<SaleReportData>>("data", &SaleReportModel::data));

}  // namespace

TANDIRO_RECORD_IO(SaleReportSummary, kSummarySchema)
TANDIRO_RECORD_IO(TopProduct, kTopProductSchema)
TANDIRO_RECORD_IO(PaymentShiftBreakdown, kShiftSchema)
TANDIRO_RECORD_IO(PaymentModeItem, kModeSchema)
TANDIRO_RECORD_IO(SaleReportData, kDataSchema)
TANDIRO_RECORD_IO(SaleReportModel, kModelSchema)
