#include "TickGap.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>

namespace bench {

double longestTickGapMs(const std::function<void(std::function<void()> done)> &run, int settleMs,
                        int boundMs) {
    QEventLoop loop;
    QElapsedTimer clock;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(1);
    qint64 last = 0;
    qint64 longest = 0;
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - last);
        last = now;
    });
    clock.start();
    tick.start();
    QTimer::singleShot(boundMs, &loop, &QEventLoop::quit);  // a run that never ends
    run([&] { QTimer::singleShot(settleMs, &loop, &QEventLoop::quit); });
    loop.exec();
    longest = std::max(longest, clock.nsecsElapsed() - last);
    return double(longest) / 1e6;
}

}  // namespace bench
