/*
 * Maps the switches reply to records through two key tables and decides whether a switch is on.
 */
#include "PosSettingModel.h"

#include "rules/RecordIo.h"

namespace {

using namespace rules;

constexpr auto kDatumSchema =
    schema(field<Whole>("permission_id", &PosSettingDatum::permission_id),
           field<Text>("key", &PosSettingDatum::key), field<Text>("name", &PosSettingDatum::name),
           field<Text>("description", &PosSettingDatum::description),
           field<Any>("status", &PosSettingDatum::status),
           field<Whole>("default_status", &PosSettingDatum::default_status));

constexpr auto kModelSchema =
    schema(field<Flag>("success", &PosSettingModel::success),
           field<ListOf<PosSettingDatum>>("data", &PosSettingModel::data));

}  // namespace

bool PosSettingDatum::isOn() const {
    // A status that is not null settles the matter, even against the default: status 2 with
    // default_status 1 is off.
    if (!status.is_null()) {
        // 1 and 1.0 are the same number.
        return status.is_number() && status == Json(1);
    }
    // An empty optional never equals 1, so a switch with neither value is off.
    return default_status == 1;
}

TANDIRO_RECORD_IO(PosSettingDatum, kDatumSchema)
TANDIRO_RECORD_IO(PosSettingModel, kModelSchema)
