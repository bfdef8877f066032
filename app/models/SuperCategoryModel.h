#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "models/rules/DateTime.h"
#include "models/rules/Json.h"
#include "models/rules/ReadResult.h"

// The broad level of business categories.

struct SuperCategoryDatum {
    std::optional<qint64> id{};
    std::optional<QString> name{};  // shown on the category chip
    rules::Json icon{};
    std::optional<QString> status{};
    std::optional<DateTime> createdAt{};
    std::optional<DateTime> updatedAt{};

    bool isSelected = false;  // flipped by the business-category editor; never written

    static rules::ReadResult<SuperCategoryDatum> fromJson(const rules::Json &json);
    rules::Json toJson() const;
};

struct SuperCategoryModel {
    std::optional<bool> success{};
    std::optional<QString> message{};
    QList<SuperCategoryDatum> data{};

    static rules::ReadResult<SuperCategoryModel> fromJson(const rules::Json &json);
    rules::Json toJson() const;
};
