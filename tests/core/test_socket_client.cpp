/*
 * Drives SocketIoClient against a live server and, for failed connections, against a dead port and
 * a silent listener. A test's token ties things together: the client sends it when joining, and
 * the HTTP helpers name it to make the server emit or drop, or to read what the server recorded,
 * so tests sharing one server do not mix. Client events arrive through the Qt event loop, so tests
 * register listeners first, then connect, then wait before they read results. Checks that
 * something does not happen wait for a short fixed time instead.
 */
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <map>
#include <memory>
#include <numeric>
#include <vector>

#include "core/realtime/SocketIoClient.h"
#include "support/SocketTestSupport.h"

using nlohmann::ordered_json;
using namespace sockettest;

namespace {

// Logging all three lets a test also prove that one of them did not come, by a count of 0.
const QStringList kOwnEvents = {"connect", "disconnect", "connect_error"};

// Comparing text makes key order count too, since ordered_json keeps keys as they were inserted,
// and a failed QCOMPARE then prints both values.
QString dumped(const ordered_json &value) {
    return QString::fromStdString(value.dump());
}

// Waits until what the server saw of the token satisfies the check.
template <class F>
bool waitSeen(const QString &token, F check, int ms = 5000) {
    // The wait keeps the event loop turning, so the client goes on working while the server's
    // record is fetched afresh for the next look. The check runs on an object only, because the
    // checks index it by key.
    return QTest::qWaitFor(
        [&] {
            const ordered_json s = seen(sharedOrigin(), token);
            return s.is_object() && check(s);
        },
        ms);
}

ordered_json post(const QString &path, const ordered_json &body) {
    return request(sharedOrigin(), "POST", path, body);
}

}  // namespace

// The client against the real server package of the shared test server.
class SocketClientTest : public QObject {
    Q_OBJECT

    std::unique_ptr<SocketIoClient> client(const QString &token) {
        // The client comes back unconnected, so a test can attach its log and listeners before
        // connect() and miss nothing.
        return std::make_unique<SocketIoClient>(sharedOrigin(), fastOptions(token));
    }

private Q_SLOTS:
    // Qt Test runs this first and skips the tests if it fails, so a missing server shows as one
    // failure rather than a row of timeouts.
    void initTestCase() { QVERIFY(!sharedOrigin().isEmpty()); }

    void connectsWithItsToken() {
        const QString token = uniqueToken();
        auto socket = client(token);
        EventLog log(socket.get(), kOwnEvents);
        QVERIFY(!socket->connected() && !socket->active());
        socket->connect();
        // active() turns true as soon as connect() is called, while connected() has to wait for
        // the server's answer and the "connect" event.
        QVERIFY(socket->active());
        QVERIFY(log.waitFor("connect"));
        QVERIFY(socket->connected());
        QCOMPARE(dumped(log.args("connect")), "[]");

        const ordered_json s = seen(sharedOrigin(), token);
        QCOMPARE(s["connected"].get<int>(), 1);
        QCOMPARE(s["connections"].size(), 1u);
        QCOMPARE(dumped(s["connections"][0]["auth"]), dumped({{"token", token.toStdString()}}));
        QCOMPARE(log.count("connect_error"), 0);
        // Asking again while connected opens nothing new.
        socket->connect();
        QTest::qWait(100);  // nothing new is to open: a bounded look
        QCOMPARE(seen(sharedOrigin(), token)["connections"].size(), 1u);
    }

