/*
 * Delivers finished label bytes to a printer over TCP or Bluetooth and reports success as one
 * bool. forPrinter turns a saved printer into a target, and send runs that target's sender behind
 * a guard that lets a single answer through. The network path opens a socket for each send and
 * drives it by signals and one timer; the Bluetooth path goes through a shared link, with pauses
 * around the write. Answers may come before send returns or later from the event loop, so callers
 * must be ready for both.
 */
#include "labels/LabelTarget.h"

#include <QLoggingCategory>
#include <QTcpSocket>
#include <QTimer>

#include <chrono>
#include <exception>

#include "core/async/TimerSource.h"
#include "core/container/ProviderContainer.h"
#include "engine/LogCategory.h"
#include "printing/BluetoothPermissions.h"
#include "printing/BluetoothPrinterLink.h"
#include "printing/NetworkPrinter.h"
#include "printing/PrinterProbe.h"
#include "printing/SavedPrinter.h"

TANDIRO_LOGGING_CATEGORY(lcLabelTarget, "tandiro.labels.target")

namespace {

using namespace std::chrono_literals;

constexpr int kLabelConnectMs = 5000;
// Not a wait of the send: a bound on a write or a close the printer never finishes.
constexpr int kLabelFinishBoundMs = 5000;
constexpr auto kLabelAfterConnect = 500ms;
constexpr auto kLabelAfterWrite = 300ms;
// The link leaves bounding a connect to its caller.
constexpr auto kLabelConnectLimit = 10s;

// The provider holds a pointer to the owning pointer, so the timer source can be exchanged in
// place. labelTimers dereferences twice and looks it up on each call, so an exchange takes effect
// at once.
const Provider<std::unique_ptr<TimerSource>> labelTargetTimers{
    "labelTargetTimers",
    [] { return new std::unique_ptr<TimerSource>(TimerSource::makeSystem()); }};

TimerSource &labelTimers() {
    return **appContainer().read(labelTargetTimers);
}

// One network send in flight.
struct LabelNetworkSend {
    QByteArray bytes;
    QString ip;
    Completion<bool> done;
    QTcpSocket *socket = nullptr;
    QTimer timer;
    qint64 written = 0;
    bool connected = false;
    bool finished = false;

    // Signals are cut off before abort, which could otherwise report a disconnect and come back in
    // here. The socket is deleted later because finish often runs inside one of its own signals.
    // `done` comes last, when everything is already torn down.
    void finish(bool ok, const QString &error = QString()) {
        if (finished) {
            return;
        }
        finished = true;
        timer.stop();
        QObject::disconnect(socket, nullptr, nullptr, nullptr);
        socket->abort();
        socket->deleteLater();
        if (!ok) {
            qCDebug(lcLabelTarget).noquote() << "LAN send error:" << error;
        }
        done(ok);
    }
    // With no bytes to send this is true from the start, so callers that judge success must also
    // know whether the connection was made.
    bool allWritten() const { return written >= bytes.size(); }
    void closeWhenFlushed() {
        if (allWritten() && socket->bytesToWrite() == 0) {
            // The close may complete at once or wait for the event loop. If it is complete, finish
            // is called here; otherwise the disconnected signal does it. Should both happen, the
            // `finished` flag drops the second.
            socket->disconnectFromHost();
            if (socket->state() == QAbstractSocket::UnconnectedState) {
                finish(true);
            }
        }
    }
};

void sendOverNetwork(const QString &ip, quint16 port, const QByteArray &bytes,
                     const Completion<bool> &done) {
    // A refused address is answered before any socket exists.
    if (!PrinterProbe::permits(ip)) {
        qCDebug(lcLabelTarget).noquote()
            << "LAN send error: this build reaches loopback printers only";
        done(false);
        return;
    }
    auto job = std::make_shared<LabelNetworkSend>();
    job->bytes = bytes;
    job->ip = ip;
    job->done = done;
    job->socket = new QTcpSocket();
    job->timer.setSingleShot(true);
    QTcpSocket *socket = job->socket;
    // The socket is every connection's context: once it goes, the lambdas and the job go.
    QObject::connect(&job->timer, &QTimer::timeout, socket, [job] {
        if (!job->connected) {
            job->finish(false, QStringLiteral("Connection timed out"));
        } else {
            // Every byte out and the printer keeps the line open: delivered all the same.
            job->finish(job->allWritten(), QStringLiteral("Write timed out"));
        }
    });
    QObject::connect(socket, &QTcpSocket::connected, socket, [job] {
        job->connected = true;
        // Restarting the same timer replaces the connect limit with the one for writing and
        // closing, so a send can take up to about ten seconds in all.
        job->timer.start(kLabelFinishBoundMs);
        // An empty write would bring no bytesWritten signal, so the close is started directly.
        if (job->bytes.isEmpty()) {
            job->closeWhenFlushed();
        } else if (job->socket->write(job->bytes) != job->bytes.size()) {
            job->finish(false, job->socket->errorString());
        }
    });
    // The bytes may leave in several portions, so the counts are added up; the close waits until
    // all are out.
    QObject::connect(socket, &QTcpSocket::bytesWritten, socket, [job](qint64 count) {
        job->written += count;
        job->closeWhenFlushed();
    });
    // This also sees a printer that hangs up early: with 600 of 1000 bytes written the send fails,
    // with all 1000 it succeeds.
    QObject::connect(socket, &QTcpSocket::disconnected, socket, [job] {
        job->finish(job->allWritten(), QStringLiteral("Connection closed"));
    });
    // When the other side closes, Qt reports it as an error before the disconnected signal, so a
    // normal hang-up has to be told from a real failure here. `connected` keeps a refused
    // connection with an empty payload from counting as success.
    QObject::connect(socket, &QTcpSocket::errorOccurred, socket, [job] {
        // A printer that hangs up once it has every byte has taken the label.
        job->finish(job->connected && job->allWritten() && job->socket->bytesToWrite() == 0,
                    job->socket->errorString());
    });
    job->timer.start(kLabelConnectMs);
    socket->connectToHost(ip, port);
}

void writeOverBluetoothLink(const QByteArray &bytes, const Completion<bool> &done) {
    BluetoothPrinterLink::instance().writeBytes(bytes, [done](bool written) {
        if (!written) {
            qCDebug(lcLabelTarget) << "BT send error: the write failed";
        }
        // The answer is held back 300 ms after the write, for a failed write too, so a caller that
        // starts the next job on this answer leaves the printer that pause.
        labelTimers().schedule(kLabelAfterWrite, [done, written] { done(written); });
    });
}

void sendOverBluetoothLink(const QString &mac, const QByteArray &bytes,
                           const Completion<bool> &done) {
    BluetoothPrinterLink &link = BluetoothPrinterLink::instance();
    if (link.isConnected()) {
        writeOverBluetoothLink(bytes, done);
        return;
    }
    // The first of the connect and the limit answers; the other finds it settled.
    auto settled = std::make_shared<bool>(false);
    // The limit is scheduled before connecting so that its handle exists for the callback to
    // cancel, even if the link answers immediately.
    const auto limit = labelTimers().schedule(kLabelConnectLimit, [settled, mac, done] {
        if (!*settled) {
            *settled = true;
            qCDebug(lcLabelTarget).noquote() << "BT connect failed:" << mac;
            done(false);
        }
    });
    link.connect(mac, [settled, limit, mac, bytes, done](bool connected) {
        // A connection that comes up after the limit is ignored: the caller has already heard
        // false, and printing now could give a second label after a retry.
        if (*settled) {
            return;
        }
        *settled = true;
        labelTimers().cancel(limit);
        if (!connected) {
            qCDebug(lcLabelTarget).noquote() << "BT connect failed:" << mac;
            done(false);
            return;
        }
        // The first write waits 500 ms after a fresh connection; a link that was already open
        // skips this.
        labelTimers().schedule(kLabelAfterConnect,
                               [bytes, done] { writeOverBluetoothLink(bytes, done); });
    });
}

bool hasLabelAddress(const std::optional<QString> &value) {
    return value && !value->isEmpty();
}

}  // namespace

