#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "Benchmarks.h"

// A day at the counter: the day's screens walked round after round in the real home shell
// (bench/day_walk, a process of its own) against the test server's demo data; the figures
// are the walk's resident memory after the last round and after the first.

namespace bench {

namespace {

#ifdef NDEBUG
constexpr int kRounds = 10;
#else
// A debug build only shows that the walk still goes.
constexpr int kRounds = 2;
#endif

// The test server with its demo data on a free port of 127.0.0.1, ended with this object.
class DemoServer {
public:
    DemoServer() {
        const QString ready = m_dir.filePath(QStringLiteral("ready"));
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral("node"),
                        {QStringLiteral(TANDIRO_TEST_SERVER_JS), QStringLiteral("--host"),
                         QStringLiteral("127.0.0.1"), QStringLiteral("--port"), QStringLiteral("0"),
                         QStringLiteral("--ready-file"), ready, QStringLiteral("--demo")});
        if (!m_process.waitForStarted(10000)) {
            return;
        }
        for (int i = 0; i < 300 && m_process.state() == QProcess::Running; ++i) {
            QFile file(ready);
            if (file.open(QIODevice::ReadOnly) && file.size() > 0) {
                m_origin = QString::fromUtf8(file.readAll()).trimmed();
                break;
            }
            m_process.waitForFinished(50);
        }
    }
    ~DemoServer() {
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    Q_DISABLE_COPY_MOVE(DemoServer)

    // Empty when the server did not come up.
    QString origin() const {
        return m_origin.endsWith(QLatin1Char('/')) || m_origin.isEmpty()
                   ? m_origin
                   : m_origin + QLatin1Char('/');
    }

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    QString m_origin;
};

void counterDay(benchmark::State &state) {
    for (auto _ : state) {
        DemoServer server;
        if (server.origin().isEmpty()) {
            state.SkipWithError("the test server did not start (node and its modules?)");
            return;
        }
        QTemporaryDir home;
        QProcessEnvironment env = freshHome(home);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("TANDIRO_SERVER_ORIGIN"), server.origin());
        env.insert(QStringLiteral("TANDIRO_PROBE_HOST"), QStringLiteral("localhost"));
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("tandiro.*.debug=false"));
        QProcess walk;
        walk.setProcessEnvironment(env);
        walk.start(QStringLiteral(TANDIRO_DAY_WALK), {QString::number(kRounds)});
        const bool ended = walk.waitForFinished(kRounds * 120000);
        const QString out = QString::fromLocal8Bit(walk.readAllStandardOutput());
        if (!ended || walk.exitStatus() != QProcess::NormalExit || walk.exitCode() != 0) {
            walk.kill();
            walk.waitForFinished(5000);
            const QString why = QStringLiteral("the day's walk failed: ") +
                                QString::fromLocal8Bit(walk.readAllStandardError()).right(400);
            state.SkipWithError(why.toStdString().c_str());
            return;
        }
        static const QRegularExpression roundLine(
            QStringLiteral("^round (\\d+) resident_kb (\\d+)$"),
            QRegularExpression::MultilineOption);
        double first = 0;
        double last = 0;
        for (auto it = roundLine.globalMatch(out); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            const double mb = m.captured(2).toDouble() / 1024.0;
            (m.captured(1).toInt() == 1 ? first : last) = mb;
        }
        if (first <= 0 || last <= 0) {
            state.SkipWithError("the day's walk reported no rounds");
            return;
        }
        state.counters["resident_mb"] = last;
        state.counters["first_round_mb"] = first;
    }
}

}  // namespace

void registerDayBenchmarks() {
    benchmark::RegisterBenchmark("day/counter_walk", counterDay)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
}

}  // namespace bench
