#pragma once

#include <QString>

#include <memory>

class QLockFile;

namespace runner {

// The lock that makes a launch the running instance. On Unix it is an advisory lock on
// the file: the system drops it when the process ends, however it ends, so no lock is
// ever stale, and taking it writes nothing to disk (a lock file synced to disk held up the
// first frame by tens of milliseconds on a busy disk). Elsewhere it is Qt's lock file.
class InstanceLock {
public:
    enum class Result {
        Taken,
        HeldElsewhere,  // another running launch holds it
        Unavailable,    // no lock can be taken here at all (a read-only folder)
        Refused,        // the path is a link, or a file of another account: not ours to use
    };

    explicit InstanceLock(QString path);
    ~InstanceLock();
    InstanceLock(const InstanceLock &) = delete;
    InstanceLock &operator=(const InstanceLock &) = delete;

    // Does not wait. Held until the lock goes.
    Result tryLock();

private:
    QString m_path;
#ifdef Q_OS_WIN
    std::unique_ptr<QLockFile> m_lock;
#else
    int m_fd = -1;
#endif
};

}  // namespace runner
