#pragma once

#include <QString>

#include <optional>

#include "shared/CommonTestSupport.h"

// The test server's expense book routes (tests/server/routes/expenses.js): scripts, records,
// refused pages and reset, all kept per sign-in token.

namespace expensestest {

using commontest::call;
using nlohmann::ordered_json;

using Script = commontest::TokenScript;

inline bool script(const QString &token, const QString &route, const Script &s) {
    return commontest::scriptFor("expenses", token, route, s);
}

inline ordered_json seen(const QString &token, const QString &route) {
    return commontest::seenFor("expenses", token, route);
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
    commontest::resetFor("expenses", token);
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
