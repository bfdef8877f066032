#pragma once

#include <QtGlobal>

#include <optional>
#include <vector>
#include "models/rules/JsonInstances.h"

// The generic reply of a form request: {success, data, error}.
struct BaseResponse {
    std::optional<nlohmann::ordered_json> data;                // any value; null reads as absent
    std::optional<std::vector<nlohmann::ordered_json>> error;  // elements as they came
    std::optional<qint64> success;                             // a whole number

    // Absent when the value is not an object, "error" is neither a list nor null, or
    // "success" is neither a whole number nor null.
    static std::optional<BaseResponse> fromJson(const nlohmann::ordered_json &json);
    // "success" always (null when absent), then "data" and "error" when present.
    nlohmann::ordered_json toJson() const;

    bool operator==(const BaseResponse &) const = default;
};
