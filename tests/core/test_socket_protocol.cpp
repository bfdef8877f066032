/*
 * Checks the text forms of the realtime protocol and the timing of reconnection without a server
 * or an open connection. Table-driven cases come in pairs: the function ending in _data fills
 * rows, and QTest runs its partner once per row, fetching the columns by name. Decoded packets are
 * encoded again, so both directions are held to the same text. The backoff cases pass in a fixed
 * draw, which makes the waits exact numbers, or a real random source, where only ranges can be
 * checked. The last pair maps a server origin to its WebSocket address.
 */
#include <QRandomGenerator>
#include <QSet>
#include <QTest>

#include <nlohmann/json.hpp>

#include "core/realtime/EngineIoPacket.h"
#include "core/realtime/ReconnectBackoff.h"
#include "core/realtime/SocketIoClient.h"
#include "core/realtime/SocketIoPacket.h"
#include "models/rules/Json.h"

using nlohmann::ordered_json;
using Type = SocketIoPacket::Type;

// QTest stores row values as QVariants, so the enum and std::string are declared as metatypes to
// serve as column types.
Q_DECLARE_METATYPE(Type)
Q_DECLARE_METATYPE(std::string)

namespace {

// Parses with key order kept, which the byte-for-byte comparisons depend on; malformed text
// throws.
ordered_json j(const char *text) {
    return ordered_json::parse(text);
}

}  // namespace

