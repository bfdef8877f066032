/*
 * Gives the socket tests what they need around a client: options with short delays, JSON requests
 * to a test server, a separate Node server process and a log of received events. A test can take a
 * token, hand it to the client through the options and later ask the server what it saw under that
 * token. For an outage it picks a free port, starts a ServerProcess on it and pauses, resumes or
 * stops that process while an EventLog waits for the client's events.
 */
#include "SocketTestSupport.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTcpServer>
#include <QTest>
#include <QTimer>
#include <QUuid>

#include <csignal>

#include "core/realtime/SocketIoClient.h"
#include "shared/ServerCall.h"

using nlohmann::ordered_json;

namespace sockettest {

QString sharedOrigin() {
    return qEnvironmentVariable("TANDIRO_TEST_SERVER");
}

QString uniqueToken(const QString &prefix) {
    return prefix + QLatin1Char('-') + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

SocketIoOptions fastOptions(const QString &token) {
    SocketIoOptions options;
    options.reconnectionDelay = 50;
    options.reconnectionDelayMax = 200;
    options.timeout = 3000;
    // Captured by value, because auth is called after this function has returned.
    const std::string value = token.toStdString();
    options.auth = [value] { return ordered_json{{"token", value}}; };
    return options;
}

ordered_json request(const QString &origin, const QByteArray &method, const QString &path,
                     const ordered_json &body) {
    return callTestServer(origin, method, path, body);
}

ordered_json seen(const QString &origin, const QString &token) {
    return request(origin, "GET",
                   QStringLiteral("api/test/socket/seen?token=") +
                       QString::fromLatin1(QUrl::toPercentEncoding(token)));
}

quint16 freeLoopbackPort() {
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost, 0)) {
        return 0;
    }
    // Read before close, since a closed server reports port 0.
    const quint16 port = server.serverPort();
    server.close();
    return port;
}

bool ServerProcess::start() {
    const QString ready = m_dir.filePath(QStringLiteral("ready"));
    // A file left by an earlier start would count as ready before the new server listens.
    QFile::remove(ready);
    const QString dir = qEnvironmentVariable("TANDIRO_TEST_SERVER_DIR");
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.setStandardOutputFile(QProcess::nullDevice());
    m_process.start(QStringLiteral("node"),
                    {QDir(dir).filePath(QStringLiteral("server.js")), "--host", "127.0.0.1",
                     "--port", QString::number(m_port), "--ready-file", ready, "--ping-interval",
                     "300", "--ping-timeout", "300"});
    if (!m_process.waitForStarted(5000)) {
        return false;
    }
    // The wait also ends when the process dies, so a failed start need not use up the 10 s; the
    // second check tells the two endings apart.
    return QTest::qWaitFor(
               [&] { return QFile::exists(ready) || m_process.state() == QProcess::NotRunning; },
               10000) &&
           QFile::exists(ready);
}

void ServerProcess::stop() {
    if (m_process.state() == QProcess::NotRunning) {
        return;
    }
    // A process held by SIGSTOP does not act on SIGTERM until it is continued.
    resume();
    m_process.terminate();
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

void ServerProcess::pause() {
    // The process id is 0 when nothing runs, and kill with 0 would signal the test's own process
    // group.
    if (m_process.state() == QProcess::Running) {
        ::kill(static_cast<pid_t>(m_process.processId()), SIGSTOP);
    }
}

void ServerProcess::resume() {
    if (m_process.state() == QProcess::Running) {
        ::kill(static_cast<pid_t>(m_process.processId()), SIGCONT);
    }
}

QString ServerProcess::origin() const {
    return QStringLiteral("http://127.0.0.1:%1/").arg(m_port);
}

EventLog::EventLog(SocketIoClient *client, const QStringList &events) {
    for (const QString &event : events) {
        client->on(event, &m_context, [this, event](const ordered_json &args, const SocketAck &) {
            m_entries.push_back({event, args});
        });
    }
}

int EventLog::count(const QString &event) const {
    return int(std::count_if(m_entries.begin(), m_entries.end(),
                             [&](const Entry &e) { return e.event == event; }));
}

bool EventLog::waitFor(const QString &event, int n, int ms) const {
    return QTest::qWaitFor([&] { return count(event) >= n; }, ms);
}

ordered_json EventLog::args(const QString &event, int n) const {
    for (const Entry &e : m_entries) {
        // n counts down on matches alone, because && skips it for other events: n = 1 passes over
        // the first match and returns the second.
        if (e.event == event && n-- == 0) {
            return e.args;
        }
    }
    return nullptr;
}

}  // namespace sockettest
