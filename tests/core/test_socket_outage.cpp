#include <QElapsedTimer>
#include <QTest>

#include <nlohmann/json.hpp>

#include "core/realtime/SocketIoClient.h"
#include "support/SocketTestSupport.h"

using nlohmann::ordered_json;
using namespace sockettest;

namespace {

const QStringList kOwnEvents = {"connect", "disconnect", "connect_error"};

QString dumped(const ordered_json &value) {
    return QString::fromStdString(value.dump());
}

}  // namespace

// Outages the shared server must not suffer: each case runs a server of its own
// (pinging every 300 ms, 300 ms to answer) on a free loopback port.
class SocketOutageTest : public QObject {
    Q_OBJECT

    SocketIoOptions options(const QString &token) {
        SocketIoOptions o = fastOptions(token);
        o.timeout = 500;
        return o;
    }

private Q_SLOTS:
    void comesBackWhenTheServerIsRestarted() {
        const quint16 port = freeLoopbackPort();
        QVERIFY(port != 0);
        ServerProcess server(port);
        QVERIFY(server.start());
        const QString token = uniqueToken();
        SocketIoClient socket(server.origin(), options(token));
        EventLog log(&socket, kOwnEvents);
        socket.connect();
        QVERIFY(log.waitFor("connect"));

        server.stop();
        QVERIFY(log.waitFor("disconnect"));
        QVERIFY(socket.active());
        socket.emitEvent("test_while_down", {1});
        QVERIFY(log.waitFor("connect_error"));  // refused while the port is closed

        QVERIFY(server.start());
        QVERIFY(log.waitFor("connect", 2));
        QVERIFY(QTest::qWaitFor(
            [&] {
                const ordered_json s = seen(server.origin(), token);
                return s.is_object() && s["events"].size() == 1;
            },
            5000));
        const ordered_json event = seen(server.origin(), token)["events"][0];
        QCOMPARE(QString::fromStdString(event["event"]), "test_while_down");
        QCOMPARE(dumped(event["args"]), "[1]");
        QCOMPARE(seen(server.origin(), token)["connected"].get<int>(), 1);
    }

    void answersPingsAndNoticesWhenTheyStop() {
        const quint16 port = freeLoopbackPort();
        QVERIFY(port != 0);
        ServerProcess server(port);
        QVERIFY(server.start());
        SocketIoClient socket(server.origin(), options(uniqueToken()));
        EventLog log(&socket, kOwnEvents);
        socket.connect();
        QVERIFY(log.waitFor("connect"));

        // Several ping rounds: a client that did not answer would be dropped by now (a
        // bounded look).
        QTest::qWait(1000);
        QVERIFY(socket.connected());
        QCOMPARE(log.count("disconnect"), 0);

        // A frozen server keeps the socket open but sends nothing.
        server.pause();
        QElapsedTimer clock;
        clock.start();
        QVERIFY(log.waitFor("disconnect", 1, 3000));
        QVERIFY2(clock.elapsed() < 1500, QByteArray::number(clock.elapsed()));
        QCOMPARE(dumped(log.args("disconnect")), R"(["ping timeout"])");
        // Attempts meanwhile hang in the handshake until their time-out.
        QVERIFY(log.waitFor("connect_error", 1, 3000));
        QCOMPARE(dumped(log.args("connect_error")), R"([{"message":"timeout"}])");

        server.resume();
        QVERIFY(log.waitFor("connect", 2, 5000));
        QVERIFY(socket.connected());
    }
};

QTEST_GUILESS_MAIN(SocketOutageTest)
#include "test_socket_outage.moc"
