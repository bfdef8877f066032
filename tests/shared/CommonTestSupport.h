#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTest>

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "core/base/Notices.h"
#include "core/gateway/Api.h"
#include "core/gateway/HttpClientFactory.h"
#include "state/CommonProvider.h"

// Shared by the settings provider tests: the test server's script and record
// endpoints, a recorder of what the provider showed, and a wait for its completions.

namespace commontest {

using nlohmann::ordered_json;

// One JSON request to the test server, waited for; null when it did not finish. It is
// waited for as long as the client waits itself: a call given up sooner could still land
// on the server later (a script queued after the test moved on).
inline ordered_json call(HttpMethod method, const QString &path, const ordered_json &params) {
    auto answer = std::make_shared<std::optional<ordered_json>>();
    Api::request(QStringLiteral("test Api"), method, ApiHandler([answer](const ApiReply &reply) {
                     *answer = reply.kind == ApiReply::Kind::Json ? reply.json : ordered_json();
                 }),
                 params, path);
    const auto clientWait = HttpClientFactory::jsonClient().transferTimeout();
    if (!QTest::qWaitFor([&] { return answer->has_value(); }, int(clientWait.count()) + 5000)) {
        qWarning("test server call %s did not finish", qPrintable(path));
        return {};
    }
    return **answer;
}

// The next `times` requests of route in scope (0: all until reset) answer with the
// fixture below tests/fixtures and the status; kind "empty" sends no body, "text" the
// fixture as plain text.
inline bool script(const QString &scope, const QString &route, const QString &fixture,
                   int status = 200, const QString &kind = QStringLiteral("json"), int times = 0) {
    ordered_json params{{"scope", scope.toStdString()},
                        {"route", route.toStdString()},
                        {"fixture", fixture.toStdString()},
                        {"status", status},
                        {"kind", kind.toStdString()}};
    if (times > 0) {
        params["times"] = times;
    }
    const ordered_json answer =
        call(HttpMethod::post, QStringLiteral("test/common/script"), params);
    return answer.is_object() && answer.value("status", false);
}

// What the server received on route in scope, oldest first: {method, query, body, raw}.
inline ordered_json seen(const QString &scope, const QString &route) {
    const ordered_json answer =
        call(HttpMethod::get, QStringLiteral("test/common/seen"),
             ordered_json{{"scope", scope.toStdString()}, {"route", route.toStdString()}});
    return answer.is_object() ? answer.value("requests", ordered_json::array())
                              : ordered_json::array();
}

inline void reset(const QString &scope) {
    call(HttpMethod::post, QStringLiteral("test/common/reset"),
         ordered_json{{"scope", scope.toStdString()}});
}

// The per-token script, record and reset endpoints each area of the test server keeps
// (test/<area>/script, seen and reset).
struct TokenScript {
    QString fixture{};                   // below tests/fixtures; the route's default when empty
    std::optional<ordered_json> body{};  // an inline answer instead
    int status = 200;
    int delayMs = 0;
    int times = 1;       // 0: until reset
    bool empty = false;  // a reply without a body
};

inline bool scriptFor(const char *area, const QString &token, const QString &route,
                      const TokenScript &s) {
    ordered_json params{{"token", token.toStdString()},
                        {"route", route.toStdString()},
                        {"status", s.status},
                        {"delay", s.delayMs},
                        {"times", s.times}};
    if (s.body) {
        params["body"] = *s.body;
    }
    if (!s.fixture.isEmpty()) {
        params["fixture"] = s.fixture.toStdString();
    }
    if (s.empty) {
        params["kind"] = "empty";
    }
    const ordered_json answer =
        call(HttpMethod::post, QStringLiteral("test/%1/script").arg(area), params);
    return answer.is_object() && answer.value("status", false);
}

// The requests of the token to the route, oldest first.
inline ordered_json seenFor(const char *area, const QString &token, const QString &route) {
    const ordered_json answer =
        call(HttpMethod::get, QStringLiteral("test/%1/seen").arg(area),
             ordered_json{{"token", token.toStdString()}, {"route", route.toStdString()}});
    return answer.is_object() ? answer.value("requests", ordered_json::array())
                              : ordered_json::array();
}

inline void resetFor(const char *area, const QString &token) {
    call(HttpMethod::post, QStringLiteral("test/%1/reset").arg(area),
         ordered_json{{"token", token.toStdString()}});
}

// Forgets the token's answers scripted for a count of requests and not all used (a failed
// test's), keeping those set until reset and the records.
inline void resetCountedFor(const char *area, const QString &token) {
    call(HttpMethod::post, QStringLiteral("test/%1/reset").arg(area),
         ordered_json{{"token", token.toStdString()}, {"counted", true}});
}

// JSON compared as its text (QCOMPARE cannot print JSON values).
inline QString dump(const ordered_json &value) {
    return QString::fromStdString(value.dump());
}

inline QString text(const ordered_json &value) {
    return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString();
}

// Everything the provider showed or closed, in order, while installed.
class ScreenRecorder {
public:
    struct Shown {
        QString what;  // "snack", "loading", "loading closed", "settings closed", ...
        QString text;
        QObject *context = nullptr;
    };

