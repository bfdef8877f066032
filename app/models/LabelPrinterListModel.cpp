/*
 * Maps a page of label-printer profiles to structs through seven tables. They nest from the reply
 * through its data to the settings, and each setting holds a config with its sample texts and
 * printer values. The macro lines at the end give each struct its reader and writer from its own
 * table.
 */
#include "LabelPrinterListModel.h"

#include "rules/NumberRules.h"
#include "rules/RecordIo.h"

namespace {

using namespace rules;

constexpr auto kSampleSchema =
    schema(field<Text>("bulk", &Sample::bulk), field<Text>("code", &Sample::code),
           field<Text>("name", &Sample::name), field<Text>("extra", &Sample::extra),
           field<Text>("price", &Sample::price));

// dpm and darkness are stored as whole numbers through NumberAsWhole, and gap as a Decimal through
// NumberAsReal, unlike the plain Whole fields beside them. Changing a member's type means choosing
// a matching converter here.
constexpr auto kPrinterSchema = schema(
    field<Whole>("rx", &Printer::rx), field<Whole>("ry", &Printer::ry),
    field<NumberAsWhole>("dpm", &Printer::dpm), field<NumberAsReal>("gap", &Printer::gap),
    field<Text>("lang", &Printer::lang), field<Whole>("copies", &Printer::copies),
    field<Flag>("invert", &Printer::invert), field<NumberAsWhole>("darkness", &Printer::darkness));

// design is passed through as raw JSON, so its contents need no table. template is a C++ keyword,
// hence the member template_ under the key "template".
constexpr auto kConfigSchema = schema(field<Any>("design", &Config::design),
                                      field<ObjectOf<Sample>>("sample", &Config::sample),
                                      field<ObjectOf<Printer>>("printer", &Config::printer),
                                      field<Whole>("template", &Config::template_));

// Both timestamps are plain texts here, not dates, so code that compares or sorts them by time
// must parse them first.
constexpr auto kSettingSchema = schema(
    field<Whole>("id", &Setting::id), field<Whole>("bussiness_id", &Setting::bussiness_id),
    field<Text>("name", &Setting::name), field<Text>("size", &Setting::size),
    field<Flag>("is_default", &Setting::is_default),
    field<ObjectOf<Config>>("config", &Setting::config),
    field<Text>("createdAt", &Setting::createdAt), field<Text>("updatedAt", &Setting::updatedAt));

constexpr auto kPaginationSchema =
    schema(field<Whole>("page", &LabelPrinterListPagination::page),
           field<Whole>("limit", &LabelPrinterListPagination::limit),
           field<Whole>("total", &LabelPrinterListPagination::total),
           field<Whole>("total_pages", &LabelPrinterListPagination::total_pages));

// settings is a plain list and may be empty, while pagination may be absent and must be checked
// before use.
constexpr auto kDataSchema = schema(
    field<ListOf<Setting>>("settings", &LabelPrinterListData::settings),
    field<ObjectOf<LabelPrinterListPagination>>("pagination", &LabelPrinterListData::pagination));

constexpr auto kModelSchema =
    schema(field<Flag>("status", &LabelPrinterListModel::status),
           field<Text>("message", &LabelPrinterListModel::message),
           field<ObjectOf<LabelPrinterListData>>("data", &LabelPrinterListModel::data));

}  // namespace

TANDIRO_RECORD_IO(Sample, kSampleSchema)
TANDIRO_RECORD_IO(Printer, kPrinterSchema)
TANDIRO_RECORD_IO(Config, kConfigSchema)
TANDIRO_RECORD_IO(Setting, kSettingSchema)
TANDIRO_RECORD_IO(LabelPrinterListPagination, kPaginationSchema)
TANDIRO_RECORD_IO(LabelPrinterListData, kDataSchema)
TANDIRO_RECORD_IO(LabelPrinterListModel, kModelSchema)
