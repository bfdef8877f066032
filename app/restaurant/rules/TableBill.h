#pragma once

#include <QString>
#include <QVariantMap>

#include <optional>

// What a table bill carries of its customer, read from the customer sheet's answer.
namespace restro {

struct TableBillCustomer {
    QString name;
    QString mobile;
    QString partyId;  // empty for a customer who is not a party yet
    QString openingBalance;
    QString creditLimit;
    QString gst;
    QString address;
    QString pincode;
    QString stateId;
};

// Whether the settlement goes on after the customer sheet: on its confirm (a map) or its
// "Skip"; a sheet closed by its X or a click outside cancels.
bool tableBillGoesOn(const std::optional<QVariantMap> &answer, bool skipped);

// None when the sheet was dismissed or neither a name nor a mobile was given; every text
// trimmed, a party id of "0" taken as none.
std::optional<TableBillCustomer> tableBillCustomer(const std::optional<QVariantMap> &answer);

}  // namespace restro
