/*
 * Reads and writes one page of stock adjustment reasons, with one schema per record used in both
 * directions. The word "data" occurs at two levels: the reply's optional block, and inside it the
 * list of reasons, so rows are reached through data->data once the block is known to be there.
 */
#include "StockAuditReasonModel.h"

#include "models/rules/Schema.h"

using namespace rules;

namespace {

// The timestamps are kept as plain text, unlike those of a settlement bill, so they are written
// back unparsed and need parsing before any date comparison.
constexpr auto kDatum =
    schema(field<Whole>("id", &StockAuditReasonDatum::id),
           field<Text>("adjustment_reason", &StockAuditReasonDatum::adjustment_reason),
           field<Text>("createdAt", &StockAuditReasonDatum::createdAt),
           field<Text>("updatedAt", &StockAuditReasonDatum::updatedAt));

// The paging keys differ from the settlement list, which uses "page" and "limit".
constexpr auto kData =
    schema(field<ListOf<StockAuditReasonDatum>>("data", &StockAuditReasonData::data),
           field<Whole>("total", &StockAuditReasonData::total),
           field<Whole>("currentPage", &StockAuditReasonData::currentPage),
           field<Whole>("perPage", &StockAuditReasonData::perPage),
           field<Whole>("totalPages", &StockAuditReasonData::totalPages));

constexpr auto kModel =
    schema(field<Flag>("success", &StockAuditReasonModel::success),
           field<Text>("message", &StockAuditReasonModel::message),
           field<ObjectOf<StockAuditReasonData>>("data", &StockAuditReasonModel::data));

}  // namespace

ReadResult<StockAuditReasonDatum> StockAuditReasonDatum::fromJson(const Json &json) {
    return readRecord<StockAuditReasonDatum>(json, kDatum);
}
Json StockAuditReasonDatum::toJson() const {
    return writeRecord(*this, kDatum);
}

ReadResult<StockAuditReasonData> StockAuditReasonData::fromJson(const Json &json) {
    return readRecord<StockAuditReasonData>(json, kData);
}
Json StockAuditReasonData::toJson() const {
    return writeRecord(*this, kData);
}

ReadResult<StockAuditReasonModel> StockAuditReasonModel::fromJson(const Json &json) {
    return readRecord<StockAuditReasonModel>(json, kModel);
}
Json StockAuditReasonModel::toJson() const {
    return writeRecord(*this, kModel);
}
