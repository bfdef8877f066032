/*
 * Converts a form reply between JSON and its record. Reading rejects the whole reply when one
 * member has the wrong type, while a missing or null member just stays absent. Writing a record
 * back leaves out absent data and error but spells an absent success as null.
 */
#include "core/gateway/BaseResponse.h"

#include <limits>

using nlohmann::ordered_json;

std::optional<BaseResponse> BaseResponse::fromJson(const ordered_json &json) {
    if (!json.is_object()) {
        return std::nullopt;
    }
    BaseResponse result;
    if (const auto it = json.find("data"); it != json.end() && !it->is_null()) {
        result.data = *it;
    }
    if (const auto it = json.find("error"); it != json.end() && !it->is_null()) {
        if (!it->is_array()) {
            return std::nullopt;
        }
        result.error = std::vector<ordered_json>(it->begin(), it->end());
    }
    if (const auto it = json.find("success"); it != json.end() && !it->is_null()) {
        if (it->is_number_unsigned()) {
            // An unsigned number above the signed maximum, such as 9223372036854775808, would not
            // survive get<qint64>() below.
            if (it->get<quint64>() > quint64(std::numeric_limits<qint64>::max())) {
                return std::nullopt;
            }
        } else if (!it->is_number_integer()) {
            return std::nullopt;
        }
        result.success = it->get<qint64>();
    }
    return result;
}

ordered_json BaseResponse::toJson() const {
    ordered_json json = ordered_json::object();
    json["success"] = success ? ordered_json(*success) : ordered_json(nullptr);
    if (data) {
        json["data"] = *data;
    }
    if (error) {
        json["error"] = ordered_json(*error);
    }
    return json;
}