    ScreenRecorder() {
        setNoticePresenter([this](const Notice &notice) {
            const char *kind = notice.kind == Notice::Kind::SnackBar ? "snack" : "notice";
            m_shown.push_back({QString::fromLatin1(kind), notice.text, notice.context.data()});
        });
    }
    ~ScreenRecorder() { setNoticePresenter({}); }
    Q_DISABLE_COPY_MOVE(ScreenRecorder)

    // Installs screens on provider that record here; the no-internet sheet stays open
    // until closeSheet or the provider closes it.
    void attach(CommonProvider &provider) {
        CommonProvider::Screens screens;
        screens.showLoading = [this](QObject *context) -> std::function<void()> {
            record("loading", {}, context);
            ++m_loadingOpen;
            auto open = std::make_shared<bool>(true);
            return [this, open] {
                if (*open) {
                    *open = false;
                    --m_loadingOpen;
                    record("loading closed");
                }
            };
        };
        screens.closeSettingsPage = [this](QObject *context) {
            record("settings closed", {}, context);
        };
        screens.closeSupportForm = [this](QObject *context) {
            record("support closed", {}, context);
        };
        screens.openNoInternetSheet = [this](QObject *context,
                                             CommonProvider::Screens::RetryHandler retry,
                                             Completion<> closed) -> std::function<void()> {
            record("sheet", {}, context);
            m_retry = std::move(retry);
            m_closed = std::move(closed);
            m_sheetOpen = true;
            return [this] {
                if (m_sheetOpen) {
                    m_sheetOpen = false;
                    record("sheet closed");
                    m_closed();  // the real sheet reports its own closing too
                }
            };
        };
        provider.setScreens(std::move(screens));
    }

    // The user's side of the sheet.
    void retry() { m_retry(); }
    void closeSheet() {
        m_sheetOpen = false;
        record("sheet closed");
        m_closed();
    }

    bool sheetOpen() const { return m_sheetOpen; }
    int loadingOpen() const { return m_loadingOpen; }
    const std::vector<Shown> &shown() const { return m_shown; }
    void clear() { m_shown.clear(); }

    QStringList snacks() const {
        QStringList texts;
        for (const Shown &entry : m_shown) {
            if (entry.what == QLatin1String("snack")) {
                texts << entry.text;
            }
        }
        return texts;
    }
    // Every entry as "what" or "what:text".
    QStringList log() const {
        QStringList lines;
        for (const Shown &entry : m_shown) {
            lines << (entry.text.isEmpty() ? entry.what
                                           : entry.what + QLatin1Char(':') + entry.text);
        }
        return lines;
    }
    int count(const QString &what) const {
        int n = 0;
        for (const Shown &entry : m_shown) {
            n += entry.what == what ? 1 : 0;
        }
        return n;
    }

private:
    void record(const char *what, const QString &text = {}, QObject *context = nullptr) {
        m_shown.push_back({QString::fromLatin1(what), text, context});
    }

    std::vector<Shown> m_shown;
    std::function<void()> m_retry;
    Completion<> m_closed;
    bool m_sheetOpen = false;
    int m_loadingOpen = 0;
};

// Collects one completion's calls.
template <class T>
struct Outcome {
    int calls = 0;
    std::optional<T> value;

    Completion<T> completion(QObject *context = nullptr) {
        return Completion<T>(context, [this](const T &v) {
            ++calls;
            value = v;
        });
    }
    // Waits for the first call, then a little longer so that a second would be seen. The
    // limit is generous: a loaded machine running the suite side by side is slow.
    bool wait(int timeoutMs = 15000) {
        const bool done = QTest::qWaitFor([this] { return calls > 0; }, timeoutMs);
        QTest::qWait(20);  // a second call would show by now: a bounded look
        return done;
    }
};

struct Done {
    int calls = 0;
    Completion<> completion(QObject *context = nullptr) {
        return Completion<>(context, [this] { ++calls; });
    }
    bool wait(int timeoutMs = 15000) {
        const bool done = QTest::qWaitFor([this] { return calls > 0; }, timeoutMs);
        QTest::qWait(20);  // a second call would show by now: a bounded look
        return done;
    }
};

}  // namespace commontest
