/*
 * Holds a list of invoices and the reply that carries it, with a reader and a writer for each
 * struct. Most members are optional, so an absent value stays distinct from zero or an empty text.
 */
#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "models/rules/DateTime.h"
#include "models/rules/Json.h"
#include "models/rules/ReadResult.h"

// The business's invoices as the invoice list form request returns them.

struct InvoiceListDatum {
    std::optional<qint64> id{};
    std::optional<QString> invoice_id{};
    std::optional<qint64> self_user_id{};
    std::optional<qint64> to_user_id{};
    std::optional<qint64> bussiness_id{};
    std::optional<QString> customer_name{};
    std::optional<QString> order_id{};
    std::optional<QString> customer_mobile_no{};
    std::optional<QString> customer_address{};
    // The amounts and rates are texts, so code that calculates with them must convert them first.
    std::optional<QString> total_amount{};
    std::optional<QString> gst_rate{};
    std::optional<QString> gst_amount{};
    std::optional<QString> gst_type{};
    std::optional<QString> discount_value{};
    std::optional<QString> discount_type{};
    std::optional<DateTime> invoice_date{};
    std::optional<QString> invoice_time{};
    std::optional<QString> payment_mode{};
    std::optional<QString> payment_status{};
    // Kept as raw JSON, like utr, so neither is tied to one type.
    rules::Json payment_date{};
    rules::Json utr{};
    std::optional<QString> status{};
    std::optional<DateTime> createdAt{};
    std::optional<DateTime> updatedAt{};

    static rules::ReadResult<InvoiceListDatum> fromJson(const rules::Json &json);
    rules::Json toJson() const;
};

struct InvoiceList {
    std::optional<bool> status{};
    std::optional<QString> message{};
    // Not optional: an absent list and an empty one look the same here.
    QList<InvoiceListDatum> data{};

    static rules::ReadResult<InvoiceList> fromJson(const rules::Json &json);
    rules::Json toJson() const;
};
