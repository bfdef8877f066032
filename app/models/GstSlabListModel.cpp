/*
 * Maps the tax slab reply and its list of slabs to structs through two tables, used by the macro
 * lines at the end for reading and writing. Apart from that, toString gives a short one-line text
 * of a slab.
 */
#include "GstSlabListModel.h"

#include "rules/RecordIo.h"

namespace {

using namespace rules;

constexpr auto kResultSchema = schema(
    field<Whole>("id", &Result::id), field<Text>("label", &Result::label),
    field<Text>("tax_type", &Result::tax_type), field<Text>("gst_percent", &Result::gst_percent),
    field<Text>("cess_percent", &Result::cess_percent),
    field<Text>("total_percent", &Result::total_percent),
    field<Whole>("sort_order", &Result::sort_order), field<Whole>("is_active", &Result::is_active),
    field<IsoDate>("createdAt", &Result::createdAt),
    field<IsoDate>("updatedAt", &Result::updatedAt));

constexpr auto kModelSchema = schema(field<Flag>("status", &GstSlabListModel::status),
                                     field<Text>("message", &GstSlabListModel::message),
                                     field<ListOf<Result>>("results", &GstSlabListModel::results));

// An absent text prints as null and an empty one as nothing, so the two stay distinct.
QString orNull(const std::optional<QString> &text) {
    return text.value_or(QStringLiteral("null"));
}

}  // namespace

QString Result::toString() const {
    // id is a number and needs its own null case. The two percentages are inserted as the texts
    // they are, so "18.00" keeps its zeros.
    return QStringLiteral("Result(id: ") + (id ? QString::number(*id) : QStringLiteral("null")) +
           QStringLiteral(", label: ") + orNull(label) + QStringLiteral(", gstPercent: ") +
           orNull(gst_percent) + QStringLiteral(", cessPercent: ") + orNull(cess_percent) +
           QLatin1Char(')');
}

TANDIRO_RECORD_IO(Result, kResultSchema)
TANDIRO_RECORD_IO(GstSlabListModel, kModelSchema)
