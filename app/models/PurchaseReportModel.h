#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "rules/Rules.h"

// The purchase report of one period, read with the tolerant report conversions
// (rules/ReportValues.h).

struct PurchaseReportSummary {
    std::optional<Decimal> total_transactions{};
    std::optional<Decimal> total_purchases{};
    std::optional<Decimal> pending_dues{};
    std::optional<Decimal> stock_received{};
    std::optional<Decimal> total_products{};
    std::optional<Decimal> input_tax{};  // GST paid on the purchases, claimable as credit

    static rules::ReadResult<PurchaseReportSummary> fromJson(const rules::Json &json);
    rules::Json toJson() const;
};

struct TopVendor {
    std::optional<QString> vendor_id{};  // a text here, a whole number in RecentReturnEntry
    std::optional<QString> vendor_name{};
    std::optional<QString> gst_number{};
    std::optional<Decimal> purchase_bills{};
    std::optional<Decimal> total_purchase{};
    std::optional<Decimal> paid_amount{};
    std::optional<Decimal> due_amount{};
    std::optional<QString> payment_status{};

    static rules::ReadResult<TopVendor> fromJson(const rules::Json &json);
    rules::Json toJson() const;
};

struct RecentPurchaseBill {
    std::optional<qint64> bill_id{};
    std::optional<QString> invoice_number{};
    std::optional<DateTime> invoice_date{};  // written as the day, or the empty text
    std::optional<QString> invoice_time{};
    std::optional<QString> vendor_name{};
    std::optional<QString> contact_number{};
    std::optional<QString> gst_number{};
    std::optional<Decimal> total_amount{};
    std::optional<Decimal> paid_amount{};
    std::optional<QString> payment_mode{};
    std::optional<Decimal> due_amount{};
    std::optional<QString> payment_status{};
    std::optional<Decimal> total_items{};

    static rules::ReadResult<RecentPurchaseBill> fromJson(const rules::Json &json);
    rules::Json toJson() const;
};

struct PurchaseReportData {
    std::optional<PurchaseReportSummary> summary{};
    QList<TopVendor> top_vendors{};
    QList<RecentPurchaseBill> recent_purchase_bills{};

    static rules::ReadResult<PurchaseReportData> fromJson(const rules::Json &json);
    rules::Json toJson() const;
};

// The reply. Reading fails only on an id whose text reads as NaN or infinity.
struct PurchaseReportModel {
    std::optional<bool> status{};
    std::optional<QString> message{};
    std::optional<PurchaseReportData> data{};

    static rules::ReadResult<PurchaseReportModel> fromJson(const rules::Json &json);
    rules::Json toJson() const;
};
