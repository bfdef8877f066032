#pragma once

#include <optional>
#include <string_view>

#include "Json.h"

namespace rules::detail {

// The tree parser alone (simdjson's tree, else nlohmann's reader), without the on-demand
// reader that decode and the row readers try first: what they must always agree with (the
// tests and the fuzz targets check it).
std::optional<Json> decodeByTree(std::string_view text);

}  // namespace rules::detail
