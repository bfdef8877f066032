#pragma once

#include "core/gateway/FormData.h"
#include "models/rules/JsonInstances.h"

namespace business {

// The one way maps become form fields: a value as its text (null as the empty text); a
// nested map as name[key]; a list element that is a map or a list as name[index], a plain
// one under the list's own name again. Recursive.
void addMapFields(FormData &form, const nlohmann::ordered_json &map);

}  // namespace business
