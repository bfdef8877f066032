/*
 * Maps the module catalogue between JSON and records with two key tables, and turns an entry's
 * comma-separated sub-category text into a list of ids.
 */
#include "ModulewithSubmoduleModel.h"

#include "rules/RecordIo.h"

namespace {

using namespace rules;
using D = ModulewithsubListDatum;

// The record lists itself under sub_modules, so the same rules apply at each level, however deep
// the reply nests.
constexpr auto kDatumSchema =
    schema(field<Whole>("id", &D::id), field<Text>("name", &D::name), field<Text>("icon", &D::icon),
           field<Text>("slug", &D::slug), field<Whole>("status", &D::status),
           field<Whole>("business_required", &D::business_required),
           field<Whole>("sort_order", &D::sort_order),
           field<Text>("sub_category_ids", &D::sub_category_ids),
           field<ListOf<D>>("sub_modules", &D::sub_modules));

constexpr auto kModelSchema = schema(field<Flag>("status", &ModulewithSubmoduleModel::status),
                                     field<Text>("message", &ModulewithSubmoduleModel::message),
                                     field<ListOf<D>>("data", &ModulewithSubmoduleModel::data));

}  // namespace

QList<qint64> ModulewithsubListDatum::subCategoryIdList() const {
    QList<qint64> ids;
    if (!sub_category_ids) {
        return ids;
    }
    // The pieces are views into sub_category_ids, not copies, and stay valid because the member
    // does not change here. "12,x,12" gives 12 and 12.
    for (const QStringView piece : QStringView(*sub_category_ids).split(QLatin1Char(','))) {
        if (const auto parsed = parseWholeText(piece)) {
            ids.append(*parsed);
        }
    }
    return ids;
}

TANDIRO_RECORD_IO(ModulewithsubListDatum, kDatumSchema)
TANDIRO_RECORD_IO(ModulewithSubmoduleModel, kModelSchema)
