/*
 * Lets a test decide what the catalogue routes answer, build the stock JSON for those answers, and
 * check afterwards what was requested. A script is queued under a sign-in token and route before
 * the code under test runs; seen then returns the recorded requests, and reset clears the token's
 * state. The row and page builders are pure and feed scriptBody, while the loading counter is
 * separate and touches only the provider it is attached to.
 */
#pragma once

#include <QString>
#include <QStringList>

#include "shared/BusinessTestSupport.h"
#include "state/AddBusinesProvider.h"

// The test server's catalogue routes (tests/server/routes/catalogue.js), stock pages made
// here, and the loading dialog as a counter.

namespace cataloguetest {

using commontest::call;
using nlohmann::ordered_json;

struct Script {
    ordered_json body;  // sent as JSON unless null
    QString fixture;    // below tests/fixtures, when no body
    int status = 200;
    int delayMs = 0;
    int times = 1;  // 0: until reset
    bool empty = false;
};

inline bool script(const QString &token, const QString &route, const Script &s) {
    // A null body becomes nullopt, so no body is sent to the server and the fixture or the route's
    // default applies.
    return commontest::scriptFor(
        "catalogue", token, route,
        {s.fixture, s.body.is_null() ? std::nullopt : std::optional<ordered_json>(s.body), s.status,
         s.delayMs, s.times, s.empty});
}

// The next request of route answers with body.
inline bool scriptBody(const QString &token, const QString &route, ordered_json body,
                       int delayMs = 0) {
    // Status stays 200 and times stays 1, so a test expecting two requests must queue two answers.
    Script s;
    s.body = std::move(body);
    s.delayMs = delayMs;
    return script(token, route, s);
}

// A failed call also gives an empty array, so emptiness alone does not prove that nothing was
// requested.
inline ordered_json seen(const QString &token, const QString &route) {
    return commontest::seenFor("catalogue", token, route);
}

inline void reset(const QString &token) {
    commontest::resetFor("catalogue", token);
}

// The raw text after the first '?', not decoded; empty when the request has no query.
inline QString queryOf(const ordered_json &request) {
    const std::string url = request.value("url", std::string());
    const auto mark = url.find('?');
    return mark == std::string::npos ? QString() : QString::fromStdString(url.substr(mark + 1));
}

// A stock row as the server sends it: two units (piece, and a box of 10), and for batch
// rows two batches (ids id*10+1 and id*10+2).
inline ordered_json stockRow(qint64 id, const QString &qtyOnHand = QStringLiteral("10"),
                             bool batches = false) {
    // Quantities and prices are text at row level but numbers inside units and batches. Id 7 gives
    // product 5007 and batches 71 and 72.
    ordered_json row{{"stock_id", id},
                     {"product_id", 5000 + id},
                     {"product_name", "Item " + std::to_string(id)},
                     {"tracking_type", batches ? "batch" : "none"},
                     {"qty_on_hand", qtyOnHand.toStdString()},
                     {"sale_price", "50.00"},
                     {"purchase_price", "40.00"},
                     {"units", ordered_json::array({{{"unit_id", 1},
                                                     {"is_base", 1},
                                                     {"unit_short_name", "pc"},
                                                     {"conversion_qty", 1},
                                                     {"sale_price", 50.0}},
                                                    {{"unit_id", 2},
                                                     {"is_base", 0},
                                                     {"unit_short_name", "box"},
                                                     {"conversion_qty", 10},
                                                     {"sale_price", 480.0}}})}};
    ordered_json list = ordered_json::array();
    // Each batch holds 20 whatever qtyOnHand says, so the default row's 10 does not match its
    // batches' sum of 40.
    if (batches) {
        for (qint64 b = 1; b <= 2; ++b) {
            list.push_back({{"batch_id", id * 10 + b},
                            {"batch_number", "B" + std::to_string(id * 10 + b)},
                            {"qty_remaining", 20},
                            {"sale_price", 50.0}});
        }
    }
    row["batches"] = list;
    return row;
}

// The rows sit two levels down, at data.data.
inline ordered_json stockPage(const ordered_json &rows) {
    return {{"status", true}, {"message", "Stock list"}, {"data", {{"data", rows}}}};
}

// Rows first..first+count-1, without the ids in skip.
inline ordered_json stockRows(qint64 first, qint64 count, const QList<qint64> &skip = {}) {
    // Starts as an array so that no rows gives [] and not null.
    ordered_json rows = ordered_json::array();
    // Skipped ids are not replaced: first 1, count 5, skip {2} gives four rows, 1, 3, 4 and 5.
    for (qint64 id = first; id < first + count; ++id) {
        if (!skip.contains(id)) {
            rows.push_back(stockRow(id));
        }
    }
    return rows;
}

// Counts the loading dialogs the state opens and closes.
struct LoadingCounter {
    int opened = 0;
    int closed = 0;
    // The callbacks capture this, so the counter must stay in place and outlive their use.
    void attach(AddBusinesProvider &provider) {
        business::Screens screens;
        screens.showLoading = [this](QObject *) -> std::function<void()> {
            ++opened;
            // Shared by all copies of the returned closer, so closing one dialog twice counts once
            // and opened - closed is the number still open.
            auto open = std::make_shared<bool>(true);
            return [this, open] {
                if (*open) {
                    *open = false;
                    ++closed;
                }
            };
        };
        provider.setScreens(std::move(screens));
    }
};

}  // namespace cataloguetest
