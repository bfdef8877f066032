/*
 * Ties the JSON keys of the export history reply to struct members through four tables, nested
 * from the reply through its data to the export rows and the pagination. The TANDIRO_RECORD_IO
 * lines at the end pair each struct with its table to supply the fromJson and toJson that the
 * header declares. isPdf and isReady work on an Export that is already filled and answer no when a
 * field they need is absent.
 */
#include "ExportHistoryModel.h"

#include "rules/RecordIo.h"
#include "rules/ShapeRules.h"

namespace {

using namespace rules;

constexpr auto kExportSchema = schema(
    field<Whole>("id", &Export::id), field<Text>("report_name", &Export::report_name),
    field<Text>("file_type", &Export::file_type), field<Text>("status", &Export::status),
    field<Flag>("can_download", &Export::can_download),
    field<Text>("range_key", &Export::range_key), field<DayDate>("from_date", &Export::from_date),
    field<DayDate>("to_date", &Export::to_date),
    field<WholeList>("bill_types", &Export::bill_types),
    field<Whole>("bill_count", &Export::bill_count),
    field<StrictDecimal>("total_amount", &Export::total_amount),
    field<Text>("file_name", &Export::file_name), field<Whole>("file_size", &Export::file_size),
    field<Any>("error_message", &Export::error_message),
    field<Whole>("created_by", &Export::created_by), field<Text>("created_at", &Export::created_at),
    field<Text>("completed_at", &Export::completed_at));

constexpr auto kPaginationSchema =
    schema(field<Whole>("page", &ExportHistoryPagination::page),
           field<Whole>("limit", &ExportHistoryPagination::limit),
           field<Whole>("total", &ExportHistoryPagination::total),
           field<Whole>("total_pages", &ExportHistoryPagination::total_pages));

// exports is a plain list, so the struct cannot tell a missing list from an empty one, while
// pagination can be absent.
constexpr auto kDataSchema =
    schema(field<ListOf<Export>>("exports", &ExportHistoryData::exports),
           field<ObjectOf<ExportHistoryPagination>>("pagination", &ExportHistoryData::pagination));

constexpr auto kModelSchema =
    schema(field<Flag>("status", &ExportHistoryModel::status),
           field<Text>("message", &ExportHistoryModel::message),
           field<ObjectOf<ExportHistoryData>>("data", &ExportHistoryModel::data));

}  // namespace

bool Export::isPdf() const {
    // "PDF" and "pdf" both match; without a file_type the job counts as not a PDF.
    return file_type && file_type->compare(QLatin1String("pdf"), Qt::CaseInsensitive) == 0;
}

bool Export::isReady() const {
    // Comparing the optional with true is false for an absent flag as well as for false.
    return status && status->toLower() == QLatin1String("completed") && can_download == true;
}

TANDIRO_RECORD_IO(Export, kExportSchema)
TANDIRO_RECORD_IO(ExportHistoryPagination, kPaginationSchema)
TANDIRO_RECORD_IO(ExportHistoryData, kDataSchema)
TANDIRO_RECORD_IO(ExportHistoryModel, kModelSchema)
