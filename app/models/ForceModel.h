#pragma once

#include <QString>

#include <optional>

#include "rules/Rules.h"

// A forced-update announcement.
struct AppForceUpdate {
    std::optional<qint64> id{};
    std::optional<QString> title{};
    std::optional<QString> sub_title{};
    std::optional<QString> platform{};
    std::optional<QString> file{};             // installer path below the server origin
    std::optional<QString> current_version{};  // dotted numbers, maybe "+" and a build
    std::optional<QString> min_version{};      // when absent, current_version stands for it
    std::optional<QString> release_note{};     // JSON text of a list of texts
    std::optional<QString> status{};
    std::optional<DateTime> createdAt{};
    std::optional<DateTime> updatedAt{};

    static rules::ReadResult<AppForceUpdate> fromJson(const rules::Json &json);
    rules::Json toJson() const;
};

// The forced-update reply, read strictly.
struct ForceModel {
    std::optional<bool> success{};
    std::optional<QString> message{};
    std::optional<AppForceUpdate> AppForceUpdate_{};  // key "AppForceUpdate"

    static rules::ReadResult<ForceModel> fromJson(const rules::Json &json);
    rules::Json toJson() const;
};
