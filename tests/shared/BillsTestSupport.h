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
    ordered_json params{{"token", token.toStdString()},
                        {"route", route.toStdString()},
                        {"status", s.status},
                        {"delay", s.delayMs},
                        {"times", s.times}};
    if (!s.body.is_null()) {
        params["body"] = s.body;
    }
    if (!s.fixture.isEmpty()) {
        params["fixture"] = s.fixture.toStdString();
    }
    if (s.empty) {
        params["kind"] = "empty";
    }
    const ordered_json answer = call(HttpMethod::post, QStringLiteral("test/bills/script"), params);
    return answer.is_object() && answer.value("status", false);
}

inline ordered_json seen(const QString &token, const QString &route) {
    const ordered_json answer =
        call(HttpMethod::get, QStringLiteral("test/bills/seen"),
             ordered_json{{"token", token.toStdString()}, {"route", route.toStdString()}});
    return answer.is_object() ? answer.value("requests", ordered_json::array())
                              : ordered_json::array();
}

inline void reset(const QString &token) {
    call(HttpMethod::post, QStringLiteral("test/bills/reset"),
         ordered_json{{"token", token.toStdString()}});
}

// A query value of a recorded request as text.
inline QString queryOf(const ordered_json &request, const char *key) {
    const ordered_json query = request.value("query", ordered_json::object());
    const auto it = query.find(key);
    return it != query.end() && it->is_string() ? QString::fromStdString(it->get<std::string>())
                                                : QString();
}

}  // namespace billstest
