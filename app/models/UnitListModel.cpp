#include "UnitListModel.h"

#include "rules/RecordIo.h"

namespace {

using namespace rules;

// Yes for the number 1 (1 or 1.0) as the server sends it, and for true as this record
// writes it; anything else, absent included, no. Never fails.
bool flagOf(const Json &value) {
    return (value.is_number() && value == Json(1)) || (value.is_boolean() && value.get<bool>());
}
using UnitFlag = Lenient<&flagOf>;

using U = UniListDatum;
constexpr auto kDatumSchema = schema(
    field<Whole>("id", &U::id), field<Whole>("mapping_id", &U::mapping_id),
    field<Text>("unit_name", &U::unit_name), field<Text>("unit_code", &U::unit_code),
    field<Text>("category", &U::category), field<UnitFlag>("is_for_service", &U::is_for_service),
    field<UnitFlag>("is_for_product", &U::is_for_product),
    field<UnitFlag>("is_decimal", &U::is_decimal), field<UnitFlag>("is_system", &U::is_system),
    field<UnitFlag>("is_active", &U::is_active), field<IsoDate>("createdAt", &U::createdAt),
    field<IsoDate>("updatedAt", &U::updatedAt));

constexpr auto kModelSchema = schema(field<Flag>("success", &UnitListModel::success),
                                     field<ListOf<U>>("data", &UnitListModel::data));

}  // namespace

TANDIRO_RECORD_IO(UniListDatum, kDatumSchema)
TANDIRO_RECORD_IO(UnitListModel, kModelSchema)
