#pragma once

#include <QString>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <optional>

#include "shared/BusinessTestSupport.h"
#include "shared/CommonTestSupport.h"
#include "state/AddBusinesProvider.h"
#include "ui/Navigator.h"
#include "ui/NavigatorKey.h"
#include "ui/PlaceholderPage.h"

// The test server's expense book routes (tests/server/routes/expenses.js): scripts, records,
// refused pages and reset, all kept per sign-in token.

namespace expensestest {

using commontest::call;
using nlohmann::ordered_json;

// Clicks the shown child of that name once one shows. A click goes through the window to
// what is shown there, and a rebuilt sheet hides its old rows a turn before it deletes
// them, so a hidden row's click would land on what lies under it.
inline void clickShown(QWidget *root, const char *name) {
    QWidget *target = nullptr;
    (void)QTest::qWaitFor(
        [&] {
            for (QWidget *child : root->findChildren<QWidget *>(QString::fromLatin1(name))) {
                if (child->isVisible()) {
                    target = child;
                    return true;
                }
            }
            return false;
        },
        15000);
    QVERIFY2(target != nullptr, name);
    QTest::mouseClick(target, Qt::LeftButton);
}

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

// The window both expense screen tests start from, signed in as token: the fixture
// businesses and the year's entries served, a navigator with a stand-in first page shown
// at 1280 x 900, the business list loaded and business 735's payment accounts served.
// Null when a step failed.
inline Navigator *openSignedInWindow(QWidget &window, const QString &token) {
    const bool served =
        businesstest::script(token, QStringLiteral("my_bussinesses"),
                             {.fixture = QStringLiteral("more/businesses.json"), .times = 0}) &&
        script(token, "payment/list", {.fixture = "expenses/entries.json", .times = 0});
    if (!served) {
        return nullptr;
    }
    window.resize(1280, 900);
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *navigator = new Navigator(&window);
    navigator->setKey(navigatorKey);
    layout->addWidget(navigator);
    navigator->pushPage(QStringLiteral("/"), [](QWidget *) {
        return new PlaceholderPage(QStringLiteral("Splashsreen"));
    });
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) {
        return nullptr;
    }
    bool done = false;
    appContainer()
        .read(addBusinesProvider)
        ->MyBusineesList(nullptr, false, {}, Completion<bool>([&done](bool) { done = true; }));
    if (!QTest::qWaitFor([&done] { return done; }, 15000)) {
        return nullptr;
    }
    return commontest::script(QStringLiteral("735"), QStringLiteral("payment/methods/list"),
                              QStringLiteral("expenses/payment_methods.json"))
               ? navigator
               : nullptr;
}

}  // namespace expensestest
