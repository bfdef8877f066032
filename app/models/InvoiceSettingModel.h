#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "rules/Rules.h"

// The business's bill options: printed blocks, terms, extra legal lines, the signature
// label and the number prefixes and counters of the four bill kinds. Strict, except the
// keys the server sends in several shapes (terms, legal lines, counters).

// One extra legal line: a registration type, its name and the registration number.
struct OtherLegalDetail {
    std::optional<qint64> id{};  // the LicenseTypeDatum id
    std::optional<QString> label{};
    std::optional<QString> value{};

    // Never fails.
    static rules::ReadResult<OtherLegalDetail> fromJson(const rules::Json &json);
    rules::Json toJson() const;
};

struct InvoiceSettingData {
    std::optional<qint64> bussiness_id{};
    std::optional<qint64> is_gst_bill{};  // 1: the set used for GST bills
    // 1 on, anything else off
    std::optional<qint64> show_shop_logo{};
    std::optional<qint64> show_mobile_number{};
    std::optional<qint64> show_customer_due_balance{};
    std::optional<qint64> autosendinvoice{};
    QList<QString> terms_conditions{};  // one text per printed line
    std::optional<QList<OtherLegalDetail>> other_legal_details{};
    std::optional<QString> sign_label{};
    std::optional<QString> sale_prefix{};
    std::optional<QString> sale_counter{};
    std::optional<QString> sale_return_prefix{};
    std::optional<QString> purchase_prefix{};
    std::optional<QString> purchase_return_prefix{};
    std::optional<qint64> sale_invoice_counter{};  // the next sale bill number
    std::optional<QString> sale_return_invoice_counter{};
    std::optional<QString> purchase_invoice_counter{};
    std::optional<QString> purchase_return_invoice_counter{};

    static rules::ReadResult<InvoiceSettingData> fromJson(const rules::Json &json);
    rules::Json toJson() const;
};

// The invoice settings reply.
struct InvoiceSettingModel {
    std::optional<bool> success{};
    std::optional<InvoiceSettingData> data{};

    static rules::ReadResult<InvoiceSettingModel> fromJson(const rules::Json &json);
    rules::Json toJson() const;

    // The lenient readers of the settings; none of them fails.
    // A whole number; a text (trimmed) holding one in decimal or as 0x and hex digits; any
    // other value through its text form, so 5.0 and true give none.
    static std::optional<qint64> _parseInt(const rules::Json &value);
    // A list (null entries become empty texts, others their text form); a text holding a
    // JSON list, decoded; any other non-blank text as the one line, untrimmed; else empty.
    static QList<QString> _parseStringList(const rules::Json &value);
    // A list's object entries as legal lines; a text decoded as JSON and read again by the
    // same rules; anything else, or a text that is no JSON, none.
    static std::optional<QList<OtherLegalDetail>> _parseOtherLegalDetails(const rules::Json &value);
};
