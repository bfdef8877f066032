#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>

#include "runner/plugins/deep_links/InstanceLock.h"

class QLocalServer;
class QSocketNotifier;

namespace runner {

// One Tandiro per account and data folders. The first launch holds a lock file and
// listens on a local socket that only the same user can open; a later launch hands its
// links to that instance and ends. A place another account planted (a link, a file or
// folder of its own) is reported and never stops the start: the launch runs on its own. On Unix the
// socket is the system's own, not Qt Network's: the executable then loads no network library before
// its first frame.
class SingleInstance final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SingleInstance)
public:
    struct Location {
        QString serverName;  // a socket path on Unix, a pipe name on Windows
        QString lockFile;
        // Why no private place was found (a folder of another account, a link, one open
        // to others); a launch with a problem runs on its own and says so.
        QString problem{};
    };
    enum class Role { Primary, HandedOver, Failed };

    // The location of this account and these data folders: on Linux in the runtime folder
    // when it is the account's own, else in a private folder of its cache; on Windows a
    // pipe named after the user's security id and a lock in the user's temporary folder.
    // A copy started with other data folders gets another location and runs on its own.
    static Location defaultLocation();

    // Whether the instance a later launch reached runs as this user; why not, when not.
    // The links go only to such an instance. `socket` is the connected socket's descriptor
    // (Unix) or the pipe's handle (Windows).
    using ServerCheck = std::function<bool(qintptr socket, QString *why)>;
    void setServerCheck(ServerCheck check) { m_serverCheck = std::move(check); }
    // The system's answer: the peer's user id (Linux), the pipe server's account (Windows).
    static bool serverRunsAsThisUser(qintptr socket, QString *why);

    explicit SingleInstance(Location location, QObject *parent = nullptr);
    ~SingleInstance() override;

    // Becomes the running instance, or hands the links to the one that runs. Blocks for
    // at most the hand-over time-out while a running instance is reached.
    Role start(const QStringList &links, QString *error);

    // How long a later launch waits for the running instance before it gives up.
    static constexpr std::chrono::milliseconds kDefaultHandOverTimeout{5000};
    void setHandOverTimeout(std::chrono::milliseconds timeout) { m_handOverTimeout = timeout; }

    // A hand-over is at most this long; anything longer is dropped.
    static constexpr qint64 kMaxMessageBytes = 64 * 1024;

Q_SIGNALS:
    // A later launch handed over its links (none when it was started without one).
    void linksHandedOver(const QStringList &links);
    void badHandOver(const QString &why);

private:
    bool becomePrimary(QString *error);
    bool handOver(const QStringList &links, QString *error);
    void acceptConnections();

    Location m_location;
    std::chrono::milliseconds m_handOverTimeout = kDefaultHandOverTimeout;
    std::unique_ptr<InstanceLock> m_lock;
#ifdef Q_OS_WIN
    std::unique_ptr<QLocalServer> m_server;
#else
    int m_listener = -1;
    std::unique_ptr<QSocketNotifier> m_accepting;
#endif
    ServerCheck m_serverCheck = &SingleInstance::serverRunsAsThisUser;
};

}  // namespace runner
