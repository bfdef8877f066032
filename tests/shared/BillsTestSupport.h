#pragma once

#include <QString>

#include "shared/CommonTestSupport.h"

// The test server's bill, party, report and export routes (tests/server/routes/bills.js):
// scripts, records and reset, all kept per sign-in token.

namespace billstest {

using commontest::call;
using nlohmann::ordered_json;

struct Script {
    ordered_json body{};  // an inline answer; null: the fixture, else the default answer
    QString fixture{};
    int status = 200;
    int delayMs = 0;
    int times = 1;  // 0: until reset
    bool empty = false;
};

inline bool script(const QString &token, const QString &route, const Script &s) {
    return commontest::scriptFor(
        "bills", token, route,
        {s.fixture, s.body.is_null() ? std::nullopt : std::optional<ordered_json>(s.body), s.status,
         s.delayMs, s.times, s.empty});
}

inline ordered_json seen(const QString &token, const QString &route) {
    return commontest::seenFor("bills", token, route);
}

inline void reset(const QString &token) {
    commontest::resetFor("bills", token);
}

// A query value of a recorded request as text.
inline QString queryOf(const ordered_json &request, const char *key) {
    const ordered_json query = request.value("query", ordered_json::object());
    const auto it = query.find(key);
    return it != query.end() && it->is_string() ? QString::fromStdString(it->get<std::string>())
                                                : QString();
}

}  // namespace billstest
