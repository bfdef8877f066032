/*
 * Reads the dashboard reply into typed records and writes it back through constexpr tables that
 * pair a JSON key with a struct member and the rule for its value. The tables run from the inner
 * records outward: ledger, retention, graph, alerts and bills sit inside the data table, and data
 * inside the reply. Figures and most texts below the reply go through the three static readers of
 * PosDashboardModel, wrapped as DashInt, DashReal and DashText. The macro lines at the end tie
 * each struct to its table, so a new key needs both a member and a table entry.
 */
#include "PosDashboardModel.h"

#include "rules/NumberRules.h"
#include "rules/RecordIo.h"
#include "rules/ShapeRules.h"

namespace {

using namespace rules;

using DashInt = Lenient<&PosDashboardModel::toInt>;
using DashReal = Lenient<&PosDashboardModel::toDouble>;
using DashText = Lenient<&PosDashboardModel::toStr>;

// The rule must suit the member: total_invoices sent as 12.7 is held as 12, while total_sale sent
// as 12.7 keeps its fraction.
constexpr auto kLedgerSchema =
    schema(field<DashInt>("total_invoices", &MonthlyLedger::total_invoices),
           field<DashReal>("total_sale", &MonthlyLedger::total_sale),
           field<DashReal>("total_pending_amount", &MonthlyLedger::total_pending_amount));

constexpr auto kRetentionSchema = schema(
    field<DashReal>("repeat_customers_percent", &CustomerRetention::repeat_customers_percent),
    field<DashInt>("repeat_count", &CustomerRetention::repeat_count),
    field<DashInt>("total_unique_customers", &CustomerRetention::total_unique_customers));

constexpr auto kGraphSchema =
    schema(field<DayDate>("date", &Graph::date), field<DashReal>("new_udhaar", &Graph::new_udhaar),
           field<DashReal>("cash_received", &Graph::cash_received));

// Stock on hand is a real and the alert level a whole number, so 2.5 on hand stays 2.5 but a level
// of 2.5 becomes 2.
constexpr auto kAlertSchema =
    schema(field<DashInt>("stock_id", &LowStockAlert::stock_id),
           field<DashReal>("qty_on_hand", &LowStockAlert::qty_on_hand),
           field<DashInt>("low_stock_alert", &LowStockAlert::low_stock_alert),
           field<DashText>("product_name", &LowStockAlert::product_name),
           field<DashText>("variant_name", &LowStockAlert::variant_name));

// The invoice date stays a text here, unlike the date of Graph, so code that sorts or compares it
// must parse it first.
constexpr auto kPendingSchema = schema(
    field<DashInt>("bill_id", &PendingBill::bill_id),
    field<DashText>("invoice_date", &PendingBill::invoice_date),
    field<DashReal>("total_amount", &PendingBill::total_amount),
    field<DashReal>("due_amount", &PendingBill::due_amount),
    field<DashText>("payment_status", &PendingBill::payment_status),
    field<DashInt>("days_pending", &PendingBill::days_pending),
    field<DashText>("name", &PendingBill::name), field<DashText>("mobile", &PendingBill::mobile));

constexpr auto kDataSchema = schema(
    field<ObjectOf<MonthlyLedger>>("monthly_ledger", &PosDashboardData::monthly_ledger),
    field<DashInt>("total_products", &PosDashboardData::total_products),
    field<DashReal>("total_borrow", &PosDashboardData::total_borrow),
    field<ObjectOf<CustomerRetention>>("customer_retention", &PosDashboardData::customer_retention),
    field<ListOf<Graph>>("graph", &PosDashboardData::graph),
    field<RawList>("service_log", &PosDashboardData::service_log),
    field<ListOf<LowStockAlert>>("low_stock_alerts", &PosDashboardData::low_stock_alerts),
    field<ListOf<PendingBill>>("pending_list", &PosDashboardData::pending_list));

// The outer success and message use the shared Flag and Text rules, not the lenient readers.
constexpr auto kModelSchema =
    schema(field<Flag>("success", &PosDashboardModel::success),
           field<Text>("message", &PosDashboardModel::message),
           field<ObjectOf<PosDashboardData>>("data", &PosDashboardModel::data));

}  // namespace

std::optional<qint64> PosDashboardModel::toInt(const Json &value) {
    return tolerantWhole(value);
}

std::optional<Decimal> PosDashboardModel::toDouble(const Json &value) {
    return lenientReal(value);
}

std::optional<QString> PosDashboardModel::toStr(const Json &value) {
    return textFormOrNone(value);
}

TANDIRO_RECORD_IO(MonthlyLedger, kLedgerSchema)
TANDIRO_RECORD_IO(CustomerRetention, kRetentionSchema)
TANDIRO_RECORD_IO(Graph, kGraphSchema)
TANDIRO_RECORD_IO(LowStockAlert, kAlertSchema)
TANDIRO_RECORD_IO(PendingBill, kPendingSchema)
TANDIRO_RECORD_IO(PosDashboardData, kDataSchema)
TANDIRO_RECORD_IO(PosDashboardModel, kModelSchema)
