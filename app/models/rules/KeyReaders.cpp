/*
 * Reads loosely typed JSON values; the keyed readers go through valueAt, so a missing key, null or
 * a non-object gives false.
 */
#include "KeyReaders.h"

namespace rules {

std::optional<QString> scalarText(const Json &value) {
    if (value.is_string()) {
        return toQString(value);
    }
    if (value.is_number()) {
        return QString::fromStdString(dump(value));
    }
    return std::nullopt;
}

bool isTrueAt(const Json &object, std::string_view key) {
    const Json &value = valueAt(object, key);
    return value.is_boolean() && value.get<bool>();
}

bool isYesAt(const Json &object, std::string_view key) {
    const Json &value = valueAt(object, key);
    if (value.is_boolean()) {
        return value.get<bool>();
    }
    if (value.is_number()) {
        // Numbers compare by value, so 1.0 counts as well as 1, while 2 does not.
        return value == Json(1);
    }
    return value.is_string() && value.get_ref<const std::string &>() == "1";
}

}  // namespace rules
