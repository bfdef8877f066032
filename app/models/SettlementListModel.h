#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "models/rules/DateTime.h"
#include "models/rules/Decimal.h"
#include "models/rules/Json.h"
#include "models/rules/ReadResult.h"

// One page of the bills pending settlement.

struct SettlementGuest {
    std::optional<qint64> id{};
    std::optional<qint64> seats{};
    std::optional<QString> status{};
    std::optional<QString> guest_label{};
    std::optional<qint64> display_order{};

    static rules::ReadResult<SettlementGuest> fromJson(const rules::Json &json);
    rules::Json toJson() const;
};

// The table block of a bill pending settlement.
struct SettlementExtraData {
    std::optional<qint64> id{};
    QList<SettlementGuest> guests{};
    std::optional<qint64> capacity{};
    std::optional<QString> table_code{};
    std::optional<QString> table_name{};

    static rules::ReadResult<SettlementExtraData> fromJson(const rules::Json &json);
    rules::Json toJson() const;
};

struct SettlementBill {
    std::optional<qint64> id{};
    std::optional<qint64> invoice_id{};  // the number alone, without its prefix
    std::optional<QString> invoice_prefix{};
    std::optional<QString> order_id{};
    std::optional<qint64> bussiness_id{};
    std::optional<qint64> party_id{};
    std::optional<qint64> bill_type{};  // 1 sale, 2 sale return, 3 purchase, 4 purchase return
    rules::Json return_status{};
    rules::Json ref_bill_id{};
    std::optional<qint64> is_gst{};
    rules::Json gst_type{};
    std::optional<QString> subtotal{};
    rules::Json invoice_number{};  // the number entered on a purchase
    rules::Json document_image{};
    std::optional<QString> gst_amount{};
    std::optional<QString> cgst{};
    std::optional<QString> sgst{};
    std::optional<QString> igst{};
    std::optional<QString> discount_value{};
    rules::Json discount_type{};
    std::optional<QString> total_amount{};
    std::optional<QString> paid_amount{};
    std::optional<QString> due_amount{};
    std::optional<QString> payment_status{};  // "paid", "partial", "due" (any case)
    std::optional<DateTime> invoice_date{};
    std::optional<QString> invoice_time{};
    rules::Json extra_charges{};  // kept exactly as received
    rules::Json roundoff_type{};
    std::optional<QString> roundoff_amount{};
    std::optional<QString> received_amount{};
    std::optional<QString> balance_due_amount{};
    rules::Json note{};
    std::optional<qint64> session_id{};
    std::optional<QString> kitchen_status{};
    std::optional<qint64> need_settlement{};  // 1 awaits settlement, 2 does not
    std::optional<SettlementExtraData> extra_data{};
    std::optional<QString> status{};  // "1" published, "2" draft, "3" cancelled
    std::optional<DateTime> createdAt{};
    std::optional<DateTime> updatedAt{};

    // Amounts of the texts above; absent or non-numeric texts count as 0.
    Decimal totalValue() const;
    Decimal paidValue() const;
    // balance_due_amount when present at all, else due_amount.
    Decimal balanceDueValue() const;
    // The prefix followed by the number, each empty when absent.
    QString invoiceNo() const;

    static rules::ReadResult<SettlementBill> fromJson(const rules::Json &json);
    rules::Json toJson() const;
};

struct SettlementData {
    QList<SettlementBill> bills{};
    std::optional<qint64> page{};
    std::optional<qint64> limit{};
    std::optional<qint64> total{};
    std::optional<qint64> totalPages{};

    static rules::ReadResult<SettlementData> fromJson(const rules::Json &json);
    rules::Json toJson() const;
};

struct SettlementListModel {
    std::optional<bool> status{};
    std::optional<QString> message{};
    std::optional<SettlementData> data{};

    static rules::ReadResult<SettlementListModel> fromJson(const rules::Json &json);
    rules::Json toJson() const;
};
