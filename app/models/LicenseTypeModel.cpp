/*
 * Maps the list of legal registration types to structs through two tables, which the macro lines
 * at the end use to read and write them.
 */
#include "LicenseTypeModel.h"

#include "rules/RecordIo.h"

namespace {

using namespace rules;
using T = LicenseTypeDatum;

// regex_pattern is carried as plain text; it is neither compiled nor checked here.
constexpr auto kDatumSchema = schema(
    field<Whole>("id", &T::id), field<Text>("name", &T::name), field<Text>("code", &T::code),
    field<Text>("description", &T::description), field<Text>("regex_pattern", &T::regex_pattern),
    field<Text>("placeholder", &T::placeholder), field<Text>("error_message", &T::error_message));

constexpr auto kModelSchema = schema(field<Flag>("success", &LicenseTypeModel::success),
                                     field<ListOf<T>>("data", &LicenseTypeModel::data));

}  // namespace

TANDIRO_RECORD_IO(LicenseTypeDatum, kDatumSchema)
TANDIRO_RECORD_IO(LicenseTypeModel, kModelSchema)
