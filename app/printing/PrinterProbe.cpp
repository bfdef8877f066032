#include "printing/PrinterProbe.h"

#include <QHostAddress>
#include <QTcpSocket>

#include <atomic>
#include <memory>

#include "core/async/TimerSource.h"

namespace {

std::atomic<int> printerProbeRefusals{0};

}  // namespace

bool PrinterProbe::loopbackGuardCompiledIn() {
#ifdef TANDIRO_LOOPBACK_PROBES_ONLY
    return true;
#else
    return false;
#endif
}

bool PrinterProbe::permits(const QString &ip) {
    if (!loopbackGuardCompiledIn()) {
        return true;
    }
    // Only a literal address: a name could resolve anywhere.
    const QHostAddress address(ip);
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
        QObject::disconnect(socket, nullptr, nullptr, nullptr);
        socket->abort();
        socket->deleteLater();
        done(reachable);
    };
    QObject::connect(socket, &QTcpSocket::connected, socket, [answer] { answer(true, false); });
    QObject::connect(socket, &QTcpSocket::errorOccurred, socket,
                     [answer] { answer(false, false); });
    pending->timer = timers.schedule(timeout, [answer] { answer(false, true); });
    socket->connectToHost(ip, port);
}
