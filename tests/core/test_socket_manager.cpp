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
};

QTEST_GUILESS_MAIN(SocketManagerTest)
#include "test_socket_manager.moc"
