#pragma once

#include <QList>
#include <QString>
#include <QTest>

#include <map>

#include "engine/BinaryMessenger.h"
#include "engine/MethodChannel.h"

// Plays the runner's side of one channel: records every call the app makes and
// answers it from a table (methods not in the table succeed with null), and sends
// events to the app side as a plugin would.
class FakePlatformChannel {
public:
    struct Answer {
        bool ok = true;
        engine::Json value;
        QString code = QStringLiteral("failed");
    };

    FakePlatformChannel(engine::BinaryMessenger *messenger, const char *name)
        : m_channel(messenger, QLatin1String(name), engine::BinaryMessenger::Side::Platform) {
        m_channel.setMethodCallHandler(
            [this](const engine::MethodCall &call, engine::MethodResult result) {
                calls.append(call);
                const auto it = m_answers.find(call.method);
                if (it == m_answers.end()) {
                    result.success();
                } else if (it->second.ok) {
                    result.success(it->second.value);
                } else {
                    result.error(it->second.code, QStringLiteral("%1 refused").arg(call.method));
                }
            });
    }

    void answer(const QString &method, engine::Json value) {
        m_answers[method] = {true, std::move(value)};
    }
    void fail(const QString &method) { m_answers[method] = {false, nullptr}; }

    QStringList methods() const {
        QStringList names;
        for (const auto &call : calls) {
            names.append(call.method);
        }
        return names;
    }
    int count(const QString &method) const { return int(methods().count(method)); }
    engine::Json argumentsOf(const QString &method) const {
        for (const auto &call : calls) {
            if (call.method == method) {
                return call.arguments;
            }
        }
        return nullptr;
    }

    // Sends an event to the app and waits for its answer.
    engine::MethodResponse send(const QString &method, const engine::Json &args = nullptr) const {
        engine::MethodResponse response;
        bool answered = false;
        m_channel.invokeMethod(method, args, [&](const engine::MethodResponse &r) {
            response = r;
            answered = true;
        });
        if (!QTest::qWaitFor([&] { return answered; }, 10000)) {
            qWarning("the app did not answer %s", qPrintable(method));
        }
        return response;
    }

    QList<engine::MethodCall> calls;

private:
    engine::MethodChannel m_channel;
    std::map<QString, Answer> m_answers;
};

// JSON as compact text, so QCOMPARE can show both sides.
inline QString js(const engine::Json &json) {
    return QString::fromStdString(json.dump());
}

// Lets the event loop run until the condition holds (at most ten seconds: a loaded
// machine is slow).
inline bool settles(const std::function<bool()> &condition) {
    return QTest::qWaitFor(condition, 10000);
}
