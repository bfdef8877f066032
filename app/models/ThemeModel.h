#pragma once

#include <QString>

#include <optional>

#include "rules/Rules.h"

// The branding of a "theme_change" push; the app acts only on app_color.
struct ThemeModelData {
    std::optional<qint64> id{};
    std::optional<QString> title{};
    rules::Json app_icon{};
    std::optional<QString> app_color{};  // "#" and 6 or 3 hex digits when usable
    std::optional<QString> banner_image{};
    std::optional<bool> banner_status{};
    rules::Json banner_gradient_color{};
    std::optional<QString> recommended_image{};
    std::optional<QString> recommended_icons{};
    std::optional<bool> recommended_status{};
    std::optional<bool> recommended_icons_status{};
    std::optional<QString> bussiness_list_image{};
    bool bussiness_list_status = false;  // never read: always false
    rules::Json sponsored_image{};
    std::optional<bool> sponsored_status{};
    std::optional<QString> kel_pay_image{};
    std::optional<bool> kel_pay_status{};
    std::optional<bool> status{};
    std::optional<DateTime> createdAt{};
    std::optional<DateTime> updatedAt{};

    static rules::ReadResult<ThemeModelData> fromJson(const rules::Json &json);
    rules::Json toJson() const;
};

// Read strictly: a value of another kind than its key's makes the whole message unreadable.
struct ThemeModel {
    std::optional<bool> success{};
    std::optional<QString> message{};
    std::optional<ThemeModelData> data{};

    // What the link holds before any push: only the two section switches, on.
    static ThemeModel initial();

    static rules::ReadResult<ThemeModel> fromJson(const rules::Json &json);
    rules::Json toJson() const;
};