    void eventsTravelBothWays() {
        const QString token = uniqueToken();
        auto socket = client(token);
        EventLog log(socket.get(), {"connect", "test_echo", "test_notice"});
        socket->connect();
        QVERIFY(log.waitFor("connect"));

        // The values are picked to show damage in transit: "z" before "a" reveals sorted keys,
        // "118.00" a string turned into a number, the Hindi word a broken encoding, and null a
        // dropped argument.
        const ordered_json sent =
            ordered_json::parse(R"([{"bill":"B-1","total":"118.00","z":1,"a":2},2,"नमस्ते",null])");
        QVERIFY(socket->emitEvent("test_echo", sent));
        QVERIFY(log.waitFor("test_echo"));
        QCOMPARE(dumped(log.args("test_echo")), dumped(sent));

        const ordered_json notice = ordered_json::parse(R"([{"b":1,"a":[1.5,"x"]},"two"])");
        const ordered_json reply =
            post("api/test/socket/emit",
                 {{"token", token.toStdString()}, {"event", "test_notice"}, {"args", notice}});
        QCOMPARE(reply["sent"].get<int>(), 1);
        QVERIFY(log.waitFor("test_notice"));
        QCOMPARE(dumped(log.args("test_notice")), dumped(notice));

        // A notice far larger than one turn's read comes whole.
        const ordered_json large = ordered_json::array({std::string(300000, 'x'), "end"});
        post("api/test/socket/emit",
             {{"token", token.toStdString()}, {"event", "test_notice"}, {"args", large}});
        // waitFor counts from the start of the log, so 2 means the second notice in all, which
        // args then reads at index 1.
        QVERIFY(log.waitFor("test_notice", 2));
        QCOMPARE(dumped(log.args("test_notice", 1)), dumped(large));

        // One value that is not a list travels as the one argument.
        QVERIFY(socket->emitEvent("test_echo", {{"only", true}}));
        QVERIFY(log.waitFor("test_echo", 2));
        QCOMPARE(dumped(log.args("test_echo", 1)), R"([{"only":true}])");
    }

    // A burst of events is handled in order over many turns of the loop, a few ms each,
    // and what the transport carried before it closed still comes before "disconnect".
    void aBurstIsHandledInSlices() {
        const QString token = uniqueToken();
        auto socket = client(token);
        EventLog log(socket.get(), {"connect"});
        socket->connect();
        QVERIFY(log.waitFor("connect"));

        int turn = 0;
        QTimer turns;
        turns.setInterval(0);
        // A zero-interval timer fires as the event loop goes round, so turn numbers the passes and
        // perTurn can tell which events were handled in the same one.
        QObject::connect(&turns, &QTimer::timeout, [&] { ++turn; });
        turns.start();
        std::vector<int> order;
        std::map<int, int> perTurn;
        // Starts at -1 so that a disconnect arriving before any event, which would store 0,
        // differs from no disconnect at all.
        int disconnectedAfter = -1;
        bool offThread = false;
        socket->on("test_burst", [&](const ordered_json &args, const SocketAck &) {
            // With repeat, a running number from 0 follows the given args, so the first event
            // carries ["x",0] and the last ["x",299]. That number is what proves the order.
            order.push_back(args.at(1).get<int>());
            ++perTurn[turn];
            // thread() is the test object's own thread. One call on another thread is enough to
            // keep the flag set.
            offThread = offThread || QThread::currentThread() != thread();
            // A listener that costs a millisecond: a slice of a few ms holds a few.
            QElapsedTimer spent;
            spent.start();
            while (spent.nsecsElapsed() < 1'000'000) {
            }
        });
        socket->on("disconnect", [&](const ordered_json &, const SocketAck &) {
            disconnectedAfter = int(order.size());
        });
        constexpr int kBurst = 300;
        post("api/test/socket/emit", {{"token", token.toStdString()},
                                      {"event", "test_burst"},
                                      {"args", {"x"}},
                                      {"repeat", kBurst}});
        // The drop follows the burst at once, so the transport can close while many events still
        // wait in the client. At about 1 ms each, 300 events take some 300 ms to handle.
        post("api/test/socket/drop", {{"token", token.toStdString()}, {"mode", "transport"}});
        QVERIFY(QTest::qWaitFor([&] { return disconnectedAfter >= 0; }, 10000));

        // The count was taken inside the "disconnect" listener, so equality means that no event
        // was lost or came after it.
        QCOMPARE(disconnectedAfter, kBurst);
        QVERIFY(!offThread);
        std::vector<int> expected(kBurst);
        std::iota(expected.begin(), expected.end(), 0);
        QVERIFY(order == expected);
        int most = 0;
        for (const auto &[t, n] : perTurn) {
            most = std::max(most, n);
        }
        // With at most 8 events in a turn, the 300 need at least 38 turns, which leaves room for
        // other work on the thread between them.
        QVERIFY2(most <= 8, QByteArray::number(most));
    }

