/*
 * Reports the longest wall and CPU stalls seen while 10,000 realtime notices arrive, once through
 * SocketIoClient and once through a bare QWebSocket as the baseline. Both benchmarks share one
 * local server, started on first use in its own thread. Each pumps the Qt event loop for up to 10
 * seconds until it is connected, then in each iteration asks for the burst and counts the notices.
 * The handler that counts the last one calls the completion callback that longestTickGaps
 * supplied.
 */
#include <QAtomicInteger>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QThread>
#include <QWebSocket>
#include <QWebSocketServer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <utility>

#include "Benchmarks.h"
#include "TickGap.h"
#include "core/async/WorkerPriority.h"
#include "core/realtime/SocketIoClient.h"

namespace bench {

namespace {

// The server sends this many notices and both benchmarks wait for exactly this many. The
// registered name realtime/burst_10000_stall spells the figure out and does not follow a change
// here.
constexpr int kBurst = 10000;

// A realtime server on 127.0.0.1 in a thread of its own, speaking as much of the protocol
// as a client needs to join, that answers the event "burst" with 10,000 change notices
// written in one go.
class BurstServer final : public QObject {
public:
    quint16 port() const { return m_port; }

    // Built on the first call and never deleted, so the server and its thread last for the rest of
    // the process and both benchmarks use the same port.
    static BurstServer &instance() {
        static BurstServer *server = [] {
            auto *made = new BurstServer;
            made->start();
            return made;
        }();
        return *server;
    }

private:
    void start() {
        auto *thread = new QThread;
        // The object must change threads before the thread starts: the started handler has it as
        // context, so it then runs in the new thread, and m_server and its sockets belong to that
        // thread's event loop.
        moveToThread(thread);
        QObject::connect(thread, &QThread::started, this, [this] {
            // A stand-in for a server on another machine: it must not hold the core the
            // client's threads are woken onto.
            lowerCurrentThreadPriority();
            m_server = new QWebSocketServer(QStringLiteral("bench"),
                                            QWebSocketServer::NonSecureMode, this);
            QObject::connect(m_server, &QWebSocketServer::newConnection, this,
                             [this] { accept(m_server->nextPendingConnection()); });
            // Port 0 lets the system pick a free port. The release store below publishes it to the
            // thread waiting in start(), which takes 0 to mean not listening yet.
            m_server->listen(QHostAddress::LocalHost, 0);
            m_port.storeRelease(m_server->serverPort());
        });
        thread->start();
        while (m_port.loadAcquire() == 0) {
            QThread::msleep(1);
        }
    }

    // Sends the open packet at once, answers a frame starting with 40 with a session, and sends
    // the notices only for the exact text 42["burst"]. An emit with other spacing, or with an ack
    // id after the 42, would get no answer.
    void accept(QWebSocket *socket) {
        QObject::connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QWebSocket::textMessageReceived, socket,
                         [socket](const QString &frame) {
                             if (frame.startsWith(QLatin1String("40"))) {
                                 socket->sendTextMessage(QStringLiteral(R"(40{"sid":"bench"})"));
                             } else if (frame == QLatin1String(R"(42["burst"])")) {
                                 // Nothing returns to the event loop between sends, so the notices
                                 // queue up back to back; i = 7 carries order_id B-7.
                                 for (int i = 0; i < kBurst; ++i) {
                                     socket->sendTextMessage(
                                         QStringLiteral(R"(42["pos_update",{"action":)"
                                                        R"("invoice_update","businessid":"735",)"
                                                        R"("order_id":"B-%1","status":"3"}])")
                                             .arg(i));
                                 }
                             }
                         });
        socket->sendTextMessage(QStringLiteral(
            R"(0{"sid":"bench","upgrades":[],"pingInterval":25000,"pingTimeout":20000})"));
    }

