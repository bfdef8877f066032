/*
 * Maps the state list reply to records and back; the rows sit under "results" at the top level,
 * not under "data".
 */
#include "StateListModel.h"

#include "rules/RecordIo.h"

namespace {

using namespace rules;
using S = StateListResult;

// Written with the country id before the GST code.
constexpr auto kResultSchema =
    schema(field<Whole>("id", &S::id), field<Text>("state_name", &S::state_name),
           field<Whole>("country_id", &S::country_id), field<Text>("gst_code", &S::gst_code),
           field<Text>("country_name", &S::country_name));

// The GST code is Text in the row schema, which keeps a leading zero: "07" stays "07" and does not
// become 7.
constexpr auto kModelSchema = schema(field<Flag>("status", &StateListModel::status),
                                     field<Text>("message", &StateListModel::message),
                                     field<ListOf<S>>("results", &StateListModel::results));

}  // namespace

TANDIRO_RECORD_IO(StateListResult, kResultSchema)
TANDIRO_RECORD_IO(StateListModel, kModelSchema)
