#pragma once

#include <QString>

#include <optional>

#include "models/PartyListModel.h"

// The party's number as the bill editors show it: none for the walk-in customer, whose
// stored mobile "0" is no number to call.
inline QString partyContactText(const std::optional<PartyListDatum> &party) {
    if (!party || party->id == 0) {
        return {};
    }
    const QString contact = party->contact_number.value_or(QString()).trimmed();
    return contact == QLatin1String("0") ? QString() : contact;
}
