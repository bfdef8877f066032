/*
 * Reads and writes the export preview through nested tables: the reply holds the totals, and the
 * totals hold the period they cover.
 */
#include "DownLoadExportModel.h"

#include "rules/RecordIo.h"
#include "rules/ShapeRules.h"

namespace {

using namespace rules;

constexpr auto kRangeSchema = schema(
    field<Text>("key", &Range::key), field<Text>("label", &Range::label),
    field<DayDate>("from_date", &Range::from_date), field<DayDate>("to_date", &Range::to_date));

// The amount goes through a decimal rule rather than Whole, so 1250.50 keeps its paise, while the
// count and the bill types must be whole numbers.
constexpr auto kDataSchema =
    schema(field<Whole>("bill_count", &DownloadExportData::bill_count),
           field<StrictDecimal>("total_amount", &DownloadExportData::total_amount),
           field<ObjectOf<Range>>("range", &DownloadExportData::range),
           field<WholeList>("bill_types", &DownloadExportData::bill_types));

constexpr auto kModelSchema =
    schema(field<Flag>("status", &DownLoadExportModel::status),
           field<Text>("message", &DownLoadExportModel::message),
           field<ObjectOf<DownloadExportData>>("data", &DownLoadExportModel::data));

}  // namespace

TANDIRO_RECORD_IO(Range, kRangeSchema)
TANDIRO_RECORD_IO(DownloadExportData, kDataSchema)
TANDIRO_RECORD_IO(DownLoadExportModel, kModelSchema)
