#include "TickGap.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QHash>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <deque>
#include <memory>
#include <vector>

namespace bench {

namespace {

qint64 threadCpuNs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// With TANDIRO_BENCH_GAP_EVENTS set beside the trace, what a traced gap's turn delivered:
// each event's time until the next delivery began (its own time, not its nested events'),
// summed by receiver class and event type. A turn's own code between events falls to the
// event before it.
class TurnEvents final : public QObject {
public:
    explicit TurnEvents(const QElapsedTimer &clock) : m_clock(clock) {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~TurnEvents() override { QCoreApplication::instance()->removeEventFilter(this); }

    void startTurn(qint64 now) {
        m_marks.clear();
        m_names.clear();
        m_marks.push_back({now, "(turn start)", -1});
    }
    void print(qint64 end) const {
        struct Spent {
            qint64 all = 0;
            qint64 longest = 0;
            int count = 0;
        };
        QHash<QByteArray, Spent> spent;
        for (std::size_t i = 0; i < m_marks.size(); ++i) {
            const qint64 until = i + 1 < m_marks.size() ? m_marks[i + 1].at : end;
            const QByteArray key =
                QByteArray(m_marks[i].what) + ' ' + QByteArray::number(m_marks[i].type);
            Spent &entry = spent[key];
            entry.all += until - m_marks[i].at;
            entry.longest = std::max(entry.longest, until - m_marks[i].at);
            ++entry.count;
        }
        std::vector<std::pair<qint64, QByteArray>> top;
        for (auto it = spent.cbegin(); it != spent.cend(); ++it) {
            top.emplace_back(it.value().all, it.key());
        }
        std::sort(top.begin(), top.end(), std::greater<>());
        // Each as: receiver class, event type, its time in all (ms), how many, the longest.
        std::fprintf(stderr, "  %zu deliveries:", m_marks.size() - 1);
        for (std::size_t i = 0; i < std::min<std::size_t>(top.size(), 10); ++i) {
            const Spent &entry = spent.value(top[i].second);
            std::fprintf(stderr, " %s %.2f x%d (%.2f);", top[i].second.constData(),
                         double(entry.all) / 1e6, entry.count, double(entry.longest) / 1e6);
        }
        std::fprintf(stderr, "\n");
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        const char *what = watched->metaObject()->className();
        if (m_named) {
            m_names.push_back(QByteArray(what) + '#' + watched->objectName().toUtf8());
            what = m_names.back().constData();
        }
        m_marks.push_back({m_clock.nsecsElapsed(), what, int(event->type())});
        return false;
    }

private:
    struct Mark {
        qint64 at;
        const char *what;
        int type;
    };
    const QElapsedTimer &m_clock;
    std::vector<Mark> m_marks;
    // With TANDIRO_BENCH_GAP_EVENTS=names, receivers by class and object name.
    const bool m_named = qgetenv("TANDIRO_BENCH_GAP_EVENTS") == "names";
    std::deque<QByteArray> m_names;
};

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
    std::unique_ptr<TurnEvents> events;
    if (traceOver > 0 && !qEnvironmentVariableIsEmpty("TANDIRO_BENCH_GAP_EVENTS")) {
        events = std::make_unique<TurnEvents>(clock);
    }
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        const qint64 now = clock.nsecsElapsed();
        const qint64 cpu = threadCpuNs();
        if (traceOver > 0 && (now - last > traceOver || cpu - lastCpu > traceOver)) {
            traceGap(last, now, "gap", cpu - lastCpu);
            if (events) {
                events->print(now);
            }
        }
        if (events) {
            events->startTurn(now);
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
