#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "models/rules/Json.h"
#include "models/rules/ReadResult.h"

// The stock-adjustment reasons a business may settle an audit difference with. Dates stay
// the texts the server sent.

struct StockAuditReasonDatum {
    std::optional<qint64> id{};  // sent as the reason of a settlement
    std::optional<QString> adjustment_reason{};
    std::optional<QString> createdAt{};
    std::optional<QString> updatedAt{};

    static rules::ReadResult<StockAuditReasonDatum> fromJson(const rules::Json &json);
    rules::Json toJson() const;
};

struct StockAuditReasonData {
    QList<StockAuditReasonDatum> data{};
    std::optional<qint64> total{};
    std::optional<qint64> currentPage{};
    std::optional<qint64> perPage{};
    std::optional<qint64> totalPages{};

    static rules::ReadResult<StockAuditReasonData> fromJson(const rules::Json &json);
    rules::Json toJson() const;
};

struct StockAuditReasonModel {
    std::optional<bool> success{};
    std::optional<QString> message{};
    std::optional<StockAuditReasonData> data{};

    static rules::ReadResult<StockAuditReasonModel> fromJson(const rules::Json &json);
    rules::Json toJson() const;
};
