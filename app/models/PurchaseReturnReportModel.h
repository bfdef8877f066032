#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "rules/Rules.h"

// The purchase-return report of one period, read with the tolerant report conversions
// (rules/ReportValues.h).

// Totals of the goods returned to vendors.
struct Summary {
    std::optional<Decimal> total_purchase_returned{};
    std::optional<Decimal> total_debit_notes{};
    std::optional<Decimal> vendor_credit{};
    std::optional<Decimal> pending_claim{};

    static rules::ReadResult<Summary> fromJson(const rules::Json &json);
    rules::Json toJson() const;
};

// Stock sent back to vendors.
struct Stock {
    std::optional<Decimal> outward_stock{};
    std::optional<Decimal> total_products{};

    static rules::ReadResult<Stock> fromJson(const rules::Json &json);
    rules::Json toJson() const;
};

struct DebitVouchers {
    std::optional<qint64> total{};
    std::optional<qint64> vendors_claimed{};

    static rules::ReadResult<DebitVouchers> fromJson(const rules::Json &json);
    rules::Json toJson() const;
};

struct ReturnReasonsBreakdown {
    std::optional<QString> reason{};
    std::optional<Decimal> amount{};
    std::optional<Decimal> quantity{};
    std::optional<Decimal> percentage{};

    static rules::ReadResult<ReturnReasonsBreakdown> fromJson(const rules::Json &json);
    rules::Json toJson() const;
};

struct RecentReturnEntry {
    std::optional<qint64> return_bill_id{};
    std::optional<QString> debit_note_number{};
    std::optional<qint64> original_bill_id{};
    std::optional<QString> original_invoice_number{};
    std::optional<qint64> vendor_id{};  // a whole number here, a text in TopVendor
    std::optional<QString> vendor_name{};
    std::optional<QString> contact_number{};
    std::optional<QString> gst_number{};
    std::optional<DateTime> invoice_date{};  // written as the day, or the empty text
    std::optional<QString> invoice_time{};
    std::optional<Decimal> total_amount{};
    std::optional<Decimal> paid_amount{};
    std::optional<Decimal> due_amount{};
    std::optional<QString> payment_status{};
    std::optional<Decimal> total_products{};
    std::optional<Decimal> total_qty{};
    std::optional<QString> return_reason{};
    std::optional<QString> status_label{};

    static rules::ReadResult<RecentReturnEntry> fromJson(const rules::Json &json);
    rules::Json toJson() const;
};

struct PurchaseReturnReportData {
    std::optional<Summary> summary{};
    std::optional<Stock> stock{};
    std::optional<DebitVouchers> debit_vouchers{};
    QList<ReturnReasonsBreakdown> return_reasons_breakdown{};
    QList<RecentReturnEntry> recent_return_entries{};

    static rules::ReadResult<PurchaseReturnReportData> fromJson(const rules::Json &json);
    rules::Json toJson() const;
};

// The reply. Reading fails only on an id whose text reads as NaN or infinity.
struct PurchaseReturnReportModel {
    std::optional<bool> status{};
    std::optional<QString> message{};
    std::optional<PurchaseReturnReportData> data{};

    static rules::ReadResult<PurchaseReturnReportModel> fromJson(const rules::Json &json);
    rules::Json toJson() const;
};
