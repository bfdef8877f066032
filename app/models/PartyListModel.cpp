/*
 * Turns the party list reply into records and back through two key tables, one for a party and one
 * for the reply around it, each used for both reading and writing. It also builds the counter
 * customer in code, with no JSON involved.
 */
#include "PartyListModel.h"

#include "models/rules/Schema.h"

using namespace rules;

namespace {

// birthday has a day rule of its own, while the two timestamps use IsoDate. state comes in as text
// whatever its kind, so a number 24 is held as "24".
constexpr auto kDatum = schema(
    field<Whole>("id", &PartyListDatum::id), field<Whole>("user_id", &PartyListDatum::user_id),
    field<Whole>("bussiness_id", &PartyListDatum::bussiness_id),
    field<Text>("party_name", &PartyListDatum::party_name),
    field<Text>("contact_number", &PartyListDatum::contact_number),
    field<Whole>("party_type", &PartyListDatum::party_type),
    field<Text>("gst_number", &PartyListDatum::gst_number),
    field<Text>("pan_number", &PartyListDatum::pan_number),
    field<Text>("address", &PartyListDatum::address),
    field<NullableTextForm>("state", &PartyListDatum::state),
    field<Text>("credit_limit", &PartyListDatum::credit_limit),
    field<Text>("opening_balance", &PartyListDatum::opening_balance),
    field<Text>("city", &PartyListDatum::city), field<Text>("pincode", &PartyListDatum::pincode),
    field<Text>("contact_person_name", &PartyListDatum::contact_person_name),
    field<DayDate>("birthday", &PartyListDatum::birthday),
    field<Whole>("status", &PartyListDatum::status),
    field<IsoDate>("createdAt", &PartyListDatum::createdAt),
    field<IsoDate>("updatedAt", &PartyListDatum::updatedAt));

constexpr auto kModel = schema(field<Flag>("success", &PartyListModel::success),
                               field<Text>("message", &PartyListModel::message),
                               field<Whole>("total", &PartyListModel::total),
                               field<ListOf<PartyListDatum>>("data", &PartyListModel::data));

}  // namespace

PartyListDatum PartyListDatum::walkInCustomer() {
    PartyListDatum party;
    // The id has to be set: isWalkInCustomer compares it with 0, and an empty optional is not
    // equal to 0, so a default party would not be recognised.
    party.id = 0;
    party.party_name = QStringLiteral("Walk In Customer");
    party.contact_number = QStringLiteral("0");
    party.party_type = 1;
    // The other fields stay none, state included, whereas a party read without a state holds the
    // text "null".
    return party;
}

ReadResult<PartyListDatum> PartyListDatum::fromJson(const Json &json) {
    return readRecord<PartyListDatum>(json, kDatum);
}
Json PartyListDatum::toJson() const {
    return writeRecord(*this, kDatum);
}

ReadResult<PartyListModel> PartyListModel::fromJson(const Json &json) {
    return readRecord<PartyListModel>(json, kModel);
}
Json PartyListModel::toJson() const {
    return writeRecord(*this, kModel);
}
