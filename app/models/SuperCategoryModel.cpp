/*
 * Moves super categories and the reply that lists them between JSON and structs. Each type has one
 * constant table of keys, rules and members, which serves both its reader and its writer, so a key
 * changed there changes in both directions at once.
 */
#include "SuperCategoryModel.h"

#include "models/rules/Schema.h"

using namespace rules;

namespace {

// isSelected has no entry, so the selection is lost when a category goes through toJson and back
// through fromJson.
constexpr auto kDatum = schema(field<Whole>("id", &SuperCategoryDatum::id),
                               field<Text>("name", &SuperCategoryDatum::name),
                               field<Any>("icon", &SuperCategoryDatum::icon),
                               field<Text>("status", &SuperCategoryDatum::status),
                               field<IsoDate>("createdAt", &SuperCategoryDatum::createdAt),
                               field<IsoDate>("updatedAt", &SuperCategoryDatum::updatedAt));

constexpr auto kModel =
    schema(field<Flag>("success", &SuperCategoryModel::success),
           field<Text>("message", &SuperCategoryModel::message),
           field<ListOf<SuperCategoryDatum>>("data", &SuperCategoryModel::data));

}  // namespace

ReadResult<SuperCategoryDatum> SuperCategoryDatum::fromJson(const Json &json) {
    return readRecord<SuperCategoryDatum>(json, kDatum);
}
Json SuperCategoryDatum::toJson() const {
    return writeRecord(*this, kDatum);
}

ReadResult<SuperCategoryModel> SuperCategoryModel::fromJson(const Json &json) {
    return readRecord<SuperCategoryModel>(json, kModel);
}
Json SuperCategoryModel::toJson() const {
    return writeRecord(*this, kModel);
}
