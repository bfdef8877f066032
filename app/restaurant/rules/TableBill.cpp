/*
 * Turns the customer sheet's answer into the customer of a table bill, and tells whether
 * settlement goes on. The two are separate: a skipped sheet goes on with no customer.
 */
#include "restaurant/rules/TableBill.h"

namespace restro {

bool tableBillGoesOn(const std::optional<QVariantMap> &answer, bool skipped) {
    return answer.has_value() || skipped;
}

std::optional<TableBillCustomer> tableBillCustomer(const std::optional<QVariantMap> &answer) {
    if (!answer) {
        return std::nullopt;
    }
    // A key absent from the map reads as an empty text.
    const auto text = [&answer](const char *key) {
        return answer->value(QString::fromLatin1(key)).toString().trimmed();
    };
    TableBillCustomer customer;
    customer.name = text("name");
    customer.mobile = text("mobile");
    // Either one is enough: a mobile alone makes a customer with an empty name.
    if (customer.name.isEmpty() && customer.mobile.isEmpty()) {
        return std::nullopt;
    }
    customer.partyId = text("id");
    if (customer.partyId == QLatin1String("0")) {
        customer.partyId.clear();
    }
    customer.openingBalance = text("openingBalance");
    customer.creditLimit = text("creditLimit");
    customer.gst = text("gst");
    customer.address = text("address");
    customer.pincode = text("pincode");
    customer.stateId = text("stateId");
    return customer;
}

}  // namespace restro
