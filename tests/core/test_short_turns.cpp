/*
 * Checks that askForShortTurns shortens the scheduler turn of the thread that calls it and of
 * threads started from it, and that lowerCurrentThreadPriority brings back the default. The
 * request is made on a temporary thread, so the main thread keeps its own turn as the value to
 * compare with. Results are read after join, when the writes from the other threads are visible.
 */
#include <QTest>

#include <cstdint>
#include <thread>

#include "core/async/ShortTurns.h"
#include "core/async/WorkerPriority.h"

#if defined(Q_OS_LINUX)
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace {

#if defined(Q_OS_LINUX)
// The calling thread's turn length as the kernel reports it (0 where it reports none).
std::uint64_t turnOfThisThread() {
    // The fields follow the kernel's own layout for this call: 4+4+8+4+4+8+8+8 = 48 bytes. The
    // size passed below tells the kernel how much it may fill, so order and widths must stay.
    struct {
        std::uint32_t size, policy;
        std::uint64_t flags;
        std::int32_t nice;
        std::uint32_t priority;
        std::uint64_t runtime, deadline, period;
    } attr{};
    if (syscall(SYS_sched_getattr, 0, &attr, sizeof(attr), 0) != 0) {
        return 0;
    }
    return attr.runtime;
}
#endif

}  // namespace

class ShortTurnsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void onlyTheCallingThreadAndWhatItStartsTakeShortTurns() {
#if defined(Q_OS_LINUX)
        const std::uint64_t mainBefore = turnOfThisThread();
        bool asked = false;
        std::uint64_t own = 0;
        std::uint64_t started = 0;
        std::thread ui([&] {
            asked = askForShortTurns();
            own = turnOfThisThread();
            // A Linux thread takes its creator's scheduling settings, so this one must start after
            // the request.
            std::thread([&] { started = turnOfThisThread(); }).join();
        });
        ui.join();
        if (!asked || own == 0 || own == mainBefore) {
            QSKIP("this kernel keeps no turn length per thread");
        }
        QVERIFY(own < mainBefore);
        QCOMPARE(started, own);
        QCOMPARE(turnOfThisThread(), mainBefore);
#else
        QSKIP("turn lengths are Linux's");
#endif
    }

    // A worker that gives way to the UI thread must not keep the turns it inherited from it.
    void aLoweredWorkerTakesDefaultTurnsAgain() {
#if defined(Q_OS_LINUX)
        const std::uint64_t defaultTurn = turnOfThisThread();
        bool asked = false;
        std::uint64_t inherited = 0;
        std::uint64_t lowered = 0;
        std::thread ui([&] {
            asked = askForShortTurns();
            std::thread([&] {
                inherited = turnOfThisThread();
                // Lowering acts on the calling thread, so it runs inside the worker, between the
                // two readings.
                lowerCurrentThreadPriority();
                lowered = turnOfThisThread();
            }).join();
        });
        ui.join();
        if (!asked || inherited == 0 || inherited == defaultTurn) {
            QSKIP("this kernel keeps no turn length per thread");
        }
        QCOMPARE(lowered, defaultTurn);
#else
        QSKIP("turn lengths are Linux's");
#endif
    }
};

QTEST_GUILESS_MAIN(ShortTurnsTest)
#include "test_short_turns.moc"
