#include <QTest>

#include <nlohmann/json.hpp>

#include "core/container/AppGlobals.h"
#include "core/realtime/SocketIoClient.h"
#include "core/realtime/SocketManager.h"
#include "support/SocketTestSupport.h"

using nlohmann::ordered_json;
using namespace sockettest;

namespace {

bool connectedWith(const QString &token) {
    return QTest::qWaitFor(
        [&] {
            const ordered_json s = seen(sharedOrigin(), token);
            return s.is_object() && s["connected"] == 1;
        },
        5000);
}

}  // namespace

// The one connection of the process, at the server origin, with the current token.
class SocketManagerTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(!sharedOrigin().isEmpty());
        SocketManager::setOptions(fastOptions(QString()));
    }

    void everyoneGetsTheSameConnection() {
        const QString token = uniqueToken();
        socketAuthToken = token;
        SocketIoClient *first = SocketManager::instance().socket();
        SocketIoClient *second = SocketManager::instance().socket();
        QCOMPARE(first, second);
        QCOMPARE(&SocketManager::instance(), &SocketManager::instance());
        QCOMPARE(first->url(), QUrl(QString(sharedOrigin()).replace("http://", "ws://") +
                                    "socket.io/?EIO=4&transport=websocket"));
        // It connects by itself, once.
        QVERIFY(connectedWith(token));
        QCOMPARE(seen(sharedOrigin(), token)["connections"].size(), 1u);
    }

    void everyJoinSendsTheCurrentToken() {
        SocketIoClient *socket = SocketManager::instance().socket();
        QVERIFY(QTest::qWaitFor([&] { return socket->connected(); }, 5000));
        const QString before = QString::fromStdString(
            seen(sharedOrigin(), socketAuthToken)["connections"][0]["token"]);

        // A sign-in while connected, then a lost connection: the reconnection carries
        // the new token.
        const QString signedIn = uniqueToken();
        socketAuthToken = signedIn;
        request(sharedOrigin(), "POST", "api/test/socket/drop",
                {{"token", before.toStdString()}, {"mode", "transport"}});
        QVERIFY(connectedWith(signedIn));

        // Sign-out disconnects the same object; the next sign-in connects it again.
        socket->disconnect();
        QVERIFY(!socket->active());
        const QString nextUser = uniqueToken();
        socketAuthToken = nextUser;
        socket->connect();
        QVERIFY(connectedWith(nextUser));
        QCOMPARE(SocketManager::instance().socket(), socket);
        QVERIFY(QTest::qWaitFor([&] { return seen(sharedOrigin(), signedIn)["connected"] == 0; },
                                5000));
    }

    // A sign-in while joined: the connection joins again with the new token at once,
    // on its own, not at its next loss.
    void aNewTokenRejoinsAtOnce() {
        SocketManager &manager = SocketManager::instance();
        SocketIoClient *socket = manager.socket();
        const QString before = socketAuthToken;
        QVERIFY(connectedWith(before));

        const QString signedIn = uniqueToken();
        QVERIFY(manager.setAuthToken(signedIn));
        QCOMPARE(socketAuthToken, signedIn);
        QVERIFY(connectedWith(signedIn));
        const ordered_json now = seen(sharedOrigin(), signedIn);
        QCOMPARE(now["connections"].size(), 1u);
        QCOMPARE(now["connections"][0]["auth"].dump(),
                 ordered_json({{"token", signedIn.toStdString()}}).dump());
        // The old session left by the client's word, not by a drop.
        QVERIFY(
            QTest::qWaitFor([&] { return seen(sharedOrigin(), before)["connected"] == 0; }, 5000));
        const ordered_json gone = seen(sharedOrigin(), before)["disconnects"];
        QCOMPARE(gone.back().value("reason", std::string()), "client namespace disconnect");
        QCOMPARE(manager.socket(), socket);

        // The same token again changes nothing.
        QVERIFY(!manager.setAuthToken(signedIn));
        QTest::qWait(200);  // nothing is to reconnect: a bounded look
        QCOMPARE(seen(sharedOrigin(), signedIn)["connections"].size(), 1u);
        QCOMPARE(seen(sharedOrigin(), signedIn)["disconnects"].size(), 0u);

        // Signed out: the token is only kept, and the next connect carries it.
        socket->disconnect();
        const QString later = uniqueToken();
        QVERIFY(manager.setAuthToken(later));
        QTest::qWait(200);  // nothing is to connect: a bounded look
        QVERIFY(!socket->active());
        QCOMPARE(seen(sharedOrigin(), later)["connections"].size(), 0u);
        socket->connect();
        QVERIFY(connectedWith(later));
    }
};

QTEST_GUILESS_MAIN(SocketManagerTest)
#include "test_socket_manager.moc"
