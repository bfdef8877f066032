#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "rules/Rules.h"

// One Indian state with its GST state code.
struct StateListResult {
    std::optional<qint64> id{};
    std::optional<QString> state_name{};
    std::optional<QString> gst_code{};  // the first two characters of GST numbers registered there
    std::optional<qint64> country_id{};
    std::optional<QString> country_name{};

    static rules::ReadResult<StateListResult> fromJson(const rules::Json &json);
    rules::Json toJson() const;
};

// The state list reply, read strictly.
struct StateListModel {
    std::optional<bool> status{};
    std::optional<QString> message{};
    QList<StateListResult> results{};

    static rules::ReadResult<StateListModel> fromJson(const rules::Json &json);
    rules::Json toJson() const;
};
