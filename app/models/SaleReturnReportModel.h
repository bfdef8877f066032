#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "rules/Rules.h"

// The sale-return report of one period, read with the tolerant report conversions
// (rules/ReportValues.h): a value of an unexpected kind becomes none, a misshapen block
// none, a misshapen list empty. Amounts and counts keep the number kind they arrived in.

struct SaleReturnReportSummary {
    std::optional<Decimal> total_returned_value{};
    std::optional<Decimal> total_vouchers{};
    std::optional<Decimal> cash_refunded{};
    std::optional<Decimal> credit_notes_issued{};

    static rules::ReadResult<SaleReturnReportSummary> fromJson(const rules::Json &json);
    rules::Json toJson() const;
};

// The stock effect of the returns.
struct SaleReturnReportStock {
    std::optional<Decimal> restocked_units{};
    std::optional<Decimal> damaged_scrap_units{};

    static rules::ReadResult<SaleReturnReportStock> fromJson(const rules::Json &json);
    rules::Json toJson() const;
};

struct ReturnReasonBreakdown {
    std::optional<QString> reason{};
    std::optional<Decimal> amount{};
    std::optional<Decimal> quantity{};
    std::optional<Decimal> percentage{};

    static rules::ReadResult<ReturnReasonBreakdown> fromJson(const rules::Json &json);
    rules::Json toJson() const;
};

struct SaleReturnReportRecentReturnEntry {
    std::optional<qint64> return_bill_id{};
    std::optional<QString> return_invoice_number{};
    std::optional<qint64> original_bill_id{};
    std::optional<QString> customer_name{};
    std::optional<QString> contact_number{};
    std::optional<DateTime> invoice_date{};  // written as the day, or null
    std::optional<QString> invoice_time{};
    std::optional<Decimal> total_amount{};
    std::optional<Decimal> paid_amount{};
    std::optional<Decimal> refund_amount{};
    std::optional<QString> payment_mode{};
    std::optional<Decimal> due_amount{};
    std::optional<QString> payment_status{};
    std::optional<Decimal> total_return_qty{};
    std::optional<Decimal> total_products{};
    std::optional<QString> return_reason{};

    static rules::ReadResult<SaleReturnReportRecentReturnEntry> fromJson(const rules::Json &json);
    rules::Json toJson() const;
};

struct SaleReturnReportData {
    std::optional<SaleReturnReportSummary> summary{};
    std::optional<SaleReturnReportStock> stock{};
    QList<ReturnReasonBreakdown> return_reason_breakdown{};
    QList<SaleReturnReportRecentReturnEntry> recent_return_entries{};

    static rules::ReadResult<SaleReturnReportData> fromJson(const rules::Json &json);
    rules::Json toJson() const;
};

// The reply. Reading fails only on an id whose text reads as NaN or infinity.
struct SaleReturnReportModel {
    std::optional<bool> status{};
    std::optional<QString> message{};
    std::optional<SaleReturnReportData> data{};

    static rules::ReadResult<SaleReturnReportModel> fromJson(const rules::Json &json);
    rules::Json toJson() const;
};
