/*
 * Maps the stock audit summary between JSON and its two record types with one table for each type,
 * used both for reading and for writing, so that a key or member is changed in one place.
 */
#include "StockAuditSummaryModle.h"

#include "models/rules/Schema.h"

using namespace rules;

namespace {

constexpr auto kData = schema(field<Whole>("total_items", &StockAuditSummaryData::total_items),
                              field<Whole>("surplus", &StockAuditSummaryData::surplus),
                              field<Whole>("shortage", &StockAuditSummaryData::shortage),
                              field<Whole>("equal", &StockAuditSummaryData::equal));

// The envelope's table reaches the figures through ObjectOf, so the object under "data" is read
// and written as a StockAuditSummaryData of its own.
constexpr auto kModel =
    schema(field<Flag>("success", &StockAuditSummaryModle::success),
           field<Text>("message", &StockAuditSummaryModle::message),
           field<ObjectOf<StockAuditSummaryData>>("data", &StockAuditSummaryModle::data));

}  // namespace

ReadResult<StockAuditSummaryData> StockAuditSummaryData::fromJson(const Json &json) {
    return readRecord<StockAuditSummaryData>(json, kData);
}
Json StockAuditSummaryData::toJson() const {
    return writeRecord(*this, kData);
}

ReadResult<StockAuditSummaryModle> StockAuditSummaryModle::fromJson(const Json &json) {
    return readRecord<StockAuditSummaryModle>(json, kModel);
}
Json StockAuditSummaryModle::toJson() const {
    return writeRecord(*this, kModel);
}
