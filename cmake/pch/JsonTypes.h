// Precompiled for the screens, after Core.h and Widgets.h: nearly every batch of them reads
// the JSON library through the records' headers. Unlike Json.h nothing is instantiated here:
// the value type is instantiated once, in the records library, and declared so below, which
// is what each file would read anyway.
#pragma once

#include <nlohmann/json.hpp>

#include "models/rules/JsonInstances.h"
