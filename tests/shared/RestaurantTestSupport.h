#pragma once

#include <QString>

#include <optional>

#include "shared/CommonTestSupport.h"

// The test server's restaurant routes (tests/server/routes/restaurant.js): scripts, records
// and reset, all kept per sign-in token.

namespace restauranttest {

using commontest::call;
using nlohmann::ordered_json;

struct Script {
    QString fixture{};                   // below tests/fixtures; the route's default when empty
    std::optional<ordered_json> body{};  // an inline answer instead
    int status = 200;
    int delayMs = 0;
    int times = 1;  // 0: until reset
    bool empty = false;
};

inline bool script(const QString &token, const QString &route, const Script &s) {
    ordered_json params{{"token", token.toStdString()},
                        {"route", route.toStdString()},
                        {"status", s.status},
                        {"delay", s.delayMs},
                        {"times", s.times}};
    if (!s.fixture.isEmpty()) {
        params["fixture"] = s.fixture.toStdString();
    }
    if (s.body) {
        params["body"] = *s.body;
    }
    if (s.empty) {
        params["kind"] = "empty";
    }
    const ordered_json answer =
        call(HttpMethod::post, QStringLiteral("test/restaurant/script"), params);
    return answer.is_object() && answer.value("status", false);
}

// The requests of the token to the route, oldest first.
inline ordered_json seen(const QString &token, const QString &route) {
    const ordered_json answer =
        call(HttpMethod::get, QStringLiteral("test/restaurant/seen"),
             ordered_json{{"token", token.toStdString()}, {"route", route.toStdString()}});
    return answer.is_object() ? answer.value("requests", ordered_json::array())
                              : ordered_json::array();
}

inline void reset(const QString &token) {
    call(HttpMethod::post, QStringLiteral("test/restaurant/reset"),
         ordered_json{{"token", token.toStdString()}});
}

}  // namespace restauranttest
