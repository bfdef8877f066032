#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "rules/Rules.h"

// One page of the server's report export jobs, read strictly.

// One export job.
struct Export {
    std::optional<qint64> id{};
    std::optional<QString> report_name{};
    std::optional<QString> file_type{};  // "pdf" in any letter case, else an Excel workbook
    // "completed", "failed", or any other text while the job waits or runs
    std::optional<QString> status{};
    std::optional<bool> can_download{};
    std::optional<QString> range_key{};
    std::optional<DateTime> from_date{};  // written as the day
    std::optional<DateTime> to_date{};
    QList<qint64> bill_types{};  // 1 sale, 2 sale return, 3 purchase, 4 purchase return
    std::optional<qint64> bill_count{};
    std::optional<Decimal> total_amount{};  // rupees; a whole number as a rule, paise kept
    std::optional<QString> file_name{};
    std::optional<qint64> file_size{};
    rules::Json error_message{};  // as sent
    std::optional<qint64> created_by{};
    std::optional<QString> created_at{};  // as sent
    std::optional<QString> completed_at{};

    bool isPdf() const;
    // Completed and downloadable; a completed job that cannot be downloaded yet still runs.
    bool isReady() const;

    static rules::ReadResult<Export> fromJson(const rules::Json &json);
    rules::Json toJson() const;
};

struct ExportHistoryPagination {
    std::optional<qint64> page{};  // from 1
    std::optional<qint64> limit{};
    std::optional<qint64> total{};
    std::optional<qint64> total_pages{};

    static rules::ReadResult<ExportHistoryPagination> fromJson(const rules::Json &json);
    rules::Json toJson() const;
};

struct ExportHistoryData {
    QList<Export> exports{};
    std::optional<ExportHistoryPagination> pagination{};

    static rules::ReadResult<ExportHistoryData> fromJson(const rules::Json &json);
    rules::Json toJson() const;
};

// The reply.
struct ExportHistoryModel {
    std::optional<bool> status{};
    std::optional<QString> message{};
    std::optional<ExportHistoryData> data{};

    static rules::ReadResult<ExportHistoryModel> fromJson(const rules::Json &json);
    rules::Json toJson() const;
};