    QWebSocketServer *m_server = nullptr;
    QAtomicInteger<quint16> m_port = 0;
};

QString origin() {
    return QStringLiteral("http://127.0.0.1:%1/").arg(BurstServer::instance().port());
}

// The burst through the app's realtime client, each notice read by a listener as the link
// reads one (its action and order id).
void realtimeBurstStall(benchmark::State &state) {
    SocketIoClient client(origin());
    bool joined = false;
    client.on(QStringLiteral("connect"),
              [&joined](const nlohmann::ordered_json &, const SocketAck &) { joined = true; });
    int heard = 0;
    std::function<void()> finished;
    client.on(QStringLiteral("pos_update"),
              [&](const nlohmann::ordered_json &args, const SocketAck &) {
                  // A notice lacking either field is not counted, which would leave heard short of
                  // kBurst and finished uncalled.
                  if (args.is_array() && !args.empty() && args[0].is_object() &&
                      args[0].contains("order_id") && args[0].contains("action")) {
                      ++heard;
                  }
                  if (heard == kBurst && finished) {
                      // finished is emptied before it is called, so a burst completes once and a
                      // later notice finds nothing to call.
                      std::exchange(finished, nullptr)();
                  }
              });
    client.connect();
    QElapsedTimer waited;
    waited.start();
    while (!joined && waited.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    if (!joined) {
        state.SkipWithError("the client did not join the bench server");
        return;
    }
    TickGaps worst;
    for (auto _ : state) {
        heard = 0;
        const TickGaps gap = longestTickGaps(
            [&](std::function<void()> done) {
                finished = std::move(done);
                client.emitEvent(QStringLiteral("burst"));
            },
            100);
        if (heard != kBurst) {
            state.SkipWithError("the burst did not arrive whole");
            return;
        }
        // Keeps the worst iteration, not the mean: wall gaps of 12, 30 and 18 ms report 30. The
        // wall and CPU maxima may come from different iterations.
        worst.wallMs = std::max(worst.wallMs, gap.wallMs);
        worst.cpuMs = std::max(worst.cpuMs, gap.cpuMs);
    }
    state.counters["stall_ms"] = worst.wallMs;
    state.counters["cpu_stall_ms"] = worst.cpuMs;
}

// The same frames taken by a bare websocket that reads nothing.
void realtimePlainStall(benchmark::State &state) {
    QWebSocket socket;
    int frames = 0;
    std::function<void()> finished;
    // Counting only frames that start with 42 leaves out the open packet, which starts with 0.
    // This socket never sends 40, and the server answers its burst request all the same.
    QObject::connect(&socket, &QWebSocket::textMessageReceived, [&](const QString &frame) {
        if (frame.startsWith(QLatin1String("42"))) {
            ++frames;
        }
        if (frames == kBurst && finished) {
            std::exchange(finished, nullptr)();
        }
    });
    socket.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/socket.io/?EIO=4&transport=websocket")
                         .arg(BurstServer::instance().port())));
    QElapsedTimer waited;
    waited.start();
    while (socket.state() != QAbstractSocket::ConnectedState && waited.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    if (socket.state() != QAbstractSocket::ConnectedState) {
        state.SkipWithError("the websocket did not open");
        return;
    }
    TickGaps worst;
    for (auto _ : state) {
        frames = 0;
        const TickGaps gap = longestTickGaps(
            [&](std::function<void()> done) {
                finished = std::move(done);
                socket.sendTextMessage(QStringLiteral(R"(42["burst"])"));
            },
            100);
        if (frames != kBurst) {
            state.SkipWithError("the burst did not arrive whole");
            return;
        }
        worst.wallMs = std::max(worst.wallMs, gap.wallMs);
        worst.cpuMs = std::max(worst.cpuMs, gap.cpuMs);
    }
    state.counters["stall_ms"] = worst.wallMs;
    state.counters["cpu_stall_ms"] = worst.cpuMs;
}

}  // namespace

// Registering does not start the server; that waits until one of the two benchmarks runs.
void registerRealtimeBenchmarks() {
    benchmark::RegisterBenchmark("realtime/burst_10000_stall", realtimeBurstStall)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("realtime/plain_burst_stall", realtimePlainStall)
        ->Unit(benchmark::kMillisecond);
}

}  // namespace bench