    // A client deleted while a burst still comes in ends its socket on the socket's
    // thread: the server sees the connection close, and nothing is heard afterwards.
    void aClientDeletedMidBurstClosesItsSocket() {
        const QString token = uniqueToken();
        auto socket = client(token);
        EventLog log(socket.get(), {"connect"});
        socket->connect();
        QVERIFY(log.waitFor("connect"));
        int heard = 0;
        socket->on("test_burst", [&](const ordered_json &, const SocketAck &) { ++heard; });
        post("api/test/socket/emit", {{"token", token.toStdString()},
                                      {"event", "test_burst"},
                                      {"args", {std::string(200, 'x')}},
                                      {"repeat", 20000}});
        // Waiting for the first event makes sure the burst is under way, and 20000 events are
        // enough that plenty are still to come when the client is deleted.
        QTRY_VERIFY_WITH_TIMEOUT(heard > 0, 10000);
        socket.reset();
        // waitSeen below runs the event loop, so a delivery still queued for the deleted client
        // would raise heard above this copy.
        const int atDelete = heard;
        QVERIFY(waitSeen(token, [](const ordered_json &s) {
            return s["connected"] == 0 && s["disconnects"].size() == 1;
        }));
        QCOMPARE(heard, atDelete);
    }

    // A listener that disconnects in the middle of a burst still reads the event it was
    // given, and hears nothing more of the burst.
    void aListenerMayDisconnectMidBurst() {
        const QString token = uniqueToken();
        auto socket = client(token);
        EventLog log(socket.get(), kOwnEvents);
        socket->connect();
        QVERIFY(log.waitFor("connect"));
        std::vector<int> heard;
        socket->on("test_burst", [&](const ordered_json &args, const SocketAck &) {
            if (args.at(1).get<int>() == 50) {
                // The disconnect happens inside the listener's own call, and args is read again
                // just after it, so the client must keep the event alive until the listener
                // returns.
                socket->disconnect();
            }
            heard.push_back(args.at(1).get<int>());
        });
        post("api/test/socket/emit", {{"token", token.toStdString()},
                                      {"event", "test_burst"},
                                      {"args", {std::string(100, 'x')}},
                                      {"repeat", 2000}});
        QVERIFY(log.waitFor("disconnect"));
        QTest::qWait(200);  // the rest of the burst would show by now: a bounded look
        // Event 50 is still recorded after its disconnect, so the list runs from 0 to 50, which is
        // 51 entries.
        std::vector<int> expected(51);
        std::iota(expected.begin(), expected.end(), 0);
        QVERIFY(heard == expected);
        QCOMPARE(dumped(log.args("disconnect")), R"(["io client disconnect"])");
        QCOMPARE(log.count("disconnect"), 1);
    }

