#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "rules/Rules.h"

// The export preview: how many bills of which kinds, for how much, a chosen period holds
// before an export is requested. Read strictly.

// The period the server resolved.
struct Range {
    std::optional<QString> key{};
    std::optional<QString> label{};
    std::optional<DateTime> from_date{};  // written as the day
    std::optional<DateTime> to_date{};

    static rules::ReadResult<Range> fromJson(const rules::Json &json);
    rules::Json toJson() const;
};

struct DownloadExportData {
    std::optional<qint64> bill_count{};
    std::optional<Decimal> total_amount{};  // rupees; a whole number as a rule, paise kept
    std::optional<Range> range{};
    QList<qint64> bill_types{};

    static rules::ReadResult<DownloadExportData> fromJson(const rules::Json &json);
    rules::Json toJson() const;
};

// The reply.
struct DownLoadExportModel {
    std::optional<bool> status{};
    std::optional<QString> message{};
    std::optional<DownloadExportData> data{};

    static rules::ReadResult<DownLoadExportModel> fromJson(const rules::Json &json);
    rules::Json toJson() const;
};
