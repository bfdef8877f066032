#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "rules/Rules.h"

// The sale report of one period, read strictly: a value of the wrong kind fails the whole
// reply. Counts take any JSON number (a fraction is cut), amounts any number held as a real.

struct SaleReportSummary {
    std::optional<qint64> total_transactions{};
    std::optional<Decimal> total_gross_sales{};
    std::optional<Decimal> total_tax{};
    std::optional<Decimal> total_discount{};
    std::optional<Decimal> received_amount{};
    std::optional<Decimal> customer_due{};
    std::optional<Decimal> net_profit{};

    static rules::ReadResult<SaleReportSummary> fromJson(const rules::Json &json);
    rules::Json toJson() const;
};

struct TopProduct {
    std::optional<QString> product_name{};
    std::optional<qint64> qty_sold{};
    std::optional<Decimal> total_amount{};

    static rules::ReadResult<TopProduct> fromJson(const rules::Json &json);
    rules::Json toJson() const;
};

// Sales in one time slot of the day.
struct PaymentShiftBreakdown {
    std::optional<QString> shift{};
    std::optional<Decimal> amount{};
    std::optional<qint64> transaction_count{};

    static rules::ReadResult<PaymentShiftBreakdown> fromJson(const rules::Json &json);
    rules::Json toJson() const;
};

// Money received through one payment mode or account.
struct PaymentModeItem {
    std::optional<qint64> payment_method_id{};
    std::optional<QString> payment_mode{};
    // cash, upi, card, bank, online or other, in any letter case
    std::optional<QString> type{};
    std::optional<Decimal> amount{};
    std::optional<qint64> transaction_count{};
    std::optional<QString> app_name{};
    std::optional<QString> upi_id{};
    std::optional<QString> bank_name{};
    std::optional<QString> account_holder{};
    std::optional<QString> account_no{};
    std::optional<QString> account_no_masked{};
    std::optional<QString> ifsc{};

    static rules::ReadResult<PaymentModeItem> fromJson(const rules::Json &json);
    rules::Json toJson() const;
};

struct SaleReportData {
    std::optional<SaleReportSummary> summary{};
    QList<PaymentModeItem> payment_mode_breakdown{};  // empty when sent as anything but a list
    QList<PaymentShiftBreakdown> payment_shift_breakdown{};
    // Items as received: objects with category_name (or name), items_sold (or qty_sold),
    // amount (or total_amount) and percentage, or anything else shown by its text.
    rules::Json top_categories = rules::Json::array();
    QList<TopProduct> top_products{};

    static rules::ReadResult<SaleReportData> fromJson(const rules::Json &json);
    rules::Json toJson() const;
};

// The reply.
struct SaleReportModel {
    std::optional<bool> status{};
    std::optional<QString> message{};
    std::optional<SaleReportData> data{};  // none unless sent as an object

    static rules::ReadResult<SaleReportModel> fromJson(const rules::Json &json);
    rules::Json toJson() const;
};
