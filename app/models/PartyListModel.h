#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "models/rules/DateTime.h"
#include "models/rules/Json.h"
#include "models/rules/ReadResult.h"

// The business's customers and suppliers.

// One party. Also built directly (designated initialisers; fields not given are none), for
// example from a saved bill's party data.
struct PartyListDatum {
    std::optional<qint64> id{};  // 0 is the walk-in customer
    std::optional<qint64> user_id{};
    std::optional<qint64> bussiness_id{};
    std::optional<QString> party_name{};
    std::optional<QString> contact_number{};
    std::optional<qint64> party_type{};  // 1 for the walk-in customer
    std::optional<QString> gst_number{};
    std::optional<QString> pan_number{};
    std::optional<QString> address{};
    // Any value's text form; the text "null" when the reply had none.
    std::optional<QString> state{};
    std::optional<QString> city{};
    std::optional<QString> credit_limit{};     // rupees, as text
    std::optional<QString> opening_balance{};  // rupees, as text
    std::optional<QString> pincode{};
    std::optional<QString> contact_person_name{};
    std::optional<DateTime> birthday{};
    std::optional<qint64> status{};
    std::optional<DateTime> createdAt{};
    std::optional<DateTime> updatedAt{};

    // The unnamed counter customer: id 0, "Walk In Customer", contact number "0", type 1.
    static PartyListDatum walkInCustomer();
    bool isWalkInCustomer() const { return id == 0; }

    static rules::ReadResult<PartyListDatum> fromJson(const rules::Json &json);
    rules::Json toJson() const;
};

struct PartyListModel {
    std::optional<bool> success{};
    std::optional<QString> message{};
    std::optional<qint64> total{};  // parties on the server
    QList<PartyListDatum> data{};

    static rules::ReadResult<PartyListModel> fromJson(const rules::Json &json);
    rules::Json toJson() const;
};