    void acknowledgementsTravelBothWays() {
        const QString token = uniqueToken();
        auto socket = client(token);
        EventLog log(socket.get(), {"connect"});
        socket->connect();
        QVERIFY(log.waitFor("connect"));

        // The server's answer to ours.
        std::vector<SocketAckReply> replies;
        // The callback collects replies in a vector, so an answer shows as an entry and its
        // contents can be checked after the wait.
        QVERIFY(socket->emitWithAck("test_ack", ordered_json::array({{{"n", 1}}}), nullptr,
                                    [&](const SocketAckReply &r) { replies.push_back(r); }));
        QVERIFY(QTest::qWaitFor([&] { return !replies.empty(); }, 5000));
        QVERIFY(replies[0].ok);
        QCOMPARE(dumped(replies[0].args), R"(["ok",{"event":"test_ack","args":[{"n":1}]}])");

        // Our answer to the server's.
        int asked = 0;
        // Starts true so that false can come only from the listener having run and found that the
        // server asked for no answer.
        bool wantedWithoutAsking = true;
        socket->on("test_ask", [&](const ordered_json &args, const SocketAck &ack) {
            ++asked;
            // Arguments given as a list become the reply, here ["got",7]. The server's record must
            // still hold this first answer after the second call.
            ack(ordered_json::array({"got", args[0]}));
            ack("a second answer is never sent");
        });
        socket->on("test_tell", [&](const ordered_json &, const SocketAck &ack) {
            wantedWithoutAsking = ack.wanted();
        });
        post("api/test/socket/emit",
             {{"token", token.toStdString()}, {"event", "test_ask"}, {"args", {7}}, {"ack", true}});
        post("api/test/socket/emit", {{"token", token.toStdString()}, {"event", "test_tell"}});
        // The server records the answer after the client has sent it, so the record is polled
        // until it is there.
        QVERIFY(waitSeen(token, [](const ordered_json &s) { return s["acks"].size() == 1; }));
        const ordered_json ack = seen(sharedOrigin(), token)["acks"][0];
        QVERIFY(ack["error"].is_null());
        QCOMPARE(dumped(ack["reply"]), R"(["got",7])");
        QVERIFY(QTest::qWaitFor([&] { return !wantedWithoutAsking; }, 5000));
        QCOMPARE(asked, 1);
    }

