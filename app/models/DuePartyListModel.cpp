/*
 * Reads and writes the list of parties with dues. One table describes a party and another the
 * reply around it, and the fromJson and toJson pairs below only pass the matching table to the
 * shared reader or writer. A new key therefore needs just a member and a table entry.
 */
#include "DuePartyListModel.h"

#include "models/rules/Schema.h"

using namespace rules;

namespace {

// total_due stays text, so code that adds up dues has to convert it first. city, state and
// bussiness_id accept a value of any kind.
constexpr auto kDuePartyListDatum = schema(
    field<Whole>("id", &DuePartyListDatum::id),
    field<Text>("party_name", &DuePartyListDatum::party_name),
    field<Text>("contact_number", &DuePartyListDatum::contact_number),
    field<Whole>("party_type", &DuePartyListDatum::party_type),
    field<Any>("city", &DuePartyListDatum::city), field<Any>("state", &DuePartyListDatum::state),
    field<Any>("bussiness_id", &DuePartyListDatum::bussiness_id),
    field<Text>("total_due", &DuePartyListDatum::total_due),
    field<Whole>("pending_bills_count", &DuePartyListDatum::pending_bills_count));

constexpr auto kDuePartyListModel =
    schema(field<Flag>("success", &DuePartyListModel::success),
           field<Text>("message", &DuePartyListModel::message),
           field<Whole>("total", &DuePartyListModel::total),
           field<ListOf<DuePartyListDatum>>("data", &DuePartyListModel::data));

}  // namespace

ReadResult<DuePartyListDatum> DuePartyListDatum::fromJson(const Json &json) {
    return readRecord<DuePartyListDatum>(json, kDuePartyListDatum);
}
Json DuePartyListDatum::toJson() const {
    return writeRecord(*this, kDuePartyListDatum);
}

ReadResult<DuePartyListModel> DuePartyListModel::fromJson(const Json &json) {
    return readRecord<DuePartyListModel>(json, kDuePartyListModel);
}
Json DuePartyListModel::toJson() const {
    return writeRecord(*this, kDuePartyListModel);
}
