#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/un.h>

#include <fcntl.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <utility>

#include "runner/plugins/deep_links/HandOverMessage.h"
#include "runner/plugins/deep_links/SingleInstance.h"

// The instance's socket on the system's calls alone: Qt Network and the libraries it brings
// (Kerberos, the proxy resolver) would be loaded before main for this one socket.

namespace runner {

namespace {

constexpr int kIdleConnectionMs = 5000;

QString systemError() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

// False when the path does not fit a socket address.
bool addressOf(const QString &path, sockaddr_un *address) {
    *address = sockaddr_un{};
    address->sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    if (name.isEmpty() || name.size() >= qsizetype(sizeof(address->sun_path))) {
        return false;
    }
    std::memcpy(address->sun_path, name.constData(), size_t(name.size()));
    return true;
}

// Closes the descriptor it holds when it goes.
struct Descriptor {
    int fd = -1;
    Descriptor() = default;
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    ~Descriptor() { reset(); }
    void reset(int to = -1) {
        if (fd >= 0) {
            ::close(fd);
        }
        fd = to;
    }
};

int remainingMs(const QDeadlineTimer &deadline) {
    return int(qBound(qint64(0), deadline.remainingTime(), qint64(60000)));
}

// Waits for the descriptor to be ready for `events` until the deadline.
bool waitFor(int fd, short events, const QDeadlineTimer &deadline) {
    for (;;) {
        pollfd entry{fd, events, 0};
        const int ready = ::poll(&entry, 1, remainingMs(deadline));
        if (ready > 0) {
            return true;
        }
        if (ready == 0 || errno != EINTR) {
            return false;
        }
    }
}

// Serves one connection of a later launch: one line in, one line back, then closed.
class Connection final : public QObject {
public:
    Connection(int fd, SingleInstance *instance)
        : QObject(instance), m_fd(fd), m_instance(instance), m_readable(fd, QSocketNotifier::Read) {
        m_idle.setSingleShot(true);
        connect(&m_idle, &QTimer::timeout, this, &Connection::close);
        m_idle.start(kIdleConnectionMs);
        connect(&m_readable, &QSocketNotifier::activated, this, &Connection::read);
    }
    ~Connection() override {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

private:
    void read() {
        char chunk[4096];
        for (;;) {
            const ssize_t got = ::recv(m_fd, chunk, sizeof(chunk), 0);
            if (got > 0) {
                m_buffer.append(chunk, qsizetype(got));
                if (m_buffer.size() > SingleInstance::kMaxMessageBytes) {
                    close();
                    Q_EMIT m_instance->badHandOver(QStringLiteral("a hand-over was too long"));
                    return;
                }
                continue;
            }
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                break;
            }
            // The later launch left, or the socket failed: there is no one to answer.
            if (m_buffer.indexOf('\n') < 0) {
                close();
                return;
            }
            break;
        }
        const qsizetype end = m_buffer.indexOf('\n');
        if (end < 0) {
            return;
        }
        QStringList links;
        const bool readable = decodeHandOver(m_buffer.left(end), &links);
        const char *answer = readable ? "ok\n" : "bad\n";
        (void)!::send(m_fd, answer, std::strlen(answer), MSG_NOSIGNAL);
        close();
        if (readable) {
            Q_EMIT m_instance->linksHandedOver(links);
        } else {
            Q_EMIT m_instance->badHandOver(QStringLiteral("a hand-over could not be read"));
        }
    }

    void close() {
        if (m_fd < 0) {
            return;
        }
        m_readable.setEnabled(false);
        m_idle.stop();
        ::close(m_fd);
        m_fd = -1;
        deleteLater();
    }

