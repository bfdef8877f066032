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

}  // namespace rules
