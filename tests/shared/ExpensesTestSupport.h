#pragma once

#include <QString>

#include <optional>

#include "shared/CommonTestSupport.h"

// The test server's expense book routes (tests/server/routes/expenses.js): scripts, records,
// refused pages and reset, all kept per sign-in token.

namespace expensestest {

using commontest::call;
using nlohmann::ordered_json;

struct Script {
    QString fixture{};                   // below tests/fixtures; the route's default when empty
    std::optional<ordered_json> body{};  // an inline answer instead
    int status = 200;
    int delayMs = 0;
    int times = 1;       // 0: until reset
    bool empty = false;  // a reply without a body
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
        call(HttpMethod::post, QStringLiteral("test/expenses/script"), params);
    return answer.is_object() && answer.value("status", false);
}

// The requests of the token to the route, oldest first.
inline ordered_json seen(const QString &token, const QString &route) {
    const ordered_json answer =
        call(HttpMethod::get, QStringLiteral("test/expenses/seen"),
             ordered_json{{"token", token.toStdString()}, {"route", route.toStdString()}});
    return answer.is_object() ? answer.value("requests", ordered_json::array())
                              : ordered_json::array();
}

// That page of the financial year fails from now on (until reset).
inline bool refuse(const QString &token, const QString &year, int page) {
    const ordered_json answer = call(HttpMethod::post, QStringLiteral("test/expenses/refuse"),
                                     ordered_json{{"token", token.toStdString()},
                                                  {"financial_year", year.toStdString()},
                                                  {"page", page}});
    return answer.is_object() && answer.value("status", false);
}

inline void reset(const QString &token) {
    call(HttpMethod::post, QStringLiteral("test/expenses/reset"),
         ordered_json{{"token", token.toStdString()}});
}

// "2024-25#1" per payment/list request seen: the year and page asked for, in order.
inline QStringList pagesAsked(const QString &token) {
    QStringList pages;
    for (const ordered_json &request : seen(token, QStringLiteral("payment/list"))) {
        pages << commontest::text(request["query"]["financial_year"]) + QLatin1Char('#') +
                     commontest::text(request["query"]["page"]);
    }
    return pages;
}

}  // namespace expensestest
