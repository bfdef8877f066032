#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "models/rules/Json.h"
#include "models/rules/ReadResult.h"

// The parties that owe the business money. The party list screen also builds rows directly
// (every field optional, designated initialisers) to open any party's dues page.

struct DuePartyListDatum {
    std::optional<qint64> id{};  // 0 for the walk-in customer
    std::optional<QString> party_name{};
    std::optional<QString> contact_number{};
    std::optional<qint64> party_type{};
    rules::Json city{};
    rules::Json state{};
    rules::Json bussiness_id{};
    std::optional<QString> total_due{};  // an amount written as text
    std::optional<qint64> pending_bills_count{};

    static rules::ReadResult<DuePartyListDatum> fromJson(const rules::Json &json);
    rules::Json toJson() const;
};

// The success flag of this reply travels under `success`.
struct DuePartyListModel {
    std::optional<bool> success{};
    std::optional<QString> message{};
    std::optional<qint64> total{};
    QList<DuePartyListDatum> data{};

    static rules::ReadResult<DuePartyListModel> fromJson(const rules::Json &json);
    rules::Json toJson() const;
};
