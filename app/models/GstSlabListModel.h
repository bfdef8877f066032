#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "rules/Rules.h"

// One GST tax slab. The percentages are decimal texts ("18.00"), kept as sent.
struct Result {
    std::optional<qint64> id{};
    std::optional<QString> label{};
    std::optional<QString> tax_type{};
    std::optional<QString> gst_percent{};
    std::optional<QString> cess_percent{};
    std::optional<QString> total_percent{};  // GST and cess together
    std::optional<qint64> sort_order{};
    std::optional<qint64> is_active{};  // 1 yes
    std::optional<DateTime> createdAt{};
    std::optional<DateTime> updatedAt{};

    // "Result(id: 2, label: L, gstPercent: 5.00, cessPercent: null)"
    QString toString() const;

    static rules::ReadResult<Result> fromJson(const rules::Json &json);
    rules::Json toJson() const;
};

// The tax slab reply, read strictly.
struct GstSlabListModel {
    std::optional<bool> status{};
    std::optional<QString> message{};
    QList<Result> results{};

    static rules::ReadResult<GstSlabListModel> fromJson(const rules::Json &json);
    rules::Json toJson() const;
};
