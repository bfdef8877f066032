#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "rules/Rules.h"

// Payment accounts: cash drawers, UPI ids, card terminals and bank accounts. Both replies
// that carry them (payment methods, saved bank and UPI accounts) are read leniently
// throughout, through PaymentMethodModel's _asInt, _asStr, _asDouble and _asBool.

// Accounts per kind.
struct Counts {
    std::optional<qint64> BANK{};
    std::optional<qint64> UPI{};
    std::optional<qint64> CASH{};
    std::optional<qint64> CARD{};

    static rules::ReadResult<Counts> fromJson(const rules::Json &json);
    rules::Json toJson() const;
};

// One account. A default-made one (every field none) stands for an account a reply did
// not describe.
struct PaymentMethodResult {
    // Kind identifiers.
    static constexpr qint64 kCash = 1;
    static constexpr qint64 kUpi = 2;
    static constexpr qint64 kCard = 3;
    static constexpr qint64 kBank = 4;

    std::optional<qint64> id{};
    std::optional<qint64> payment_method_id{};  // as sent, else derived from type
    std::optional<QString> type{};              // upper case: CASH, UPI, CARD, BANK
    std::optional<qint64> group_id{};           // joins a bank account and its UPI id
    std::optional<QString> name{};
    std::optional<qint64> bussiness_id{};
    std::optional<QString> upi_id{};
    std::optional<QString> upi_url{};
    std::optional<QString> provider_name{};
    std::optional<QString> bank_name{};
    std::optional<QString> account_holder{};
    std::optional<QString> account_no{};
    std::optional<QString> ifsc{};
    std::optional<QString> branch{};
    std::optional<QString> account_type{};  // "2" current, "1" savings
    std::optional<QString> account_type_label{};
    std::optional<QString> cashier_name{};
    std::optional<QString> auto_drawer_open{};
    std::optional<QString> terminal_id{};
    std::optional<QString> merchant_id{};
    std::optional<QString> connection_type{};
    std::optional<bool> is_default{};
    std::optional<Decimal> current_balance{};
    std::optional<QString> remark{};
    std::optional<QString> created_by{};
    std::optional<QString> status{};
    std::optional<QString> createdAt{};
    std::optional<QString> updatedAt{};
    std::optional<QString> tab_label{};

    // The kind identifier of an upper-case type; none for any other type.
    static std::optional<qint64> kindOfType(const std::optional<QString> &type);

    // Never fails: a value of an unexpected kind becomes none.
    static rules::ReadResult<PaymentMethodResult> fromJson(const rules::Json &json);
    rules::Json toJson() const;
};

// The reply.
struct PaymentMethodModel {
    std::optional<bool> status{};
    std::optional<QString> message{};
    std::optional<qint64> total{};
    std::optional<Counts> counts{};     // none unless sent as an object
    QList<PaymentMethodResult> data{};  // object elements only

    static rules::ReadResult<PaymentMethodModel> fromJson(const rules::Json &json);
    rules::Json toJson() const;

    // The lenient readers; none for null.
    // The text form read as a whole number: 4 and "4" give 4; 4.0, "4.5" and true none.
    static std::optional<qint64> _asInt(const rules::Json &value);
    // The text form: 5 gives "5", 5.0 gives "5.0", a flag "true" or "false".
    static std::optional<QString> _asStr(const rules::Json &value);
    // The text form read as a real: 5 gives 5.0, "12.50" 12.5; "1,200.50" none.
    static std::optional<Decimal> _asDouble(const rules::Json &value);
    // A flag as it is; a number true unless zero; any other value true only when its text
    // form, lower-cased, is "true" or "1".
    static std::optional<bool> _asBool(const rules::Json &value);
};
