#pragma once

#include <QString>

#include <optional>

#include "shared/CommonTestSupport.h"

// The test server's restaurant routes (tests/server/routes/restaurant.js): scripts, records
// and reset, all kept per sign-in token.

namespace restauranttest {

using commontest::call;
using nlohmann::ordered_json;

using Script = commontest::TokenScript;

inline bool script(const QString &token, const QString &route, const Script &s) {
    return commontest::scriptFor("restaurant", token, route, s);
}

inline ordered_json seen(const QString &token, const QString &route) {
    return commontest::seenFor("restaurant", token, route);
}

inline void reset(const QString &token) {
    commontest::resetFor("restaurant", token);
}

}  // namespace restauranttest
