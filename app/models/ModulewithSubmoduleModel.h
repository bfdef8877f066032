#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "rules/Rules.h"

// One module of the application, or one of its sub-modules (the same record at every
// depth). Staff rights and quick actions name sub-modules by id.
struct ModulewithsubListDatum {
    std::optional<qint64> id{};
    std::optional<QString> name{};
    std::optional<QString> icon{};
    std::optional<QString> slug{};
    std::optional<qint64> status{};
    std::optional<qint64> business_required{};
    std::optional<qint64> sort_order{};
    // Comma-separated business sub-category ids the entry is offered for; empty: all.
    std::optional<QString> sub_category_ids{};
    QList<ModulewithsubListDatum> sub_modules{};

    // The ids of sub_category_ids in their order, duplicates kept, pieces that are no
    // whole number dropped; empty when the entry is offered to every business.
    QList<qint64> subCategoryIdList() const;

    static rules::ReadResult<ModulewithsubListDatum> fromJson(const rules::Json &json);
    rules::Json toJson() const;
};

// The module catalogue reply.
struct ModulewithSubmoduleModel {
    std::optional<bool> status{};
    std::optional<QString> message{};
    QList<ModulewithsubListDatum> data{};

    static rules::ReadResult<ModulewithSubmoduleModel> fromJson(const rules::Json &json);
    rules::Json toJson() const;
};