// The wire texts of the realtime protocol, byte for byte, and the reconnection waits.
class SocketProtocolTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The type digit is followed by the optional parts in a fixed order: attachment count and
    // dash, namespace and comma, ack id, JSON payload. So 212["hello"] reads as type 2, id 12 and
    // payload ["hello"].
    void decodesPackets_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<Type>("type");
        QTest::addColumn<QString>("nsp");
        // A row value must match its column's type exactly, hence the LL suffix on the ids.
        QTest::addColumn<qint64>("id");     // -1: none
        QTest::addColumn<QString>("data");  // empty: none

        QTest::newRow("connect with auth")
            << R"(0{"token":"a"})" << true << Type::Connect << "/" << -1LL << R"({"token":"a"})";
        QTest::newRow("connect bare") << "0" << true << Type::Connect << "/" << -1LL << "";
        // The comma ends the namespace; without one in the text the namespace is "/".
        QTest::newRow("connect other namespace")
            << R"(0/admin,{"sid":"x"})" << true << Type::Connect << "/admin" << -1LL
            << R"({"sid":"x"})";
        QTest::newRow("disconnect") << "1" << true << Type::Disconnect << "/" << -1LL << "";
        QTest::newRow("event") << R"(2["hello",1,{"b":1,"a":2}])" << true << Type::Event << "/"
                               << -1LL << R"(["hello",1,{"b":1,"a":2}])";
        QTest::newRow("event asking for ack")
            << R"(212["hello"])" << true << Type::Event << "/" << 12LL << R"(["hello"])";
        QTest::newRow("namespace and id")
            << R"(2/admin,7["x"])" << true << Type::Event << "/admin" << 7LL << R"(["x"])";
        QTest::newRow("ack") << R"(312["ok",{"n":1}])" << true << Type::Ack << "/" << 12LL
                             << R"(["ok",{"n":1}])";
        QTest::newRow("refusal") << R"(4{"message":"not authorised","data":{"reason":"token"}})"
                                 << true << Type::ConnectError << "/" << -1LL
                                 << R"({"message":"not authorised","data":{"reason":"token"}})";
        // The "1-" announces one attachment. It has to survive the round trip although no
        // attachment is supplied here.
        QTest::newRow("binary event")
            << R"(51-["x",{"_placeholder":true,"num":0}])" << true << Type::BinaryEvent << "/"
            << -1LL << R"(["x",{"_placeholder":true,"num":0}])";
        QTest::newRow("text in unicode")
            << "2[\"नमस्ते\",\"₹\"]" << true << Type::Event << "/" << -1LL << "[\"नमस्ते\",\"₹\"]";

        // For rejected texts only the first two columns count; the others are filler, because a
        // row must supply a value for each column.
        const auto bad = [](const char *name, const char *text) {
            QTest::newRow(name) << text << false << Type::Event << "/" << -1LL << "";
        };
        bad("empty", "");
        bad("unknown type", "7");
        bad("event not a list", R"(2{"a":1})");
        bad("event without name", "2[]");
        bad("event name not text", "2[1]");
        // The 12 is taken as the ack id, which leaves no payload, and an ack needs a list.
        bad("ack without list", "312");
        bad("connect with a list", "0[1]");
        bad("broken json", R"(2["a")");
        bad("disconnect with payload", R"(1{"x":1})");
        bad("binary without count", R"(5["x"])");
        // The id is twenty nines, more than 64 bits can hold. It must be refused, not wrapped
        // round to some other id.
        bad("id overflows", R"(299999999999999999999["x"])");
        bad("trailing garbage", R"(2["a"]x)");
        // Payloads go through the replies' decoder and its depth limit.
        const int deep = rules::kMaxDepth;
        // The event's own list adds one level to the kMaxDepth brackets inside it, so the payload
        // is one level over the limit. The brackets balance, so depth is the reason for the
        // refusal, not syntax.
        QTest::newRow("payload nested too deep")
            << QStringLiteral("2[\"x\",%1%2]").arg(QString(deep, u'['), QString(deep, u']'))
            << false << Type::Event << "/" << -1LL << "";
    }

    void decodesPackets() {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        const auto packet = SocketIoPacket::decode(text.toStdString());
        QCOMPARE(packet.has_value(), valid);
        // A refused text yields no packet, so nothing below may dereference it.
        if (!valid) {
            return;
        }
        QFETCH(Type, type);
        QFETCH(QString, nsp);
        QFETCH(qint64, id);
        QFETCH(QString, data);
        QCOMPARE(packet->type, type);
        QCOMPARE(QString::fromStdString(packet->nsp), nsp);
        QCOMPARE(packet->id.value_or(-1), id);
        QCOMPARE(packet->data.has_value(), !data.isEmpty());
        if (packet->data) {
            // Comparing dumps rather than JSON values makes key order count: {"b":1,"a":2} must
            // not come back sorted.
            QCOMPARE(QString::fromStdString(packet->data->dump()), data);
        }
        // What we read we write back the same way.
        QCOMPARE(QString::fromStdString(packet->encode()), text);
    }

    // The packets are encoded while the table is being filled; the partner function only compares
    // the finished texts.
    void encodesPackets_data() {
        QTest::addColumn<std::string>("encoded");
        QTest::addColumn<QString>("expected");

        QTest::newRow("connect bare") << SocketIoPacket::connect(std::nullopt).encode() << "0";
        QTest::newRow("connect with token")
            << SocketIoPacket::connect(j(R"({"token":"abc"})")).encode() << R"(0{"token":"abc"})";
        QTest::newRow("event with a list of args")
            << SocketIoPacket::event("hello", j(R"([1,"two"])")).encode()
            << R"(2["hello",1,"two"])";
        // An object is passed on as a single argument, whereas the list in the row before was
        // spread into separate arguments.
        QTest::newRow("event with one object, key order kept")
            << SocketIoPacket::event("pos_update", j(R"({"b":1,"a":2})")).encode()
            << R"(2["pos_update",{"b":1,"a":2}])";
        // Since a list is spread, sending one as a single argument takes an outer list: [[1,2]]
        // loses its outer level and leaves [1,2] after the name.
        QTest::newRow("event with one list")
            << SocketIoPacket::event("x", ordered_json::array({j("[1,2]")})).encode()
            << R"(2["x",[1,2]])";
        // The ack id goes directly after the type digit: type 2 and id 5 give 25.
        QTest::newRow("event without args, with ack id")
            << SocketIoPacket::event("x", ordered_json::array(), 5).encode() << R"(25["x"])";
        QTest::newRow("ack") << SocketIoPacket::ack(3, j(R"(["ok"])")).encode() << R"(33["ok"])";
        // A value that is not a list is wrapped in one. Id 0 is a real id and must be written,
        // giving 30, not treated as absent.
        QTest::newRow("ack with one value")
            << SocketIoPacket::ack(0, j("true")).encode() << R"(30[true])";
        QTest::newRow("disconnect") << SocketIoPacket::disconnect().encode() << "1";
        // The byte FF cannot occur in UTF-8, and a strict JSON dump throws on it. The encoder puts
        // the replacement character U+FFFD in its place, so one bad string does not stop the
        // sending.
        QTest::newRow("broken utf-8 does not throw")
            << SocketIoPacket::event("x", ordered_json("a\xff")).encode()
            << QString::fromUtf8("2[\"x\",\"a\xEF\xBF\xBD\"]");
    }

    void encodesPackets() {
        QFETCH(std::string, encoded);
        QFETCH(QString, expected);
        QCOMPARE(QString::fromStdString(encoded), expected);
    }

    void transportPackets() {
        const auto open = EngineIoPacket::decode(R"(0{"sid":"s","pingInterval":300})");
        QVERIFY(open);
        QCOMPARE(open->type, EngineIoPacket::Type::Open);
        QCOMPARE(QString::fromStdString(open->data), R"({"sid":"s","pingInterval":300})");
        const auto ping = EngineIoPacket::decode("2");
        QVERIFY(ping && ping->type == EngineIoPacket::Type::Ping && ping->data.empty());
        // The pong carries the ping's data back; with empty data it is the type digit alone.
        QCOMPARE(
            QString::fromStdString(EngineIoPacket{EngineIoPacket::Type::Pong, ping->data}.encode()),
            "3");
        // Two layers of type digits: the transport's 4 for a message, then the 2 of the event
        // packet inside it.
        QCOMPARE(QString::fromStdString(
                     EngineIoPacket{EngineIoPacket::Type::Message, R"(2["a"])"}.encode()),
                 R"(42["a"])");
        QVERIFY(!EngineIoPacket::decode(""));
        QVERIFY(!EngineIoPacket::decode("9"));
        QVERIFY(!EngineIoPacket::decode("x"));
    }

    void reconnectionWaits_data() {
        QTest::addColumn<double>("random");
        QTest::addColumn<double>("factor");
        QTest::addColumn<QList<int>>("waits");
        // Doubling from 1000 with a ceiling of 5000, spread by +-50 %; a band that reaches
        // the ceiling is cut there and the draw spread over what is left of it.
        QTest::newRow("middle") << 0.5 << 0.5 << QList<int>{1000, 2000, 3500, 3750, 3750, 3750};
        // The third base wait is 4000, with a band of 2000 to 6000 cut to 2000 to 5000; a draw of
        // 0 takes its lower end. From the fourth on the base is 5000 and the band 2500 to 5000.
        QTest::newRow("lowest") << 0.0 << 0.5 << QList<int>{500, 1000, 2000, 2500, 2500, 2500};
        // Third wait: 2000 + 0.75 * 3000 = 4250. Later ones: 2500 + 0.75 * 2500 = 4375.
        QTest::newRow("high") << 0.75 << 0.5 << QList<int>{1250, 2500, 4250, 4375, 4375, 4375};
        // A draw just under 1 stays below the ceiling: 2000 + 0.999 * 3000 = 4997, and the later
        // 4997.5 comes out as 4997, so the fraction is dropped.
        QTest::newRow("highest") << 0.999 << 0.5 << QList<int>{1499, 2998, 4997, 4997, 4997};
        // With a factor of 0 the band has no width and the plain doubling shows, held at 5000.
        QTest::newRow("no spread") << 0.0 << 0.0 << QList<int>{1000, 2000, 4000, 5000, 5000};
    }

    void reconnectionWaits() {
        QFETCH(double, random);
        QFETCH(double, factor);
        QFETCH(QList<int>, waits);
        ReconnectBackoff backoff(1000, 5000, factor, [random] { return random; });
        QList<int> got;
        for (qsizetype i = 0; i < waits.size(); ++i) {
            got.append(backoff.next());
        }
        QCOMPARE(got, waits);
        // A reset must bring back the first wait, however many steps went before.
        backoff.reset();
        QCOMPARE(backoff.next(), waits.first());
    }

    void waitsStayInTheirBandWithTheSystemRandom() {
        SocketIoOptions defaults;
        // No random source is passed, so the backoff has to use its own.
        ReconnectBackoff backoff(defaults.reconnectionDelay, defaults.reconnectionDelayMax,
                                 defaults.randomizationFactor, nullptr);
        for (int round = 0; round < 200; ++round) {
            backoff.reset();
            const int first = backoff.next();
            QVERIFY2(first >= 500 && first <= 1500, QByteArray::number(first));
            // Forty more doublings of 1000 pass the range of a 32-bit int after 22 steps, so this
            // also shows that a long outage cannot turn the wait negative or past the ceiling.
            for (int i = 0; i < 40; ++i) {
                const int wait = backoff.next();
                QVERIFY(wait >= 0 && wait <= 5000);
            }
        }
        // At the ceiling the waits still differ, so devices that lost the server together
        // do not retry in step.
        ReconnectBackoff spread(defaults.reconnectionDelay, defaults.reconnectionDelayMax,
                                defaults.randomizationFactor,
                                [] { return QRandomGenerator::global()->generateDouble(); });
        // The base reaches the ceiling at the fourth wait; ten steps leave that phase well behind
        // before sampling starts.
        for (int i = 0; i < 10; ++i) {
            spread.next();
        }
        QSet<int> atCeiling;
        for (int i = 0; i < 50; ++i) {
            const int wait = spread.next();
            QVERIFY2(wait >= 2500 && wait <= 5000, QByteArray::number(wait));
            atCeiling.insert(wait);
        }
        // Fifty draws over about 2500 possible values rarely coincide, so the limit of 25 leaves
        // ample room for chance while still catching waits that bunch at the ceiling.
        QVERIFY2(atCeiling.size() > 25, QByteArray::number(atCeiling.size()));
    }

    void endpointForTheOrigin_data() {
        QTest::addColumn<QString>("origin");
        QTest::addColumn<QString>("url");
        QTest::newRow("http") << "http://127.0.0.1:3000/"
                              << "ws://127.0.0.1:3000/socket.io/?EIO=4&transport=websocket";
        QTest::newRow("https") << "https://shop.example/"
                               << "wss://shop.example/socket.io/?EIO=4&transport=websocket";
        // The port is kept but the origin's own path is dropped: the socket path starts at the
        // root, not under /base/.
        QTest::newRow("path and port")
            << "https://shop.example:8443/base/"
            << "wss://shop.example:8443/socket.io/?EIO=4&transport=websocket";
        // A scheme other than http or https gives an empty URL, which prints as an empty string.
        QTest::newRow("not a web origin") << "ftp://shop.example/"
                                          << "";
    }

    void endpointForTheOrigin() {
        QFETCH(QString, origin);
        QFETCH(QString, url);
        QCOMPARE(SocketIoClient::endpointFor(origin, QStringLiteral("/socket.io/")).toString(),
                 url);
    }
};

QTEST_GUILESS_MAIN(SocketProtocolTest)
#include "test_socket_protocol.moc"
