#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "rules/Rules.h"

// Named label settings a business keeps on the server. Everything is typed and read
// strictly except the design, which is carried as received.

// Sample texts for the preview.
struct Sample {
    std::optional<QString> bulk{};  // one label per line
    std::optional<QString> code{};
    std::optional<QString> name{};
    std::optional<QString> extra{};
    std::optional<QString> price{};

    static rules::ReadResult<Sample> fromJson(const rules::Json &json);
    rules::Json toJson() const;
};

// Print settings of a profile.
struct Printer {
    std::optional<qint64> rx{};  // reference offset in dots
    std::optional<qint64> ry{};
    std::optional<qint64> dpm{};    // dots per millimetre: 8 at 203 dpi, 12 at 300 dpi
    std::optional<Decimal> gap{};   // millimetres between labels
    std::optional<QString> lang{};  // "tspl" or "escpos"
    std::optional<qint64> copies{};
    std::optional<bool> invert{};
    std::optional<qint64> darkness{};

    static rules::ReadResult<Printer> fromJson(const rules::Json &json);
    rules::Json toJson() const;
};

struct Config {
    rules::Json design{};  // the label design document, never checked here
    std::optional<Sample> sample{};
    std::optional<Printer> printer{};
    std::optional<qint64> template_{};  // built-in template index; written as "template"

    static rules::ReadResult<Config> fromJson(const rules::Json &json);
    rules::Json toJson() const;
};

// One label-printer profile.
struct Setting {
    std::optional<qint64> id{};
    std::optional<qint64> bussiness_id{};
    std::optional<QString> name{};
    std::optional<QString> size{};  // width "x" height in millimetres, "50x25"
    std::optional<bool> is_default{};
    std::optional<Config> config{};
    std::optional<QString> createdAt{};  // as the server wrote it
    std::optional<QString> updatedAt{};

    static rules::ReadResult<Setting> fromJson(const rules::Json &json);
    rules::Json toJson() const;
};

struct LabelPrinterListPagination {
    std::optional<qint64> page{};
    std::optional<qint64> limit{};
    std::optional<qint64> total{};
    std::optional<qint64> total_pages{};

    static rules::ReadResult<LabelPrinterListPagination> fromJson(const rules::Json &json);
    rules::Json toJson() const;
};

struct LabelPrinterListData {
    QList<Setting> settings{};
    std::optional<LabelPrinterListPagination> pagination{};

    static rules::ReadResult<LabelPrinterListData> fromJson(const rules::Json &json);
    rules::Json toJson() const;
};

// One page of profiles.
struct LabelPrinterListModel {
    std::optional<bool> status{};
    std::optional<QString> message{};
    std::optional<LabelPrinterListData> data{};

    static rules::ReadResult<LabelPrinterListModel> fromJson(const rules::Json &json);
    rules::Json toJson() const;
};
