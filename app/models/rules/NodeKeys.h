#pragma once

#include <span>
#include <string_view>

#include "Node.h"

namespace rules {

// The values of a few `keys` of an object node into `values`, index by index (a key given
// twice reads its last value, as in the tree; a missing one null): for a reader of two or
// three keys, which needs none of the other members NodeFields collects.
void keyValues(const Node &object, std::span<const std::string_view> keys, std::span<Node> values);

}  // namespace rules
