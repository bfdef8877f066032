/*
 * Runs the app's realtime link against a Node test server held as a child process, which is
 * stopped and started again on the same port while the link is in use. The helper object owns the
 * process and its port. The setup points the app's global origin, socket options and stored
 * sign-in at that server, and this has to happen before the link is initialised. Progress is
 * judged from the server's side, by asking over HTTP which joins and connections it recorded for
 * this run's token, while pushes arrive through a hook that appends them to a list.
 */
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QUuid>

#include "core/connectivity/NetworkChangeMonitor.h"
#include "core/container/ProviderContainer.h"
#include "core/gateway/Urls.h"
#include "core/preferences/PrefStore.h"
#include "core/preferences/PrefUtils.h"
#include "core/realtime/SocketIoClient.h"
#include "core/realtime/SocketIoOptions.h"
#include "core/realtime/SocketManager.h"
#include "link/ChatUserListProvider.h"
#include "shared/ServerCall.h"
#include "storage/LocalDbProvider.h"

using nlohmann::ordered_json;

namespace {

// A test server of its own whose auth turns every token away twice after each start,
// as a server does while it comes back.
class RefusingServer {
public:
    RefusingServer() {
        // Listening on port 0 lets the system pick a free port. The probe closes when the
        // constructor ends, which frees the number for node, and keeping it in m_port gives a
        // restarted server the address the client already knows.
        QTcpServer probe;
        if (probe.listen(QHostAddress::LocalHost, 0)) {
            m_port = probe.serverPort();
        }
    }
    ~RefusingServer() { stop(); }

    bool start() {
        const QString ready = m_dir.filePath(QStringLiteral("ready"));
        // A ready file left by the previous start would end the wait below at once, before the new
        // process listens.
        QFile::remove(ready);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.setStandardOutputFile(QProcess::nullDevice());
        m_process.start(
            QStringLiteral("node"),
            {QDir(qEnvironmentVariable("TANDIRO_TEST_SERVER_DIR")).filePath("server.js"), "--host",
             "127.0.0.1", "--port", QString::number(m_port), "--ready-file", ready,
             "--refuse-first", "2"});
        return m_process.waitForStarted(5000) &&
               QTest::qWaitFor(
                   [&] {
                       // An early exit of node ends the wait too. The check of the file afterwards
                       // tells that case from a server that is ready.
                       return QFile::exists(ready) || m_process.state() == QProcess::NotRunning;
                   },
                   10000) &&
               QFile::exists(ready);
    }

    void stop() {
        if (m_process.state() == QProcess::NotRunning) {
            return;
        }
        m_process.terminate();
        // The waits keep stop() from returning while the process still runs in the normal case,
        // since QProcess refuses a start() on a running process.
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    QString origin() const { return QStringLiteral("http://127.0.0.1:%1/").arg(m_port); }

private:
    quint16 m_port = 0;
    QProcess m_process;
    QTemporaryDir m_dir;
};

}  // namespace

// A signed-in link whose server restarts and refuses it twice on the way back comes back
// by itself, joins its room again and gets the pushes that follow.
class RealtimeLinkRestartTest : public QObject {
    Q_OBJECT

private:
    RefusingServer m_server;
    NetworkChangeMonitor m_monitor;
    LocalDbProvider m_contacts;
    // A token of its own per run keeps the server's records, which are looked up by token, free of
    // entries from elsewhere.
    QString m_token =
        QStringLiteral("restart-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    QList<ordered_json> m_pushes;

    ChatUserListProvider *link() { return appContainer().read(chatUserListProvider); }
    SocketIoClient *desktop() { return SocketManager::instance().socket(); }

    // The token is appended to the end of the path, so a path passed in has to finish with
    // "token=".
    ordered_json ask(const QString &path) {
        return callTestServer(m_server.origin(), "GET",
                              path + QString::fromLatin1(QUrl::toPercentEncoding(m_token)));
    }
    int joins() {
        return int(ask(QStringLiteral("api/test/link/seen?token="))
                       .value("joinself", ordered_json::array())
                       .size());
    }
    // Connections the server saw since it started: {refused, accepted}.
    QPair<int, int> connections() {
        int refused = 0;
        int accepted = 0;
        // The conditional picks one of the two counters and the increment lands on it. An entry
        // without a "refused" value counts as accepted.
        for (const ordered_json &entry : ask(QStringLiteral("api/test/socket/seen?token="))
                                             .value("connections", ordered_json::array())) {
            (entry.value("refused", false) ? refused : accepted) += 1;
        }
        return {refused, accepted};
    }

    // Expects one join and, matching "--refuse-first 2", two refused connections and one accepted,
    // so {2, 1}. The same numbers hold after a restart because the counts begin again with the new
    // server process.
    bool comesBack() {
        const bool joined = QTest::qWaitFor([this] { return joins() == 1; }, 15000);
        if (!joined) {
            qWarning() << "connections seen:" << connections();
        }
        return joined && connections() == QPair<int, int>(2, 1);
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_server.start());
        Urls::setOrigin(m_server.origin());
        SocketIoOptions fast;
        fast.reconnectionDelay = 50;
        fast.reconnectionDelayMax = 200;
        fast.timeout = 3000;
        fast.ackTimeout = 1500;
        SocketManager::setOptions(fast);
        PrefStore::init();
        PrefStore::clear();
        PrefUtils::setToken(m_token);
        PrefUtils::setUserId(QStringLiteral("7"));
        PrefUtils::setdeviceId(m_token + QStringLiteral("-device"));
        link()->setNetworkMonitor(&m_monitor);
        link()->hooks().posUpdate = [this](const ordered_json &payload) {
            m_pushes.append(payload);
        };
    }

    void refusedTwiceAfterEachStart() {
        SocketManager::instance().setAuthToken(m_token);
        link()->initializeSocket(&m_contacts);
        QVERIFY(comesBack());

        m_server.stop();
        // The drop has to be noticed before the server returns, or a later connected() could still
        // speak of the old connection.
        QTRY_VERIFY_WITH_TIMEOUT(!desktop()->connected(), 5000);
        QVERIFY(m_server.start());
        QVERIFY(comesBack());
        QVERIFY(desktop()->connected());

        // What the server pushes now reaches the link.
        const ordered_json sent =
            callTestServer(m_server.origin(), "POST", QStringLiteral("api/test/socket/emit"),
                           {{"token", m_token.toStdString()},
                            {"event", "pos_update"},
                            {"args", ordered_json::array({{{"action", "invoice_update"}}})}});
        QCOMPARE(sent.value("sent", 0), 1);
        QTRY_COMPARE_WITH_TIMEOUT(m_pushes.size(), 1, 5000);
        QCOMPARE(m_pushes.first().value("action", std::string()), "invoice_update");
    }

    void cleanupTestCase() {
        link()->disconnectSocket();
        // The monitor is a member of this test object, so the link has to let go of its pointer
        // before the object is destroyed.
        link()->setNetworkMonitor(nullptr);
        m_server.stop();
    }
};

QTEST_MAIN(RealtimeLinkRestartTest)
#include "test_realtime_link_restart.moc"
