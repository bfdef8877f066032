#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "rules/Rules.h"

// One point-of-sale switch of the business.
struct PosSettingDatum {
    std::optional<qint64> permission_id{};
    std::optional<QString> key{};
    std::optional<QString> name{};
    std::optional<QString> description{};
    // The business's own setting as sent: 1 on, 2 off, null while unset.
    rules::Json status{};
    std::optional<qint64> default_status{};

    // On when the effective state (status, else default_status) is the number 1; a text
    // "1" is not a number and counts as off.
    bool isOn() const;

    static rules::ReadResult<PosSettingDatum> fromJson(const rules::Json &json);
    rules::Json toJson() const;
};

// The switches reply.
struct PosSettingModel {
    std::optional<bool> success{};
    QList<PosSettingDatum> data{};

    static rules::ReadResult<PosSettingModel> fromJson(const rules::Json &json);
    rules::Json toJson() const;
};
