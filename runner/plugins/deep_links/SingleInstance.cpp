/*
 * Decides whether a launch becomes the running instance or passes its links to the one already
 * running. start() tries the lock first, and the result picks between listening, handing over and
 * running alone. That decision and the default location serve every platform, while the socket
 * code here is for Windows and uses Qt's local sockets. There a hand-over is one encoded line
 * answered with "ok" or "bad", which serve() turns into a signal of the running instance.
 */
#include "runner/plugins/deep_links/SingleInstance.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QStandardPaths>

#ifdef Q_OS_WIN
#include <QDeadlineTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QTimer>
#else
#include <QSocketNotifier>
#endif

#include "engine/LogCategory.h"
#include "runner/plugins/deep_links/HandOverMessage.h"
#include "runner/plugins/deep_links/InstanceFolder.h"

TANDIRO_LOGGING_CATEGORY(lcInstance, "tandiro.runner.instance")

namespace runner {

#ifdef Q_OS_WIN
// The account's security id as text, else the tag of its name (SingleInstanceWin.cpp).
QString windowsUserTag();
#endif

namespace {

#ifdef Q_OS_WIN
// Counted once from the moment a connection is served: arriving data does not restart it, so a
// client that sends in slow pieces is cut off too.
constexpr int kIdleConnectionMs = 5000;

// Serves one connection of a later launch: one line in, one line back.
void serve(QLocalSocket *socket, SingleInstance *instance) {
    auto *idle = new QTimer(socket);
    idle->setSingleShot(true);
    QObject::connect(idle, &QTimer::timeout, socket, &QLocalSocket::abort);
    idle->start(kIdleConnectionMs);
    QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    // A line may arrive in several pieces, so the buffer has to outlive each readyRead call; the
    // handler's shared pointer keeps it.
    auto buffer = std::make_shared<QByteArray>();
    QObject::connect(socket, &QLocalSocket::readyRead, instance, [socket, instance, buffer]() {
        buffer->append(socket->readAll());
        // The whole buffer counts, newline included: 65536 bytes pass, 65537 are dropped without
        // an answer even if they hold a complete line.
        if (buffer->size() > SingleInstance::kMaxMessageBytes) {
            socket->abort();
            Q_EMIT instance->badHandOver(QStringLiteral("a hand-over was too long"));
            return;
        }
        const qsizetype end = buffer->indexOf('\n');
        if (end < 0) {
            return;
        }
        QStringList links;
        if (decodeHandOver(buffer->left(end), &links)) {
            socket->write("ok\n");
            Q_EMIT instance->linksHandedOver(links);
        } else {
            socket->write("bad\n");
            Q_EMIT instance->badHandOver(QStringLiteral("a hand-over could not be read"));
        }
        // Emptied so that bytes arriving before the disconnect do not decode the same line again.
        buffer->clear();
        // Unlike abort(), this lets the answer still waiting to be written go out first.
        socket->disconnectFromServer();
    });
}
#endif

}  // namespace

SingleInstance::Location SingleInstance::defaultLocation() {
    const QString tag = instancefolder::tag();
#ifdef Q_OS_WIN
    // Pipe names are machine-wide; the user's security id keeps users apart, and the
    // server's account is checked before anything is sent.
    return {QStringLiteral("Tandiro-") + windowsUserTag() + QLatin1Char('-') + tag,
            QDir::temp().filePath(QStringLiteral("Tandiro-%1.lock").arg(tag))};
#else
    QString why;
    const std::optional<QString> folder = instancefolder::choose(&why);
    if (!folder) {
        return {{}, {}, why};
    }
    const QDir dir(*folder);
    return {dir.filePath(QStringLiteral("tandiro-%1.sock").arg(tag)),
            dir.filePath(QStringLiteral("tandiro-%1.lock").arg(tag))};
#endif
}

SingleInstance::SingleInstance(Location location, QObject *parent)
    : QObject(parent), m_location(std::move(location)) {}

// The error text is set only along with Role::Failed. Primary does not promise that later launches
// can reach this one: those cases are logged and the launch carries on.
SingleInstance::Role SingleInstance::start(const QStringList &links, QString *error) {
    if (!m_location.problem.isEmpty()) {
        qCWarning(lcInstance).noquote() << "no private place for the single instance (" +
                                               m_location.problem +
                                               "); this launch runs on its own";
        return Role::Primary;
    }
    QDir().mkpath(QFileInfo(m_location.lockFile).path());
    m_lock = std::make_unique<InstanceLock>(m_location.lockFile);
    const InstanceLock::Result locked = m_lock->tryLock();
    if (locked == InstanceLock::Result::Refused) {
        // Planted by someone else: neither written to nor waited for, and no socket beside it.
        qCWarning(lcInstance).noquote()
            << "the single-instance lock" << m_location.lockFile
            << "is a link or another account's file; this launch runs on its own";
        m_lock.reset();
        return Role::Primary;
    }
    // The lock is kept even when listening fails, so a later launch finds it held, gets no
    // connection and ends as Failed after its time-out.
    if (locked == InstanceLock::Result::Taken) {
        QString why;
        if (!becomePrimary(&why)) {
            qCWarning(lcInstance).noquote() << "later launches cannot reach this one:" << why;
        }
        return Role::Primary;
    }
    if (locked == InstanceLock::Result::Unavailable) {
        // No lock can be taken here at all (a read-only folder): run on our own.
        qCWarning(lcInstance).noquote()
            << "no single-instance lock in" << QFileInfo(m_location.lockFile).path();
        m_lock.reset();
        QString why;
        becomePrimary(&why);
        return Role::Primary;
    }
    // Only HeldElsewhere gets this far, so another launch owns the lock and handing over is all
    // that is left.
    m_lock.reset();
    return handOver(links, error) ? Role::HandedOver : Role::Failed;
}

#ifdef Q_OS_WIN

SingleInstance::~SingleInstance() {
    // Listening ends while the lock is still held, since members are destroyed after this body.
    if (m_server) {
        m_server->close();
    }
}

bool SingleInstance::becomePrimary(QString *error) {
    // We hold the lock, so a socket left behind belongs to a run that crashed.
    QLocalServer::removeServer(m_location.serverName);
    m_server = std::make_unique<QLocalServer>();
    // Must be set before listen(), which creates the pipe with these access rights.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_location.serverName)) {
        *error = m_server->errorString();
        m_server.reset();
        return false;
    }
    connect(m_server.get(), &QLocalServer::newConnection, this, &SingleInstance::acceptConnections);
    return true;
}

