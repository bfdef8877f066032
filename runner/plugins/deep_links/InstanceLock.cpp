#include "runner/plugins/deep_links/InstanceLock.h"

#include <QCoreApplication>
#include <QFile>
#include <QLockFile>
#include <QSysInfo>

#ifndef Q_OS_WIN
#include <sys/file.h>
#include <sys/stat.h>

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#endif

namespace runner {

InstanceLock::InstanceLock(QString path) : m_path(std::move(path)) {}

#ifdef Q_OS_WIN

InstanceLock::~InstanceLock() = default;

InstanceLock::Result InstanceLock::tryLock() {
    m_lock = std::make_unique<QLockFile>(m_path);
    // Only a lock whose process has ended is stale, however old it is.
    m_lock->setStaleLockTime(0);
    if (m_lock->tryLock(0)) {
        return Result::Taken;
    }
    const bool held = m_lock->error() == QLockFile::LockFailedError;
    m_lock.reset();
    return held ? Result::HeldElsewhere : Result::Unavailable;
}

#else

InstanceLock::~InstanceLock() {
    // The file stays: removing it would let a later launch lock a file no one else sees.
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

InstanceLock::Result InstanceLock::tryLock() {
    if (m_fd >= 0) {
        return Result::Taken;
    }
    const QByteArray path = QFile::encodeName(m_path);
    // Never through a link, never truncated before it is known to be our own file.
    const int fd =
        ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0600);
    if (fd < 0) {
        return errno == ELOOP ? Result::Refused : Result::Unavailable;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid() ||
        info.st_nlink != 1) {
        ::close(fd);
        return Result::Refused;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        return error == EWOULDBLOCK ? Result::HeldElsewhere : Result::Unavailable;
    }
    // What Qt's lock file would write, so that a build that still takes the lock that way
    // sees this one run and, once it has ended, a stale lock. Not synced to disk: the lock
    // itself is the flock.
    const QByteArray owner = QByteArray::number(QCoreApplication::applicationPid()) + '\n' +
                             QCoreApplication::applicationName().toUtf8() + '\n' +
                             QSysInfo::machineHostName().toUtf8() + '\n' +
                             QSysInfo::machineUniqueId() + '\n' + QSysInfo::bootUniqueId() + '\n';
    if (::ftruncate(fd, 0) == 0) {
        (void)!::write(fd, owner.constData(), size_t(owner.size()));
    }
    m_fd = fd;
    return Result::Taken;
}

#endif

}  // namespace runner