    void comesBackAfterTheServerDropsIt_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<bool>("comesBack");
        // A lost connection is retried by the client itself, but when the server sends it away the
        // client stays down until connect() is called.
        QTest::newRow("connection closed") << "transport"
                                           << "transport close" << true;
        QTest::newRow("sent away") << "server"
                                   << "io server disconnect" << false;
    }

    void comesBackAfterTheServerDropsIt() {
        QFETCH(QString, mode);
        QFETCH(QString, reason);
        QFETCH(bool, comesBack);
        const QString first = uniqueToken();
        const QString second = uniqueToken();
        // The string is shared with the auth callback, so changing it through this pointer is seen
        // by a client that already has its options.
        auto token = std::make_shared<std::string>(first.toStdString());
        SocketIoOptions options = fastOptions(first);
        // The callback builds the join data from the token's value at the time of the call, so a
        // reconnect can send a newer token than the first join did.
        options.auth = [token] { return ordered_json{{"token", *token}}; };
        SocketIoClient socket(sharedOrigin(), options);
        EventLog log(&socket, kOwnEvents);
        socket.connect();
        QVERIFY(log.waitFor("connect"));

        // The token changes while connected (a new sign-in); the next join sends it.
        *token = second.toStdString();
        // The server still knows this connection by the token it joined with, so the drop must
        // name the first one although the shared value has changed.
        const ordered_json dropped = post(
            "api/test/socket/drop", {{"token", first.toStdString()}, {"mode", mode.toStdString()}});
        QCOMPARE(dropped["dropped"].get<int>(), 1);
        QVERIFY(log.waitFor("disconnect"));
        QCOMPARE(dumped(log.args("disconnect")),
                 dumped(ordered_json::array({reason.toStdString()})));
        // Read right after "disconnect", active() already tells whether the client means to come
        // back.
        QCOMPARE(socket.active(), comesBack);
        if (comesBack) {
            QVERIFY(log.waitFor("connect", 2));
            // The server finding the second token connected proves that the retry asked for the
            // token again instead of repeating the first.
            QVERIFY(waitSeen(second, [](const ordered_json &s) { return s["connected"] == 1; }));
        } else {
            // Well past the longest reconnection wait of these options: a bounded look.
            QTest::qWait(400);
            QVERIFY(!socket.connected());
            QCOMPARE(seen(sharedOrigin(), second)["connections"].size(), 0u);
            // Being sent away is not final: an explicit connect() on the same client joins again,
            // now with the second token.
            socket.connect();
            QVERIFY(log.waitFor("connect", 2));
            QCOMPARE(seen(sharedOrigin(), second)["connected"].get<int>(), 1);
        }
        QCOMPARE(log.count("connect_error"), 0);
    }

    void refusalReachesConnectError() {
        // Tokens made with "refuse" are turned down by the test server at the join, which the
        // error below shows.
        const QString token = uniqueToken("refuse");
        auto socket = client(token);
        EventLog log(socket.get(), kOwnEvents);
        socket->connect();
        QVERIFY(log.waitFor("connect_error"));
        // The server's message and its data both reach the listener, so a caller can tell the
        // reason for a refusal.
        QCOMPARE(dumped(log.args("connect_error")),
                 R"([{"message":"not authorised","data":{"reason":"token"}}])");
        QVERIFY(!socket->connected());
        // The same token would be refused again: no attempt until connect().
        QVERIFY(!socket->active());
        QTest::qWait(400);  // no attempt is to follow: a bounded look
        // The refused join is itself on record, so 1 means that single try, and a retry would make
        // it 2.
        QCOMPARE(seen(sharedOrigin(), token)["connections"].size(), 1u);
        QCOMPARE(log.count("connect"), 0);
        // "disconnect" belongs to a session that was joined, so a refused join must not raise it.
        QCOMPARE(log.count("disconnect"), 0);
    }

    void unreachableServerKeepsTrying() {
        const quint16 port = freeLoopbackPort();
        // 0 would mean that no port was found, and the address below would then be useless.
        QVERIFY(port != 0);
        SocketIoClient socket(QStringLiteral("http://127.0.0.1:%1/").arg(port),
                              fastOptions(uniqueToken()));
        EventLog log(&socket, kOwnEvents);
        socket.connect();
        // Three errors mean the first try and at least two retries, all without another call to
        // connect().
        QVERIFY(log.waitFor("connect_error", 3));
        QCOMPARE(QString::fromStdString(log.args("connect_error")[0]["message"]),
                 "websocket error");
        QVERIFY(socket.active());
        socket.disconnect();
        QVERIFY(!socket.active());
        // More than three errors may have come by now, so the count is taken after disconnect()
        // and must then stand still.
        const int errors = log.count("connect_error");
        QTest::qWait(400);  // no attempt is to follow: a bounded look
        QCOMPARE(log.count("connect_error"), errors);
        QCOMPARE(log.count("disconnect"), 0);
    }

    void silentServerTimesOut() {
        // Takes the connection and never says a word.
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
        // Qt makes these sockets children of the server. This vector is declared after it and so
        // is destroyed first, which lets the sockets leave their parent before the server would
        // delete them too.
        std::vector<std::unique_ptr<QTcpSocket>> held;
        QObject::connect(&silent, &QTcpServer::newConnection, [&] {
            // One newConnection signal can stand for several waiting connections, so all are taken
            // until none is left.
            while (QTcpSocket *c = silent.nextPendingConnection()) {
                held.emplace_back(c);
            }
        });
        SocketIoOptions options = fastOptions(uniqueToken());
        options.timeout = 300;
        SocketIoClient socket(QStringLiteral("http://127.0.0.1:%1/").arg(silent.serverPort()),
                              options);
        EventLog log(&socket, kOwnEvents);
        QElapsedTimer clock;
        clock.start();
        socket.connect();
        QVERIFY(log.waitFor("connect_error", 1, 3000));
        // The limit is 300 ms, and the lower bound of 250 leaves room for a timer that fires
        // slightly early while still ruling out an immediate failure.
        QVERIFY(clock.elapsed() >= 250);
        QCOMPARE(dumped(log.args("connect_error")), R"([{"message":"timeout"}])");
        QVERIFY(log.waitFor("connect_error", 2, 3000));
        // A second timeout needs a second try, and that try opened a connection of its own, so at
        // least two are held.
        QVERIFY(held.size() >= 2);
        socket.disconnect();
    }

    void emitsWhileDisconnectedArriveAfterReconnect() {
        const QString token = uniqueToken();
        auto socket = client(token);
        EventLog log(socket.get(), kOwnEvents);
        // Before the first join, too.
        QVERIFY(socket->emitEvent("test_early", {1}));
        socket->connect();
        QVERIFY(log.waitFor("connect"));

        post("api/test/socket/drop", {{"token", token.toStdString()}, {"mode", "transport"}});
        QVERIFY(log.waitFor("disconnect"));
        QVERIFY(!socket->connected());
        std::vector<SocketAckReply> replies;
        // These two are emitted between the drop and the next join, so the client has to hold
        // them, along with the ack callback, until it is connected again.
        socket->emitEvent("test_buffered", {2});
        socket->emitWithAck("test_ack", {3}, nullptr,
                            [&](const SocketAckReply &r) { replies.push_back(r); });
        QVERIFY(log.waitFor("connect", 2));
        QVERIFY(QTest::qWaitFor([&] { return !replies.empty(); }, 5000));
        QVERIFY(replies[0].ok);

        const ordered_json events = seen(sharedOrigin(), token)["events"];
        QStringList names;
        for (const auto &e : events) {
            names << QString::fromStdString(e["event"]);
        }
        // The record under one token spans both connections: test_early went out with the first
        // join, the other two with the second, in the order they were emitted.
        QCOMPARE(names, QStringList({"test_early", "test_buffered", "test_ack"}));
        QCOMPARE(dumped(events[1]["args"]), "[2]");
        QCOMPARE(replies.size(), 1u);
    }

    void lostConnectionAnswersAwaitedAcks() {
        const QString token = uniqueToken();
        auto socket = client(token);
        EventLog log(socket.get(), kOwnEvents);
        socket->connect();
        QVERIFY(log.waitFor("connect"));
        std::vector<SocketAckReply> replies;
        socket->emitWithAck("test_hold", ordered_json::array(), nullptr,
                            [&](const SocketAckReply &r) { replies.push_back(r); });
        // Dropping waits until the server has the event, so the ack is lost after delivery.
        // Without this wait the emit might still be unsent, which is a different case.
        QVERIFY(waitSeen(token, [](const ordered_json &s) { return s["events"].size() == 1; }));
        post("api/test/socket/drop", {{"token", token.toStdString()}, {"mode", "transport"}});
        QVERIFY(QTest::qWaitFor([&] { return !replies.empty(); }, 5000));
        QVERIFY(!replies[0].ok);
        QVERIFY(log.waitFor("connect", 2));
        // By now the client has joined again, and the callback must not have been called a second
        // time for the same emit.
        QCOMPARE(replies.size(), 1u);
    }

    // An ack the server never sends ends as a failure once its time is up, queued time
    // included; an emit still queued then is not sent afterwards.
    void unansweredAcksTimeOut() {
        const QString token = uniqueToken();
        SocketIoOptions options = fastOptions(token);
        options.ackTimeout = 300;
        SocketIoClient socket(sharedOrigin(), options);
        EventLog log(&socket, kOwnEvents);
        std::vector<SocketAckReply> held;
        std::vector<SocketAckReply> queued;
        // Emitted before any connect(), so its 300 ms run out while it is queued and the failure
        // comes without a connection ever being made.
        socket.emitWithAck("test_queued", ordered_json::array(), nullptr,
                           [&](const SocketAckReply &r) { queued.push_back(r); });
        QTRY_COMPARE_WITH_TIMEOUT(queued.size(), 1u, 5000);
        QVERIFY(!queued[0].ok);
        socket.connect();
        QVERIFY(log.waitFor("connect"));
        QElapsedTimer clock;
        clock.start();
        socket.emitWithAck("test_hold", ordered_json::array(), nullptr,
                           [&](const SocketAckReply &r) { held.push_back(r); });
        QVERIFY(QTest::qWaitFor([&] { return !held.empty(); }, 3000));
        QVERIFY(!held[0].ok);
        QVERIFY(clock.elapsed() >= 290);
        // A late ack fails that one emit and leaves the connection up.
        QVERIFY(socket.connected());
        QTest::qWait(100);  // a second answer would show by now: a bounded look
        QCOMPARE(held.size(), 1u);
        QCOMPARE(queued.size(), 1u);
        const ordered_json events = seen(sharedOrigin(), token)["events"];
        QStringList names;
        for (const auto &e : events) {
            names << QString::fromStdString(e["event"]);
        }
        // test_queued had already failed before the join, so sending it then would run on the
        // server something the caller was told had failed.
        QCOMPARE(names, QStringList{"test_hold"});
    }

    void disconnectEndsTheSession() {
        const QString token = uniqueToken();
        auto socket = client(token);
        EventLog log(socket.get(), kOwnEvents);
        socket->connect();
        QVERIFY(log.waitFor("connect"));
        socket->disconnect();
        // The log is read with no wait, so disconnect() must raise the event before it returns.
        QCOMPARE(dumped(log.args("disconnect")), R"(["io client disconnect"])");
        QVERIFY(!socket->active() && !socket->connected());
        QVERIFY(waitSeen(token, [](const ordered_json &s) {
            // The server gives its own reason, which shows that the client told it of the leave
            // rather than just closing the connection.
            return s["disconnects"].size() == 1 &&
                   s["disconnects"][0]["reason"] == "client namespace disconnect";
        }));

        // What waits to be sent when the client is disconnected is dropped, and its
        // ack says so; what is emitted afterwards goes with the next connect.
        std::vector<SocketAckReply> replies;
        socket->emitWithAck("test_ack", {1}, nullptr,
                            [&](const SocketAckReply &r) { replies.push_back(r); });
        socket->disconnect();
        // Again there is no wait: the dropped emit's callback must run inside disconnect(),
        // although the client was already disconnected.
        QCOMPARE(replies.size(), 1u);
        QVERIFY(!replies[0].ok);
        socket->emitEvent("test_after", {2});
        socket->connect();
        QVERIFY(log.waitFor("connect", 2));
        QVERIFY(waitSeen(token, [](const ordered_json &s) { return s["events"].size() == 1; }));
        // The one recorded event is test_after, so the dropped test_ack did not slip out with the
        // new connection.
        QCOMPARE(QString::fromStdString(seen(sharedOrigin(), token)["events"][0]["event"]),
                 "test_after");
        // The second disconnect() found no session to end, so it raised no event of its own.
        QCOMPARE(log.count("disconnect"), 1);
    }

    void listenersComeAndGo() {
        const QString token = uniqueToken();
        auto socket = client(token);
        int byId = 0, byContext = 0, kept = 0;
        const quint64 id =
            socket->on("test_notice", [&](const ordered_json &, const SocketAck &) { ++byId; });
        auto context = std::make_unique<QObject>();
        // This listener is tied to the context object and must stop being called once that object
        // is destroyed, with no call to off().
        socket->on("test_notice", context.get(),
                   [&](const ordered_json &, const SocketAck &) { ++byContext; });
        socket->on("test_notice", [&](const ordered_json &, const SocketAck &) { ++kept; });
        EventLog log(socket.get(), {"connect"});
        socket->connect();
        QVERIFY(log.waitFor("connect"));
        const ordered_json body = {{"token", token.toStdString()}, {"event", "test_notice"}};
        post("api/test/socket/emit", body);
        QVERIFY(QTest::qWaitFor([&] { return kept == 1; }, 5000));
        socket->off(id);
        context.reset();
        post("api/test/socket/emit", body);
        // kept is the control: its second count proves that the second notice arrived, so the
        // other two staying at 1 means they were removed.
        QVERIFY(QTest::qWaitFor([&] { return kept == 2; }, 5000));
        QCOMPARE(byId, 1);
        QCOMPARE(byContext, 1);
        socket->off("test_notice");
        // The connection's own names are not for emitting.
        QVERIFY(!socket->emitEvent("connect"));
        bool refused = false;
        // A refused emit returns false and still answers its callback with a failure, so a caller
        // waiting on the ack is not left hanging.
        QVERIFY(!socket->emitWithAck("disconnect", {}, nullptr,
                                     [&](const SocketAckReply &r) { refused = !r.ok; }));
        QVERIFY(QTest::qWaitFor([&] { return refused; }, 1000));
    }
};

// Sockets and timers need an event loop but no window, so the test runs without a display.
QTEST_GUILESS_MAIN(SocketClientTest)
#include "test_socket_client.moc"
