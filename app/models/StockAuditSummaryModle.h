/*
 * Holds the audit summary as an envelope of outcome, text and one set of figures, in which every
 * member is optional, so that an unset figure stays apart from a count of 0.
 */
#pragma once

#include <QString>

#include <optional>

#include "models/rules/Json.h"
#include "models/rules/ReadResult.h"

// The summary figures of the stock audit.

struct StockAuditSummaryData {
    std::optional<qint64> total_items{};
    std::optional<qint64> surplus{};   // counted above held
    std::optional<qint64> shortage{};  // counted below held
    std::optional<qint64> equal{};

    static rules::ReadResult<StockAuditSummaryData> fromJson(const rules::Json &json);
    rules::Json toJson() const;
};

struct StockAuditSummaryModle {
    std::optional<bool> success{};
    std::optional<QString> message{};
    std::optional<StockAuditSummaryData> data{};

    static rules::ReadResult<StockAuditSummaryModle> fromJson(const rules::Json &json);
    rules::Json toJson() const;
};
