#include "printing/NetworkPrinter.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QPointer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <memory>

#include "core/container/ProviderContainer.h"
#include "printing/PrinterProbe.h"

namespace {

constexpr int kNetworkConnectTimeoutMs = 5000;
// Not a wait of the send itself: a bound on a close the peer never acknowledges.
constexpr int kNetworkCloseBoundMs = 5000;

const Provider<quint16> networkPrinterPort{
    "networkPrinterPort", [] { return new quint16(NetworkPrinter::kDefaultPort); }};
const Provider<int> networkPrinterWriteStall{
    "networkPrinterWriteStall", [] { return new int(NetworkPrinter::kDefaultWriteStallMs); }};

// One send in flight: the socket, its timer and where it stands.
struct NetworkSend {
    enum class Phase { Connecting, Writing, Waiting, Closing };

    QByteArray bytes;
    QString ip;
    NetworkPrinter::Timing timing;
    Completion<std::optional<QString>> done;
    QTcpSocket *socket = nullptr;
    // A child of the socket: were the job to own it, the timer's connection holding the
    // job would keep both alive after the socket went.
    QTimer *timer = nullptr;
    Phase phase = Phase::Connecting;
    bool finished = false;

    // Answers once, then lets the socket go on a later turn.
    void finish(const std::optional<QString> &error) {
        if (finished) {
            return;
        }
        finished = true;
        timer->stop();
        QObject::disconnect(socket, nullptr, nullptr, nullptr);
        socket->abort();
        socket->deleteLater();
        done(error);
    }
    void fail(const QString &reason) {
        finish(QStringLiteral("Could not reach printer at ") + ip + QStringLiteral(". ") + reason);
    }
    void flushed() {
        phase = Phase::Waiting;
        timer->start(timing.afterFlushMs);
    }
    void close() {
        phase = Phase::Closing;
        if (socket->state() == QAbstractSocket::UnconnectedState) {
            finish(std::nullopt);
            return;
        }
        timer->start(kNetworkCloseBoundMs);
        socket->disconnectFromHost();
        if (socket->state() == QAbstractSocket::UnconnectedState) {
            finish(std::nullopt);
        }
    }
};

}  // namespace

quint16 NetworkPrinter::port() {
    return *appContainer().read(networkPrinterPort);
}

void NetworkPrinter::setPort(quint16 value) {
    *appContainer().read(networkPrinterPort) = value;
}

int NetworkPrinter::writeStallMs() {
    return *appContainer().read(networkPrinterWriteStall);
}

void NetworkPrinter::setWriteStallMs(int ms) {
    *appContainer().read(networkPrinterWriteStall) = ms;
}

void NetworkPrinter::checkReachable(const QString &ip, Completion<bool> done) {
    if (!PrinterProbe::permits(ip)) {
        done(false);
        return;
    }
    auto *socket = new QTcpSocket();
    auto *timer = new QTimer(socket);
    timer->setSingleShot(true);
    auto answered = std::make_shared<bool>(false);
    auto answer = [socket, done, answered](bool reachable) {
        if (*answered) {
            return;
        }
        *answered = true;
        QObject::disconnect(socket, nullptr, nullptr, nullptr);
        socket->abort();
        socket->deleteLater();
        done(reachable);
    };
    QObject::connect(socket, &QTcpSocket::connected, socket, [answer] { answer(true); });
    QObject::connect(socket, &QTcpSocket::errorOccurred, socket, [answer] { answer(false); });
    QObject::connect(timer, &QTimer::timeout, socket, [answer] { answer(false); });
    timer->start(kNetworkConnectTimeoutMs);
    socket->connectToHost(ip, port());
}

void NetworkPrinter::send(const QByteArray &bytes, const QString &ip,
                          Completion<std::optional<QString>> done) {
    Timing timing;
    timing.writeMs = writeStallMs();
    send(bytes, ip, timing, std::move(done));
}

void NetworkPrinter::send(const QByteArray &bytes, const QString &ip, const Timing &timing,
                          Completion<std::optional<QString>> done) {
    if (!PrinterProbe::permits(ip)) {
        done(QStringLiteral("Could not reach printer at ") + ip +
             QStringLiteral(". Refused: this build reaches loopback printers only"));
        return;
    }
    using Phase = NetworkSend::Phase;
    auto job = std::make_shared<NetworkSend>();
    job->bytes = bytes;
    job->ip = ip;
    job->timing = timing;
    job->done = std::move(done);
    // Owned by the application while it runs, so a send still in flight when the app
    // quits goes with it instead of outliving every owner.
    QObject *owner = QCoreApplication::instance();
    job->socket =
        new QTcpSocket(owner && owner->thread() == QThread::currentThread() ? owner : nullptr);
    job->timer = new QTimer(job->socket);
    job->timer->setSingleShot(true);
    // The waits are part of the send: a coarse timer may fire a few per cent early.
    job->timer->setTimerType(Qt::PreciseTimer);
    QTcpSocket *socket = job->socket;

    // Every connection has the socket as its context: once finish() lets the socket
    // go, the lambdas and with them the job go too.
    QObject::connect(job->timer, &QTimer::timeout, socket, [job] {
        switch (job->phase) {
            case Phase::Connecting:
                job->fail(QStringLiteral("Connection timed out"));
                break;
            case Phase::Writing:
                // A printer that accepts and never reads would hold "Printing..." for good.
                job->fail(QStringLiteral("The printer stopped taking data"));
                break;
            case Phase::Waiting:
                job->close();
                break;
            case Phase::Closing:
                job->finish(std::nullopt);
                break;
        }
    });
    QObject::connect(socket, &QTcpSocket::connected, socket, [job] {
        job->timer->stop();
        job->phase = Phase::Writing;
        if (job->bytes.isEmpty()) {
            job->flushed();
        } else if (job->socket->write(job->bytes) != job->bytes.size()) {
            job->fail(job->socket->errorString());
        } else {
            job->timer->start(job->timing.writeMs);
        }
    });
    QObject::connect(socket, &QTcpSocket::bytesWritten, socket, [job](qint64) {
        if (job->phase != Phase::Writing) {
            return;
        }
        if (job->socket->bytesToWrite() == 0) {
            job->flushed();
        } else if (!job->timing.writeFromConnect) {
            job->timer->start(job->timing.writeMs);  // progress: the stall is counted afresh
        }
    });
    QObject::connect(socket, &QTcpSocket::disconnected, socket, [job] {
        if (job->phase == Phase::Closing) {
            job->finish(std::nullopt);
        }
    });
    QObject::connect(socket, &QTcpSocket::errorOccurred, socket, [job] {
        // Once every byte is out, a printer hanging up is its own business and errors
        // of the close are ignored.
        if (job->phase == Phase::Connecting || job->phase == Phase::Writing) {
            job->fail(job->socket->errorString());
        }
    });
    job->timer->start(timing.connectMs);
    socket->connectToHost(ip, port());
}
