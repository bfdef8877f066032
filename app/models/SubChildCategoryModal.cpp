/*
 * Carries the sub-category reply and its rows between JSON and structs. Two constant tables pair
 * each key with a member and the rule that converts it, and fromJson and toJson of a type hand the
 * same table to the shared reader and writer. The reply's table takes in the row type through its
 * list rule.
 */
#include "SubChildCategoryModal.h"

#include "models/rules/Schema.h"

using namespace rules;

namespace {

using Datum = SubChild_CategoryModalDatum;

// A member added to the struct needs an entry here as well; without one, neither reading nor
// writing learns of it.
constexpr auto kDatum = schema(
    field<Whole>("id", &Datum::id), field<Whole>("super_category_id", &Datum::super_category_id),
    field<Text>("name", &Datum::name), field<Text>("slug", &Datum::slug),
    field<Text>("description", &Datum::description), field<Any>("icon", &Datum::icon),
    field<Text>("status", &Datum::status), field<IsoDate>("createdAt", &Datum::createdAt),
    field<IsoDate>("updatedAt", &Datum::updatedAt),
    field<Whole>("sub_category_id", &Datum::sub_category_id),
    field<Whole>("business_count", &Datum::business_count));

// data is a plain list, so once read it has no separate state for "no list".
constexpr auto kModel = schema(field<Flag>("success", &SubChildCategoryModal::success),
                               field<Text>("message", &SubChildCategoryModal::message),
                               field<ListOf<Datum>>("data", &SubChildCategoryModal::data));

}  // namespace

ReadResult<SubChild_CategoryModalDatum> SubChild_CategoryModalDatum::fromJson(const Json &json) {
    return readRecord<SubChild_CategoryModalDatum>(json, kDatum);
}
Json SubChild_CategoryModalDatum::toJson() const {
    return writeRecord(*this, kDatum);
}

ReadResult<SubChildCategoryModal> SubChildCategoryModal::fromJson(const Json &json) {
    return readRecord<SubChildCategoryModal>(json, kModel);
}
Json SubChildCategoryModal::toJson() const {
    return writeRecord(*this, kModel);
}
