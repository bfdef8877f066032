/*
 * Maps the log of settled audits between JSON and three nested record types: the envelope holds a
 * page, and the page holds the entries. Each type has one table that serves both fromJson and
 * toJson, so the two directions cannot drift apart in their keys.
 */
#include "StockLogModel.h"

#include "models/rules/Schema.h"

using namespace rules;

namespace {

// The three quantities are read as Text, not as numbers, so a "2.50" keeps its last zero when
// written back. Only stock_id differs in spelling from its member, stockId.
constexpr auto kDatum =
    schema(field<Whole>("id", &StockLogDatum::id), field<Whole>("shop_id", &StockLogDatum::shop_id),
           field<Whole>("stock_id", &StockLogDatum::stockId),
           field<Text>("stock_name", &StockLogDatum::stock_name),
           field<Whole>("reason_id", &StockLogDatum::reason_id),
           field<Text>("system_qty", &StockLogDatum::system_qty),
           field<Text>("actual_qty", &StockLogDatum::actual_qty),
           field<Text>("difference_qty", &StockLogDatum::difference_qty),
           field<Text>("adjustment_reason", &StockLogDatum::adjustment_reason),
           field<Text>("note", &StockLogDatum::note),
           field<Whole>("settled_by", &StockLogDatum::settled_by),
           field<Text>("createdAt", &StockLogDatum::createdAt),
           field<Text>("updatedAt", &StockLogDatum::updatedAt));

// The paging keys are in camel case here, unlike the stock list's "total_pages", so the two tables
// are not interchangeable.
constexpr auto kData = schema(field<ListOf<StockLogDatum>>("data", &StockLogData::data),
                              field<Whole>("total", &StockLogData::total),
                              field<Whole>("currentPage", &StockLogData::currentPage),
                              field<Whole>("perPage", &StockLogData::perPage),
                              field<Whole>("totalPages", &StockLogData::totalPages));

constexpr auto kModel = schema(field<Flag>("success", &StockLogModel::success),
                               field<Text>("message", &StockLogModel::message),
                               field<ObjectOf<StockLogData>>("data", &StockLogModel::data));

}  // namespace

ReadResult<StockLogDatum> StockLogDatum::fromJson(const Json &json) {
    return readRecord<StockLogDatum>(json, kDatum);
}
Json StockLogDatum::toJson() const {
    return writeRecord(*this, kDatum);
}

ReadResult<StockLogData> StockLogData::fromJson(const Json &json) {
    return readRecord<StockLogData>(json, kData);
}
Json StockLogData::toJson() const {
    return writeRecord(*this, kData);
}

// Reading the envelope reads the page and its entries too, through ObjectOf and then ListOf.
ReadResult<StockLogModel> StockLogModel::fromJson(const Json &json) {
    return readRecord<StockLogModel>(json, kModel);
}
Json StockLogModel::toJson() const {
    return writeRecord(*this, kModel);
}
