#include "core/async/ShortTurns.h"

#include <QtGlobal>

#if defined(Q_OS_LINUX)
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>

namespace {

// The kernel's own layout (the first version of it, which every kernel with the call reads).
struct SchedAttr {
    std::uint32_t size = sizeof(SchedAttr);
    std::uint32_t policy = 0;
    std::uint64_t flags = 0;
    std::int32_t nice = 0;
    std::uint32_t priority = 0;
    std::uint64_t runtime = 0;
    std::uint64_t deadline = 0;
    std::uint64_t period = 0;
};

constexpr std::uint32_t kSchedOther = 0;
constexpr std::uint32_t kSchedBatch = 3;
constexpr std::uint64_t kResetOnFork = 0x01;

// Shorter than other programs' turns, so that a woken UI thread takes the core from them,
// and long enough that its own turns of a few milliseconds are seldom cut (each cut waits
// out another program's turn). Measured on a machine whose default is 2.8 ms.
constexpr std::uint64_t kShortTurnNs = 2'000'000;

// The calling thread's turn length as the kernel reports it; 0 where it reports none.
std::uint64_t currentTurn() {
    SchedAttr attr;
    return syscall(SYS_sched_getattr, 0, &attr, sizeof(attr), 0) == 0 ? attr.runtime : 0;
}

// The turn length of the calling thread; 0 asks for the default. Only for the ordinary
// policies: a real-time or idle thread is left as it is.
bool setTurn(std::uint64_t runtimeNs) {
    SchedAttr attr;
    if (syscall(SYS_sched_getattr, 0, &attr, sizeof(attr), 0) != 0) {
        return false;
    }
    if (attr.policy != kSchedOther && attr.policy != kSchedBatch) {
        return false;
    }
    attr.size = sizeof(attr);
    attr.flags &= kResetOnFork;
    attr.runtime = runtimeNs;
    attr.deadline = 0;
    attr.period = 0;
    return syscall(SYS_sched_setattr, 0, &attr, 0) == 0;
}

}  // namespace

bool askForShortTurns() {
    // The default shrinks with fewer cores (1.5 ms on two): never more than three quarters
    // of it.
    std::uint64_t turn = kShortTurnNs;
    if (const std::uint64_t standard = currentTurn(); standard > 0) {
        turn = std::min(turn, standard / 4 * 3);
    }
    return setTurn(turn);
}

bool useDefaultTurns() {
    return setTurn(0);
}
#else
bool askForShortTurns() {
    return false;
}

bool useDefaultTurns() {
    return false;
}
#endif
