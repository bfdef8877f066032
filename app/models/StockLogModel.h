/*
 * Holds one page of settled audit differences inside a reply envelope. Single values are optional,
 * so an unset one can be told from 0 or an empty text, while the entries are a plain list that may
 * be empty.
 */
#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "models/rules/Json.h"
#include "models/rules/ReadResult.h"

// The log of settled stock audits. Quantities are decimals written as text and stay texts;
// dates stay the texts the server sent.

struct StockLogDatum {
    std::optional<qint64> id{};
    std::optional<qint64> shop_id{};
    std::optional<qint64> stockId{};  // stock_id
    std::optional<QString> stock_name{};
    std::optional<qint64> reason_id{};
    std::optional<QString> system_qty{};
    std::optional<QString> actual_qty{};
    // Taken as sent and not worked out here: a system_qty of "10" and an actual_qty of "8" go with
    // "-2".
    std::optional<QString> difference_qty{};  // counted minus held
    std::optional<QString> adjustment_reason{};
    std::optional<QString> note{};
    std::optional<qint64> settled_by{};
    std::optional<QString> createdAt{};
    std::optional<QString> updatedAt{};

    static rules::ReadResult<StockLogDatum> fromJson(const rules::Json &json);
    rules::Json toJson() const;
};

// The paging figures come from the reply and are not derived from data, so total may exceed the
// number of entries held.
struct StockLogData {
    QList<StockLogDatum> data{};
    std::optional<qint64> total{};
    std::optional<qint64> currentPage{};
    std::optional<qint64> perPage{};
    std::optional<qint64> totalPages{};

    static rules::ReadResult<StockLogData> fromJson(const rules::Json &json);
    rules::Json toJson() const;
};

struct StockLogModel {
    std::optional<bool> success{};
    std::optional<QString> message{};
    std::optional<StockLogData> data{};

    static rules::ReadResult<StockLogModel> fromJson(const rules::Json &json);
    rules::Json toJson() const;
};
