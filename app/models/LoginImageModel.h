#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "rules/Rules.h"

// One slide of the sign-in screen as the server lists it.
struct LoginimgDatum {
    std::optional<qint64> id{};
    std::optional<QString> image{};  // picture path below the server origin
    std::optional<QString> title{};
    std::optional<QString> sub_title{};
    std::optional<QString> status{};
    std::optional<DateTime> createdAt{};
    std::optional<DateTime> updatedAt{};

    static rules::ReadResult<LoginimgDatum> fromJson(const rules::Json &json);
    rules::Json toJson() const;
};

// The sign-in slides reply, read strictly.
struct LoginImageModel {
    std::optional<bool> success{};
    std::optional<QString> message{};
    QList<LoginimgDatum> data{};  // empty when absent or null

    static rules::ReadResult<LoginImageModel> fromJson(const rules::Json &json);
    rules::Json toJson() const;
};
