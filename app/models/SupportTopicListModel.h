#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "rules/Rules.h"

// One support topic; a ticket names its topic by id.
struct Topic {
    std::optional<qint64> id{};
    std::optional<qint64> module_id{};
    std::optional<QString> subject{};
    std::optional<qint64> status{};
    std::optional<DateTime> createdAt{};
    std::optional<DateTime> updatedAt{};

    static rules::ReadResult<Topic> fromJson(const rules::Json &json);
    rules::Json toJson() const;

    // A whole number; a text holding one (decimal, or 0x and hex digits; blanks ignored);
    // anything else, 3.0 included, none. Never fails.
    static std::optional<qint64> _toInt(const rules::Json &value);
};

struct SupportTopicListData {
    QList<Topic> topics{};

    static rules::ReadResult<SupportTopicListData> fromJson(const rules::Json &json);
    rules::Json toJson() const;
};

// The support topics reply.
struct SupportTopicListModel {
    std::optional<bool> success{};
    std::optional<SupportTopicListData> data{};

    static rules::ReadResult<SupportTopicListModel> fromJson(const rules::Json &json);
    rules::Json toJson() const;
};
