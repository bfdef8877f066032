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
    return commontest::scriptFor("business", token, route,
                                 {s.fixture, std::nullopt, s.status, s.delayMs, s.times, s.empty});
}

inline ordered_json seen(const QString &token, const QString &route) {
    return commontest::seenFor("business", token, route);
}

inline void reset(const QString &token) {
    commontest::resetFor("business", token);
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
