#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "models/rules/DateTime.h"
#include "models/rules/Json.h"
#include "models/rules/ReadResult.h"

// The sub-categories below chosen super categories.

struct SubChild_CategoryModalDatum {
    std::optional<qint64> id{};  // what a business's category mappings carry as category_id
    std::optional<qint64> super_category_id{};
    std::optional<QString> name{};
    std::optional<QString> slug{};
    std::optional<QString> description{};
    rules::Json icon{};
    std::optional<QString> status{};
    std::optional<DateTime> createdAt{};
    std::optional<DateTime> updatedAt{};
    std::optional<qint64> sub_category_id{};
    std::optional<qint64> business_count{};

    static rules::ReadResult<SubChild_CategoryModalDatum> fromJson(const rules::Json &json);
    rules::Json toJson() const;
};

struct SubChildCategoryModal {
    std::optional<bool> success{};
    std::optional<QString> message{};
    QList<SubChild_CategoryModalDatum> data{};

    static rules::ReadResult<SubChildCategoryModal> fromJson(const rules::Json &json);
    rules::Json toJson() const;
};

// A category below a super category: a sub-category entry without a parent category.
struct ChildCategoryDatum {
    std::optional<qint64> id{};
    std::optional<QString> name{};

    friend bool operator==(const ChildCategoryDatum &, const ChildCategoryDatum &) = default;
};
