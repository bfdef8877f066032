#pragma once

#include <QString>

#include "models/rules/Json.h"

// Small helpers for tables whose cases are JSON texts.
namespace replyfixtures {

// The value as compact JSON: key order and number kinds (18 against 18.0) both show.
inline QString compact(const rules::Json &value) {
    return QString::fromStdString(rules::dump(value));
}

inline rules::Json parse(const char *text) {
    return rules::decode(std::string_view(text)).value_or(rules::Json());
}

}  // namespace replyfixtures
