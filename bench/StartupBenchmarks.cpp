#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTcpServer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "Benchmarks.h"

namespace bench {

QProcessEnvironment freshHome(const QTemporaryDir &home) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    for (const char *name :
         {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
        const QString dir = home.filePath(QString::fromLatin1(name));
        QDir().mkpath(dir);
        QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        env.insert(QString::fromLatin1(name), dir);
    }
    return env;
}

namespace {

// An origin on 127.0.0.1 where nothing listens: the app starts against nothing.
QString closedOrigin() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    const quint16 port = probe.serverPort();
    probe.close();
    return QStringLiteral("http://127.0.0.1:%1/").arg(port);
}

// From the start of the process until it reports its first painted frame, on the offscreen
// platform with fresh home folders. Negative on failure, with the reason in `error`.
double firstPaintMs(const QString &program, QString &error) {
    QTemporaryDir home;
    QProcessEnvironment env = freshHome(home);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("TANDIRO_TRACE_FIRST_PAINT"), QStringLiteral("1"));
    env.insert(QStringLiteral("TANDIRO_SERVER_ORIGIN"), closedOrigin());
    env.insert(QStringLiteral("TANDIRO_PROBE_HOST"), QStringLiteral("localhost"));
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("tandiro.*.debug=false"));
    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::MergedChannels);
    QElapsedTimer clock;
    clock.start();
    process.start(program, {});
    QByteArray seen;
    double elapsed = -1;
    while (process.waitForReadyRead(30000)) {
        seen += process.readAll();
        if (seen.contains("first frame painted")) {
            elapsed = double(clock.nsecsElapsed()) / 1e6;
            break;
        }
    }
    if (elapsed < 0) {
        error = QStringLiteral("no first frame: ") + QString::fromLocal8Bit(seen.right(400));
    }
    process.terminate();
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished(5000);
    }
    return elapsed;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The app and the bare window started in turn, so a change of the machine's load falls on
// both alike; the figures are the medians of each.
void coldStarts(benchmark::State &state) {
    constexpr int kPairs = 15;
    std::vector<double> app;
    std::vector<double> bare;
    for (auto _ : state) {
        for (int i = 0; i < kPairs; ++i) {
            QString error;
            const double appMs = firstPaintMs(QStringLiteral(TANDIRO_BIN_DIR "/Tandiro"), error);
            const double bareMs =
                appMs < 0 ? -1 : firstPaintMs(QStringLiteral(TANDIRO_BARE_WINDOW), error);
            if (appMs < 0 || bareMs < 0) {
                state.SkipWithError(error.toStdString().c_str());
                return;
            }
            app.push_back(appMs);
            bare.push_back(bareMs);
        }
    }
    state.counters["tandiro_ms"] = median(app);
    state.counters["bare_window_ms"] = median(bare);
}

}  // namespace

void registerStartupBenchmarks() {
    benchmark::RegisterBenchmark("startup/first_paint", coldStarts)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
}

}  // namespace bench
