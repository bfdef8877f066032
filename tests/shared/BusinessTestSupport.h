#pragma once

#include <QString>
#include <QStringList>

#include "shared/CommonTestSupport.h"

// The test server's business routes (tests/server/routes/business.js): scripts, records
// and reset, all kept per sign-in token.

namespace businesstest {

using commontest::call;
using nlohmann::ordered_json;

struct Script {
    QString fixture;  // below tests/fixtures; the route's default when empty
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
    if (s.empty) {
        params["kind"] = "empty";
    }
    const ordered_json answer =
        call(HttpMethod::post, QStringLiteral("test/business/script"), params);
    return answer.is_object() && answer.value("status", false);
}

inline ordered_json seen(const QString &token, const QString &route) {
    const ordered_json answer =
        call(HttpMethod::get, QStringLiteral("test/business/seen"),
             ordered_json{{"token", token.toStdString()}, {"route", route.toStdString()}});
    return answer.is_object() ? answer.value("requests", ordered_json::array())
                              : ordered_json::array();
}

inline void reset(const QString &token) {
    call(HttpMethod::post, QStringLiteral("test/business/reset"),
         ordered_json{{"token", token.toStdString()}});
}

// A multipart request's parts as "name=value", files as "name@file name".
inline QStringList partsOf(const ordered_json &request) {
    QStringList lines;
    for (const ordered_json &part : request.value("parts", ordered_json::array())) {
        const QString name = QString::fromStdString(part.value("name", std::string()));
        if (part["filename"].is_string()) {
            lines << name + QLatin1Char('@') +
                         QString::fromStdString(part["filename"].get<std::string>());
        } else {
            lines << name + QLatin1Char('=') +
                         QString::fromStdString(part.value("value", std::string()));
        }
    }
    return lines;
}

}  // namespace businesstest