void SingleInstance::acceptConnections() {
    // One signal may stand for several waiting connections, so the queue is emptied until it
    // returns null.
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        serve(socket, this);
    }
}

bool SingleInstance::handOver(const QStringList &links, QString *error) {
    // One deadline covers connecting, sending and waiting for the answer.
    QDeadlineTimer deadline(m_handOverTimeout);
    QLocalSocket socket;
    // The running instance may still be starting: its lock comes before its socket.
    for (;;) {
        socket.connectToServer(m_location.serverName);
        // A try waits at most 500 ms, or less near the end: with 200 ms left it waits 200. The
        // deadline is tested after the try, so at least one is made even with a very short
        // time-out.
        if (socket.waitForConnected(int(qMin<qint64>(500, deadline.remainingTime())))) {
            break;
        }
        if (deadline.hasExpired()) {
            *error = QStringLiteral("Tandiro is already running but does not answer (%1)")
                         .arg(socket.errorString());
            return false;
        }
        QThread::msleep(100);
    }
    // A server of another account (one that took the name first) gets nothing.
    QString why;
    // Has to come before the write below, which sends the links. An empty check function skips
    // this step.
    if (m_serverCheck && !m_serverCheck(socket.socketDescriptor(), &why)) {
        socket.abort();
        *error = QStringLiteral(
                     "Another program answers in Tandiro's place (%1); the links "
                     "were not handed to it")
                     .arg(why);
        return false;
    }
    socket.write(encodeHandOver(links));
    QByteArray answer;
    while (!answer.contains('\n') && !deadline.hasExpired()) {
        // The result is ignored because it is also false when nothing is left to write, as on a
        // second round after a partial answer.
        socket.waitForBytesWritten(int(deadline.remainingTime()));
        if (!socket.waitForReadyRead(int(deadline.remainingTime()))) {
            break;
        }
        answer += socket.readAll();
    }
    socket.abort();
    // "ok\n" trims to "ok" and succeeds; "bad\n", or nothing at all after a time-out or
    // disconnect, counts as a failure.
    if (answer.trimmed() != "ok") {
        *error = QStringLiteral("Tandiro is already running but did not take the hand-over");
        return false;
    }
    return true;
}

#endif  // Q_OS_WIN

}  // namespace runner
