#pragma once

#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <nlohmann/json.hpp>

#include <vector>

#include "core/realtime/SocketIoOptions.h"

class SocketIoClient;

namespace sockettest {

// The shared test server's origin ("http://127.0.0.1:PORT/").
QString sharedOrigin();

// A token no other test uses, so that tests sharing the server see only their own.
QString uniqueToken(const QString &prefix = QStringLiteral("t"));

// Short waits so that losses and reconnections take milliseconds.
SocketIoOptions fastOptions(const QString &token);

// One JSON request to a test server's control endpoints, waited for at most 5 s. A
// null value when it failed.
nlohmann::ordered_json request(const QString &origin, const QByteArray &method, const QString &path,
                               const nlohmann::ordered_json &body = {});
nlohmann::ordered_json seen(const QString &origin, const QString &token);

// A loopback port that was free a moment ago.
quint16 freeLoopbackPort();

// A test server process of its own, for outages the shared one must not suffer.
class ServerProcess {
public:
    explicit ServerProcess(quint16 port) : m_port(port) {}
    ~ServerProcess() { stop(); }

    bool start();  // waits (bounded) until the server listens
    void stop();   // terminates and waits
    void pause();  // stops the process: the socket stays open, nothing answers
    void resume();
    QString origin() const;

private:
    quint16 m_port;
    QProcess m_process;
    QTemporaryDir m_dir;
};

// Records what a client's listeners receive.
class EventLog {
public:
    EventLog(SocketIoClient *client, const QStringList &events);

    int count(const QString &event) const;
    // Waits until the event has been received count times; false after ms.
    bool waitFor(const QString &event, int count = 1, int ms = 5000) const;
    // Arguments of the n-th reception of the event.
    nlohmann::ordered_json args(const QString &event, int n = 0) const;

private:
    struct Entry {
        QString event;
        nlohmann::ordered_json args;
    };
    std::vector<Entry> m_entries;
    QObject m_context;  // unhooks the listeners when the log goes
};

}  // namespace sockettest
