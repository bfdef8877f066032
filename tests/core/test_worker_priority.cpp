/*
 * Checks that background work gives way to the thread that started it, by reading nice values from
 * the Linux kernel. One case lowers a plain thread step by step, the other looks up the socket
 * client's own thread by name. On other platforms both cases skip.
 */
#include <QDir>
#include <QFile>
#include <QTest>

#include <thread>

#include "core/async/WorkerPriority.h"
#include "core/realtime/SocketIoClient.h"

#if defined(Q_OS_LINUX)
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace {

#if defined(Q_OS_LINUX)
// Linux keeps a nice value per thread, and a thread id here selects just that one. A higher number
// means a lower priority, with 19 the lowest.
int niceOf(long tid) {
    return getpriority(PRIO_PROCESS, id_t(tid));
}

long currentTid() {
    return syscall(SYS_gettid);
}

// The thread of this process with that name, or 0.
long threadNamed(const QString &name) {
    // The kernel lists one directory per thread here. Its comm file holds the name, cut to 15
    // characters, and a newline, hence the trim. A thread may end between listing and opening, so
    // a failed open is passed over.
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(tid + QStringLiteral("/comm")));
        if (comm.open(QIODevice::ReadOnly) && QString::fromUtf8(comm.readAll()).trimmed() == name) {
            return tid.toLong();
        }
    }
    return 0;
}
#endif

}  // namespace

class WorkerPriorityTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void lowersOnlyTheCallingThreadAndStopsAtTheLowest() {
#if defined(Q_OS_LINUX)
        const int mainBefore = niceOf(currentTid());
        // From 19 there is no lower step, so the comparison of before and after could not hold.
        if (mainBefore == 19) {
            QSKIP("already at the lowest priority");
        }
        int before = 0;
        int once = 0;
        int last = 0;
        bool allTaken = true;
        // The worker only records values; they are checked after join(), on the test's own thread.
        std::thread worker([&] {
            before = niceOf(currentTid());
            allTaken = lowerCurrentThreadPriority();
            once = niceOf(currentTid());
            // Enough calls to reach the lowest from the highest (-20), and one past it.
            for (int i = 0; i < 4; ++i) {
                // The call stands before the && so that an earlier failure does not stop the
                // lowering.
                allTaken = lowerCurrentThreadPriority() && allTaken;
            }
            last = niceOf(currentTid());
        });
        worker.join();
        // Includes the call made at the lowest value already: it must report success too.
        QVERIFY(allTaken);
        QVERIFY(once > before);
        QCOMPARE(last, 19);
        QCOMPARE(niceOf(currentTid()), mainBefore);
#else
        QSKIP("thread nice values are Linux's");
#endif
    }

    void theRealtimeSocketThreadRunsBelowTheClientsThread() {
#if defined(Q_OS_LINUX)
        if (niceOf(currentTid()) == 19) {
            QSKIP("already at the lowest priority");
        }
        // Nothing listens there: the thread starts with the client all the same.
        SocketIoClient client(QStringLiteral("http://127.0.0.1:9/"));
        long socketThread = 0;
        // The name appears only once the thread is running, and its priority may drop later still,
        // so each is polled for separately.
        QTRY_VERIFY((socketThread = threadNamed(QStringLiteral("realtime socket"))) != 0);
        QTRY_VERIFY(niceOf(socketThread) > niceOf(currentTid()));
#else
        QSKIP("thread nice values are Linux's");
#endif
    }
};

QTEST_GUILESS_MAIN(WorkerPriorityTest)
#include "test_worker_priority.moc"