    int m_fd;
    SingleInstance *m_instance;
    QSocketNotifier m_readable;
    QTimer m_idle;
    QByteArray m_buffer;
};

}  // namespace

// The socket sits in the user's own runtime folder; the peer's credentials say, besides,
// which account the listening process runs as.
bool SingleInstance::serverRunsAsThisUser(qintptr socket, QString *why) {
    ucred peer{};
    socklen_t size = sizeof(peer);
    const int descriptor = int(socket);
    if (descriptor < 0 || ::getsockopt(descriptor, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0) {
        *why = QStringLiteral("its account cannot be told");
        return false;
    }
    if (peer.uid != ::getuid()) {
        *why = QStringLiteral("it runs as another account");
        return false;
    }
    return true;
}

SingleInstance::~SingleInstance() {
    m_accepting.reset();
    if (m_listener >= 0) {
        ::close(m_listener);
        // Still under the lock: the socket is ours to remove.
        ::unlink(QFile::encodeName(m_location.serverName).constData());
    }
}

bool SingleInstance::becomePrimary(QString *error) {
    sockaddr_un address{};
    if (!addressOf(m_location.serverName, &address)) {
        *error = QStringLiteral("the socket's path does not fit: %1").arg(m_location.serverName);
        return false;
    }
    // We hold the lock, so a socket left behind belongs to a run that crashed.
    ::unlink(address.sun_path);
    Descriptor listener;
    listener.reset(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (listener.fd < 0) {
        *error = systemError();
        return false;
    }
    // Made without rights for anyone else, so only this user can connect.
    const mode_t previous = ::umask(0077);
    const int bound =
        ::bind(listener.fd, reinterpret_cast<const sockaddr *>(&address), sizeof(address));
    ::umask(previous);
    if (bound != 0 || ::listen(listener.fd, SOMAXCONN) != 0) {
        *error = systemError();
        return false;
    }
    m_listener = std::exchange(listener.fd, -1);
    m_accepting = std::make_unique<QSocketNotifier>(m_listener, QSocketNotifier::Read);
    connect(m_accepting.get(), &QSocketNotifier::activated, this,
            &SingleInstance::acceptConnections);
    return true;
}

void SingleInstance::acceptConnections() {
    for (;;) {
        const int client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (client >= 0) {
            new Connection(client, this);
        } else if (errno != EINTR) {
            return;
        }
    }
}

bool SingleInstance::handOver(const QStringList &links, QString *error) {
    QDeadlineTimer deadline(m_handOverTimeout);
    sockaddr_un address{};
    if (!addressOf(m_location.serverName, &address)) {
        *error = QStringLiteral("Tandiro is already running but its socket's path does not fit");
        return false;
    }
    Descriptor socket;
    // The running instance may still be starting: its lock comes before its socket.
    for (;;) {
        socket.reset(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
        if (socket.fd >= 0 && ::connect(socket.fd, reinterpret_cast<const sockaddr *>(&address),
                                        sizeof(address)) == 0) {
            break;
        }
        const QString why = systemError();
        if (deadline.hasExpired()) {
            *error = QStringLiteral("Tandiro is already running but does not answer (%1)").arg(why);
            return false;
        }
        QThread::msleep(ulong(qMin(100, remainingMs(deadline))));
    }
    // A server of another account (one that took the name first) gets nothing.
    QString why;
    if (m_serverCheck && !m_serverCheck(socket.fd, &why)) {
        *error = QStringLiteral(
                     "Another program answers in Tandiro's place (%1); the links "
                     "were not handed to it")
                     .arg(why);
        return false;
    }
    ::fcntl(socket.fd, F_SETFL, ::fcntl(socket.fd, F_GETFL) | O_NONBLOCK);
    const QByteArray message = encodeHandOver(links);
    qsizetype sent = 0;
    while (sent < message.size()) {
        const ssize_t wrote = ::send(socket.fd, message.constData() + sent,
                                     size_t(message.size() - sent), MSG_NOSIGNAL);
        if (wrote > 0) {
            sent += qsizetype(wrote);
        } else if (wrote < 0 && errno == EINTR) {
            continue;
        } else if (wrote < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) &&
                   waitFor(socket.fd, POLLOUT, deadline)) {
            continue;
        } else {
            break;
        }
    }
    QByteArray answer;
    while (sent == message.size() && !answer.contains('\n') &&
           waitFor(socket.fd, POLLIN, deadline)) {
        char chunk[256];
        const ssize_t got = ::recv(socket.fd, chunk, sizeof(chunk), 0);
        if (got > 0) {
            answer.append(chunk, qsizetype(got));
        } else if (got == 0 || (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)) {
            break;
        }
    }
    if (answer.trimmed() != "ok") {
        *error = QStringLiteral("Tandiro is already running but did not take the hand-over");
        return false;
    }
    return true;
}

}  // namespace runner
