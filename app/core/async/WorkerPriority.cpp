#include "core/async/WorkerPriority.h"

#include <QThread>

#include "core/async/ShortTurns.h"

#if defined(Q_OS_LINUX)
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace {

// Far enough below the UI thread that its wake-up preempts this thread on a shared core,
// not so far that the thread starves beside other work (and a lock it holds with it).
constexpr int kNiceStep = 10;
constexpr int kLowestNice = 19;

}  // namespace
#endif

bool lowerCurrentThreadPriority() {
#if defined(Q_OS_LINUX)
    // Each thread has a nice value of its own on Linux; Qt's priorities below normal do
    // nothing there, and its idle priority would starve the thread on a busy machine.
    const auto tid = id_t(syscall(SYS_gettid));
    errno = 0;
    const int now = getpriority(PRIO_PROCESS, tid);
    if (now == -1 && errno != 0) {
        return false;
    }
    if (setpriority(PRIO_PROCESS, tid, std::min(now + kNiceStep, kLowestNice)) != 0) {
        return false;
    }
    // Short turns inherited from the UI thread would let this thread's wake-ups take the
    // core from it again.
    useDefaultTurns();
    return true;
#else
    QThread::currentThread()->setPriority(QThread::LowPriority);
    return true;
#endif
}
