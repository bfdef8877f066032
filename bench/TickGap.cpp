#include "TickGap.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <ctime>

namespace bench {

namespace {

qint64 threadCpuNs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

}  // namespace

TickGaps longestTickGaps(const std::function<void(std::function<void()> done)> &run, int settleMs,
                         int boundMs) {
    QEventLoop loop;
    QElapsedTimer clock;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(1);
    qint64 last = 0;
    qint64 longest = 0;
    qint64 lastCpu = 0;
    qint64 longestCpu = 0;
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        const qint64 now = clock.nsecsElapsed();
        const qint64 cpu = threadCpuNs();
        longest = std::max(longest, now - last);
        longestCpu = std::max(longestCpu, cpu - lastCpu);
        last = now;
        lastCpu = cpu;
    });
    clock.start();
    lastCpu = threadCpuNs();
    tick.start();
    QTimer::singleShot(boundMs, &loop, &QEventLoop::quit);  // a run that never ends
    run([&] { QTimer::singleShot(settleMs, &loop, &QEventLoop::quit); });
    loop.exec();
    longest = std::max(longest, clock.nsecsElapsed() - last);
    longestCpu = std::max(longestCpu, threadCpuNs() - lastCpu);
    return {double(longest) / 1e6, double(longestCpu) / 1e6};
}

double longestTickGapMs(const std::function<void(std::function<void()> done)> &run, int settleMs,
                        int boundMs) {
    return longestTickGaps(run, settleMs, boundMs).wallMs;
}

}  // namespace bench
