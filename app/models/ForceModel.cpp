/*
 * Maps the forced-update reply and the announcement inside it to their structs, one table each,
 * which the macro lines at the end turn into the readers and writers.
 */
#include "ForceModel.h"

#include "rules/RecordIo.h"

namespace {

using namespace rules;
using A = AppForceUpdate;

// Written with the file right after the title.
constexpr auto kUpdateSchema = schema(
    field<Whole>("id", &A::id), field<Text>("title", &A::title), field<Text>("file", &A::file),
    field<Text>("sub_title", &A::sub_title), field<Text>("platform", &A::platform),
    field<Text>("current_version", &A::current_version),
    field<Text>("min_version", &A::min_version), field<Text>("release_note", &A::release_note),
    field<Text>("status", &A::status), field<IsoDate>("createdAt", &A::createdAt),
    field<IsoDate>("updatedAt", &A::updatedAt));

// The member has a trailing underscore because AppForceUpdate already names its type; the JSON key
// has none.
constexpr auto kModelSchema = schema(
    field<Flag>("success", &ForceModel::success), field<Text>("message", &ForceModel::message),
    field<ObjectOf<A>>("AppForceUpdate", &ForceModel::AppForceUpdate_));

}  // namespace

TANDIRO_RECORD_IO(AppForceUpdate, kUpdateSchema)
TANDIRO_RECORD_IO(ForceModel, kModelSchema)
