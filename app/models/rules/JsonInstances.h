#pragma once

#include <nlohmann/json.hpp>

// The JSON value type every reply and request goes through is instantiated once, in
// JsonInstances.cpp; files that include this header link to those members instead of
// instantiating and compiling them again each.
extern template class nlohmann::basic_json<nlohmann::ordered_map>;
extern template class nlohmann::detail::serializer<nlohmann::ordered_json>;
