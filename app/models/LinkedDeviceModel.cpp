/*
 * Maps the linked-device reply between JSON and records. One table per struct pairs each JSON key
 * with the member it fills and the rule that reads it, and the macro lines at the end tie each
 * table to its struct's fromJson and toJson.
 */
#include "LinkedDeviceModel.h"

#include "rules/RecordIo.h"

namespace {

using namespace rules;
using D = LinkedDeviceDatum;

// The member selected has no entry here, so a row's tick is neither read nor written and a freshly
// read row starts unticked.
constexpr auto kDeviceSchema = schema(
    field<Whole>("id", &D::id), field<Whole>("user_id", &D::user_id), field<Text>("name", &D::name),
    field<Any>("system", &D::system), field<Any>("ip_address", &D::ip_address),
    field<LenientWhole>("app", &D::app), field<Any>("fcm", &D::fcm),
    field<Any>("voip_token", &D::voip_token), field<Text>("device_info", &D::device_info),
    field<Text>("appversion", &D::appversion), field<Text>("deviceos", &D::deviceos),
    field<Text>("address", &D::address), field<Text>("lat", &D::lat), field<Text>("lng", &D::lng),
    field<LenientWhole>("device_type", &D::device_type), field<IsoDate>("date_time", &D::date_time),
    field<Text>("status", &D::status), field<IsoDate>("createdAt", &D::createdAt),
    field<IsoDate>("updatedAt", &D::updatedAt));

constexpr auto kDeviceListSchema =
    schema(field<Flag>("status", &LinkedDeviceModel::status),
           field<Text>("message", &LinkedDeviceModel::message),
           field<ListOf<LinkedDeviceDatum>>("data", &LinkedDeviceModel::data));

}  // namespace

TANDIRO_RECORD_IO(LinkedDeviceDatum, kDeviceSchema)
TANDIRO_RECORD_IO(LinkedDeviceModel, kDeviceListSchema)
