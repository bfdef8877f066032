#pragma once

#include "models/rules/JsonInstances.h"

namespace rights_json {

// Rights replies carry their switches as JSON booleans; anything else counts as off.
inline bool isTrue(const nlohmann::ordered_json &value) {
    return value.is_boolean() && value.get<bool>();
}

}  // namespace rights_json
