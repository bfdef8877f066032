/*
 * Describes the support topics reply as three nested tables: the reply holds an optional data
 * object, which holds the list of topics. The record macros at the end tie each table to its type,
 * and a topic's whole numbers go through its own lenient conversion.
 */
#include "SupportTopicListModel.h"

#include "rules/NumberRules.h"
#include "rules/RecordIo.h"

namespace {

using namespace rules;

using TopicInt = Lenient<&Topic::_toInt>;

constexpr auto kTopicSchema = schema(
    field<TopicInt>("id", &Topic::id), field<TopicInt>("module_id", &Topic::module_id),
    field<Text>("subject", &Topic::subject), field<TopicInt>("status", &Topic::status),
    field<IsoDate>("createdAt", &Topic::createdAt), field<IsoDate>("updatedAt", &Topic::updatedAt));

constexpr auto kDataSchema = schema(field<ListOf<Topic>>("topics", &SupportTopicListData::topics));

constexpr auto kModelSchema =
    schema(field<Flag>("success", &SupportTopicListModel::success),
           field<ObjectOf<SupportTopicListData>>("data", &SupportTopicListModel::data));

}  // namespace

// Unsigned numbers count as integers here too, so 9223372036854775808 reaches wholeOfNumber and
// gives none, being one past the signed range.
std::optional<qint64> Topic::_toInt(const Json &value) {
    if (value.is_number_integer()) {
        return wholeOfNumber(value);
    }
    if (value.is_string()) {
        return parseIntegerText(toQString(value));
    }
    return std::nullopt;
}

TANDIRO_RECORD_IO(Topic, kTopicSchema)
TANDIRO_RECORD_IO(SupportTopicListData, kDataSchema)
TANDIRO_RECORD_IO(SupportTopicListModel, kModelSchema)
