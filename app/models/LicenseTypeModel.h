#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "rules/Rules.h"

// One kind of legal registration a business can print on its bills.
struct LicenseTypeDatum {
    std::optional<qint64> id{};
    std::optional<QString> name{};
    std::optional<QString> code{};
    std::optional<QString> description{};
    // What a registration number of this kind must match; absent or empty: any number.
    std::optional<QString> regex_pattern{};
    std::optional<QString> placeholder{};
    std::optional<QString> error_message{};

    static rules::ReadResult<LicenseTypeDatum> fromJson(const rules::Json &json);
    rules::Json toJson() const;
};

// The legal registration types reply, read strictly.
struct LicenseTypeModel {
    std::optional<bool> success{};
    QList<LicenseTypeDatum> data{};

    static rules::ReadResult<LicenseTypeModel> fromJson(const rules::Json &json);
    rules::Json toJson() const;
};
