#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "rules/Rules.h"

// One unit of measure. Built from a reply, or directly from an id and a name alone
// ({.id = ..., .unit_name = ...}) for a packaging level whose unit the business's list
// lacks.
struct UniListDatum {
    std::optional<qint64> id{};
    std::optional<qint64> mapping_id{};  // set once the business has adopted the unit
    std::optional<QString> unit_name{};
    std::optional<QString> unit_code{};  // shown beside quantities
    std::optional<QString> category{};
    // The server sends the flags as 1 for yes; they are written as true and false.
    bool is_decimal = false;  // quantities may have decimals
    bool is_system = false;
    bool is_active = false;
    bool is_for_service = false;
    bool is_for_product = false;
    std::optional<DateTime> createdAt{};
    std::optional<DateTime> updatedAt{};

    static rules::ReadResult<UniListDatum> fromJson(const rules::Json &json);
    rules::Json toJson() const;
};

// The unit list reply.
struct UnitListModel {
    std::optional<bool> success{};
    QList<UniListDatum> data{};

    static rules::ReadResult<UnitListModel> fromJson(const rules::Json &json);
    rules::Json toJson() const;
};
