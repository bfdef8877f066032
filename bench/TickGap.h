#pragma once

#include <functional>

namespace bench {

// The longest gap between ticks of a 1 ms timer on this thread, from the start of `run`
// until settleMs after it reports done, so that what follows the answer (drawing, the
// reply's memory freed) is counted too.
// A run still going after boundMs is cut short. With TANDIRO_BENCH_GAP_TRACE=n set, every
// gap over n ms and the longest are printed with their times on the monotonic clock, the
// clock `perf record -k CLOCK_MONOTONIC` stamps its samples with.
double longestTickGapMs(const std::function<void(std::function<void()> done)> &run, int settleMs,
                        int boundMs = 60000);

// The same gap twice: on the wall clock, and in this thread's own CPU time, which a loaded
// machine does not stretch (time the thread waited for a core is not in it).
struct TickGaps {
    double wallMs = 0;
    double cpuMs = 0;
};
// The longer of each.
TickGaps worstOf(const TickGaps &a, const TickGaps &b);
TickGaps longestTickGaps(const std::function<void(std::function<void()> done)> &run, int settleMs,
                         int boundMs = 60000);

}  // namespace bench
