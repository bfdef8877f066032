#include "TickGap.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace bench {

namespace {

qint64 threadCpuNs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

}  // namespace

TickGaps worstOf(const TickGaps &a, const TickGaps &b) {
    return {std::max(a.wallMs, b.wallMs), std::max(a.cpuMs, b.cpuMs)};
}

TickGaps longestTickGaps(const std::function<void(std::function<void()> done)> &run, int settleMs,
                         int boundMs) {
    QEventLoop loop;
    QElapsedTimer clock;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(1);
    qint64 last = 0;
    qint64 longest = 0;
    qint64 longestEnd = 0;
    qint64 lastCpu = 0;
    qint64 longestCpu = 0;
    // With the trace on, every gap over this many milliseconds is printed too.
    const qint64 traceOver = qEnvironmentVariableIntValue("TANDIRO_BENCH_GAP_TRACE") * 1'000'000LL;
    timespec started{};
    const auto traceGap = [&](qint64 from, qint64 to, const char *what, qint64 cpuNs = -1) {
        const double base = double(started.tv_sec) + double(started.tv_nsec) / 1e9;
        std::fprintf(stderr, "%s %.3f ms: %.6f,%.6f", what, double(to - from) / 1e6,
                     base + double(from) / 1e9, base + double(to) / 1e9);
        if (cpuNs >= 0) {
            std::fprintf(stderr, " cpu %.3f ms", double(cpuNs) / 1e6);
        }
        std::fprintf(stderr, "\n");
    };
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        const qint64 now = clock.nsecsElapsed();
        const qint64 cpu = threadCpuNs();
        if (traceOver > 0 && (now - last > traceOver || cpu - lastCpu > traceOver)) {
            traceGap(last, now, "gap", cpu - lastCpu);
        }
        if (now - last > longest) {
            longest = now - last;
            longestEnd = now;
        }
        longestCpu = std::max(longestCpu, cpu - lastCpu);
        last = now;
        lastCpu = cpu;
    });
    clock.start();
    clock_gettime(CLOCK_MONOTONIC, &started);
    lastCpu = threadCpuNs();
    tick.start();
    QTimer::singleShot(boundMs, &loop, &QEventLoop::quit);  // a run that never ends
    run([&] { QTimer::singleShot(settleMs, &loop, &QEventLoop::quit); });
    loop.exec();
    if (const qint64 now = clock.nsecsElapsed(); now - last > longest) {
        longest = now - last;
        longestEnd = now;
    }
    longestCpu = std::max(longestCpu, threadCpuNs() - lastCpu);
    // Where the longest gap lay on the monotonic clock, to cut a profile (perf record -k
    // CLOCK_MONOTONIC) down to the turn that made it.
    if (traceOver > 0) {
        traceGap(longestEnd - longest, longestEnd, "longest gap");
    }
    return {double(longest) / 1e6, double(longestCpu) / 1e6};
}

double longestTickGapMs(const std::function<void(std::function<void()> done)> &run, int settleMs,
                        int boundMs) {
    return longestTickGaps(run, settleMs, boundMs).wallMs;
}

}  // namespace bench
