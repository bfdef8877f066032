#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "rules/Rules.h"

// The figures of the point-of-sale home. Every figure is read leniently (PosDashboardModel's
// toInt, toDouble and toStr): a value that cannot be understood becomes none.

struct MonthlyLedger {
    std::optional<qint64> total_invoices{};
    std::optional<Decimal> total_sale{};
    std::optional<Decimal> total_pending_amount{};

    static rules::ReadResult<MonthlyLedger> fromJson(const rules::Json &json);
    rules::Json toJson() const;
};

struct CustomerRetention {
    std::optional<Decimal> repeat_customers_percent{};
    std::optional<qint64> repeat_count{};
    std::optional<qint64> total_unique_customers{};

    static rules::ReadResult<CustomerRetention> fromJson(const rules::Json &json);
    rules::Json toJson() const;
};

// One day of the chart.
struct Graph {
    std::optional<DateTime> date{};
    std::optional<Decimal> new_udhaar{};  // credit given that day: what the chart plots
    std::optional<Decimal> cash_received{};

    static rules::ReadResult<Graph> fromJson(const rules::Json &json);
    rules::Json toJson() const;
};

struct LowStockAlert {
    std::optional<qint64> stock_id{};
    std::optional<Decimal> qty_on_hand{};
    std::optional<qint64> low_stock_alert{};
    std::optional<QString> product_name{};
    std::optional<QString> variant_name{};

    static rules::ReadResult<LowStockAlert> fromJson(const rules::Json &json);
    rules::Json toJson() const;
};

struct PendingBill {
    std::optional<qint64> bill_id{};
    std::optional<QString> invoice_date{};
    std::optional<Decimal> total_amount{};
    std::optional<Decimal> due_amount{};
    std::optional<QString> payment_status{};
    std::optional<qint64> days_pending{};
    std::optional<QString> name{};    // the party
    std::optional<QString> mobile{};  // the party's number

    static rules::ReadResult<PendingBill> fromJson(const rules::Json &json);
    rules::Json toJson() const;
};

struct PosDashboardData {
    std::optional<MonthlyLedger> monthly_ledger{};
    std::optional<qint64> total_products{};
    std::optional<Decimal> total_borrow{};
    std::optional<CustomerRetention> customer_retention{};
    QList<Graph> graph{};
    rules::Json service_log = rules::Json::array();  // kept as sent
    QList<LowStockAlert> low_stock_alerts{};
    QList<PendingBill> pending_list{};

    static rules::ReadResult<PosDashboardData> fromJson(const rules::Json &json);
    rules::Json toJson() const;
};

// The dashboard reply.
struct PosDashboardModel {
    std::optional<bool> success{};
    std::optional<QString> message{};
    std::optional<PosDashboardData> data{};

    static rules::ReadResult<PosDashboardModel> fromJson(const rules::Json &json);
    rules::Json toJson() const;

    // The lenient readers of the figures; they never fail.
    // A whole number, a fraction cut toward zero, a text read as a whole number or else as a
    // number cut toward zero; anything else none.
    static std::optional<qint64> toInt(const rules::Json &value);
    // A number, or a text read as one, held as a real; anything else none.
    static std::optional<Decimal> toDouble(const rules::Json &value);
    // The text form of any value but null (5 gives "5", 5.0 gives "5.0").
    static std::optional<QString> toStr(const rules::Json &value);
};
