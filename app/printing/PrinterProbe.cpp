/*
 * Tests whether a TCP port accepts a connection, behind a guard that can limit targets to
 * loopback. open() asks permits() before it creates a socket, then lets the socket's signals and a
 * timer race for one shared answer. The guard flag and the refusal count are process-wide atomics,
 * so a change through setLoopbackOnly() applies to each later check.
 */
#include "printing/PrinterProbe.h"

#include <QHostAddress>
#include <QTcpSocket>

#include <atomic>
#include <memory>

#include "core/async/TimerSource.h"

namespace {

std::atomic<int> printerProbeRefusals{0};
// -1 until read from the environment; then 0 or 1.
std::atomic<int> printerProbeLoopbackOnly{-1};

}  // namespace

bool PrinterProbe::loopbackOnly() {
    int on = printerProbeLoopbackOnly.load();
    if (on < 0) {
        on = qEnvironmentVariableIntValue("TANDIRO_PRINTERS_LOOPBACK_ONLY") != 0 ? 1 : 0;
        printerProbeLoopbackOnly.store(on);
    }
    return on == 1;
}

void PrinterProbe::setLoopbackOnly(bool on) {
    printerProbeLoopbackOnly.store(on ? 1 : 0);
}

bool PrinterProbe::permits(const QString &ip) {
    if (!loopbackOnly()) {
        return true;
    }
    // Only a literal address: a name could resolve anywhere.
    const QHostAddress address(ip);
    // Text that is not an IP literal, "localhost" included, parses to a null address and is
    // refused.
    if (!address.isNull() && address.isLoopback()) {
        return true;
    }
    ++printerProbeRefusals;
    return false;
}

int PrinterProbe::refusals() {
    return printerProbeRefusals.load();
}

void PrinterProbe::open(const QString &ip, quint16 port, std::chrono::milliseconds timeout,
                        TimerSource &timers, Completion<bool> done) {
    if (!permits(ip)) {
        done(false);
        return;
    }
    auto *socket = new QTcpSocket();
    struct Pending {
        bool answered = false;
        TimerSource::Handle timer = 0;
    };
    // Shared because the lambda below is copied into two signal connections and the timer; all
    // copies must see the same flag.
    auto pending = std::make_shared<Pending>();
    TimerSource *clock = &timers;
    auto answer = [socket, done, pending, clock](bool reachable, bool fromTimer) {
        if (pending->answered) {
            return;
        }
        pending->answered = true;
        if (!fromTimer) {
            clock->cancel(pending->timer);
        }
        // Disconnected first so that abort() cannot call back in here. The socket may be emitting
        // right now, so its deletion waits for the event loop.
        QObject::disconnect(socket, nullptr, nullptr, nullptr);
        socket->abort();
        socket->deleteLater();
        done(reachable);
    };
    QObject::connect(socket, &QTcpSocket::connected, socket, [answer] { answer(true, false); });
    QObject::connect(socket, &QTcpSocket::errorOccurred, socket,
                     [answer] { answer(false, false); });
    // Scheduled before connecting, so that an immediate error already finds a handle to cancel.
    pending->timer = timers.schedule(timeout, [answer] { answer(false, true); });
    socket->connectToHost(ip, port);
}