LabelTarget::LabelTarget(QString targetName, Sender sender)
    : name(std::move(targetName)), m_sender(std::move(sender)) {}

void LabelTarget::send(const QByteArray &bytes, Completion<bool> done) const {
    // Whatever happens below, the caller hears exactly once.
    auto answered = std::make_shared<bool>(false);
    const Completion<bool> once([answered, done](bool ok) {
        if (!*answered) {
            *answered = true;
            done(ok);
        }
    });
    // A target built without a sender fails like any other send instead of calling an empty
    // function.
    if (!m_sender) {
        once(false);
        return;
    }
    // A sender may throw after it has already answered; `once` then drops the false sent from the
    // handlers.
    try {
        m_sender(bytes, once);
    } catch (const std::exception &e) {
        qCDebug(lcLabelTarget) << "label send error:" << e.what();
        once(false);
    } catch (...) {
        once(false);
    }
}

LabelTarget LabelTarget::network(const QString &name, const QString &ip, quint16 port) {
    return LabelTarget(name, [ip, port](const QByteArray &bytes, Completion<bool> done) {
        sendOverNetwork(ip, port, bytes, done);
    });
}

LabelTarget LabelTarget::bluetooth(const QString &name, const QString &mac) {
    return LabelTarget(name, [mac](const QByteArray &bytes, Completion<bool> done) {
        sendOverBluetoothLink(mac, bytes, done);
    });
}

// "wifi" needs an IP address; every other type is treated as Bluetooth and needs a MAC address.
// The answer is none when the address is missing or empty, or when the Bluetooth permission is
// denied.
void LabelTarget::forPrinter(const SavedPrinter &printer,
                             Completion<std::optional<LabelTarget>> done) {
    if (printer.type == QLatin1String("wifi")) {
        if (!hasLabelAddress(printer.ip)) {
            done(std::nullopt);
            return;
        }
        done(network(printer.name, *printer.ip, NetworkPrinter::port()));
        return;
    }
    if (!hasLabelAddress(printer.mac)) {
        done(std::nullopt);
        return;
    }
    // Name and address are copied because the permission answer may come after the caller's
    // printer object is gone.
    const QString name = printer.name;
    const QString mac = *printer.mac;
    BluetoothPermissions::_ensureKotBluetoothPermissions([name, mac, done](bool granted) {
        done(granted ? std::optional<LabelTarget>(bluetooth(name, mac)) : std::nullopt);
    });
}

// Exchange the timers before a send starts: a handle from the old source would be cancelled on the
// new one, and the old source is destroyed here.
void LabelTarget::setTimersForTests(std::unique_ptr<TimerSource> timers) {
    *appContainer().read(labelTargetTimers) = std::move(timers);
}
