#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "Benchmarks.h"
#include "ReplyServer.h"
#include "TickGap.h"
#include "core/container/ProviderContainer.h"
#include "core/gateway/Urls.h"
#include "reports/screens/ExportDownloadManagerPage.h"
#include "state/AddBusinesProvider.h"

// The export manager holding a long history while a poll brings page 1 again with a few
// jobs changed: the longest stall of the UI thread, against the plain transfer of the page.

namespace bench {

namespace {

#ifdef NDEBUG
constexpr int kJobs = 1000;
#else
// A debug build only shows the path runs (the smoke run of the tests): listing 1,000 jobs
// page by page takes it a minute on a busy machine.
constexpr int kJobs = 200;
#endif
constexpr int kPageSize = 10;
constexpr int kPages = kJobs / kPageSize;

// A page of the history; with `turned`, three of page 1's jobs have moved on (two finished,
// one failed), so that polls alternate between the two states.
QByteArray historyPage(int page, bool turned) {
    using nlohmann::json;
    json rows = json::array();
    for (int i = 0; i < kPageSize; ++i) {
        const int n = (page - 1) * kPageSize + i;
        std::string status = n < 5 ? "processing" : (n % 7 == 3 ? "failed" : "completed");
        if (turned && n < 3) {
            status = n == 2 ? "failed" : "completed";
        }
        char day[16];
        std::snprintf(day, sizeof day, "2026-%02d-%02d", n % 12 + 1, n % 28 + 1);
        rows.push_back({{"id", 50000 - n},
                        {"report_name", "Sales report " + std::to_string(n)},
                        {"file_type", n % 2 == 0 ? "pdf" : "xlsx"},
                        {"status", status},
                        {"can_download", status == "completed"},
                        {"range_key", "this_month"},
                        {"from_date", "2026-03-01"},
                        {"to_date", "2026-03-31"},
                        {"bill_types", json::array({1})},
                        {"bill_count", 10 + n % 300},
                        {"total_amount", 12000 + n},
                        {"file_name", "sales_" + std::to_string(n) + ".pdf"},
                        {"file_size", nullptr},
                        {"error_message", status == "failed" ? json("No bills in the chosen period")
                                                             : json(nullptr)},
                        {"created_by", 1042},
                        {"created_at", std::string(day) + "T06:00:00.000Z"},
                        {"completed_at", nullptr}});
    }
    const json reply = {
        {"status", true},
        {"message", "Export history fetched"},
        {"data", {{"exports", rows}, {"pagination", {{"page", page}, {"total_pages", kPages}}}}}};
    return QByteArray::fromStdString(reply.dump());
}

struct ExportSetup {
    std::unique_ptr<ReplyServer> server;
    quint16 port = 0;

    ExportSetup() {
        prepareScreens();
        ReplyServer::Routes routes;
        // Page 1 first as it was, then as a poll finds it, in turn.
        routes.emplace_back("page=1&limit", historyPage(1, false));
        routes.emplace_back("page=1&limit", historyPage(1, true));
        for (int page = 2; page <= kPages; ++page) {
            routes.emplace_back("page=" + QByteArray::number(page) + "&limit",
                                historyPage(page, false));
        }
        server = std::make_unique<ReplyServer>(std::move(routes));
        port = server->open();
    }
    void use() const { Urls::setOrigin(QStringLiteral("http://127.0.0.1:%1/").arg(port)); }
};

ExportSetup &exportSetup() {
    static ExportSetup setup;
    setup.use();
    return setup;
}

// Runs the UI thread until `ready` or the bound.
bool settleUntil(const std::function<bool()> &ready, int boundMs) {
    QElapsedTimer waited;
    waited.start();
    while (!ready() && waited.elapsed() < boundMs) {
        settleScreens(10);
    }
    return ready();
}

// The manager open on 1,000 jobs, then polled: the poll's reload of page 1 applied and drawn.
void historyPolled(benchmark::State &state) {
    ExportSetup &setup = exportSetup();
    if (setup.port == 0) {
        state.SkipWithError("no port on 127.0.0.1");
        return;
    }
    AddBusinesProvider *business = appContainer().read(addBusinesProvider);
    // The timed reload is the poll: no timer of the state's own runs besides it.
    business->setExportPollTimers({});
    const QString billType = QStringLiteral("1");
    QWidget window;
    window.resize(1280, 900);
    auto *screen = new ExportDownloadManagerPage(billType, &window);
    screen->resize(window.size());
    window.show();
    // The screen's own first load, then the older pages as a user scrolling down asks.
    const bool listed = settleUntil(
        [&] {
            if (!business->exportHistoryLoading() && !business->exportHistoryLoadingMore() &&
                !business->exportJobs().isEmpty() && business->exportJobs().size() < kJobs) {
                business->getExportHistory(billType, QString(), true);
            }
            return !business->exportHistoryLoadingMore() && business->exportJobs().size() == kJobs;
        },
        60000);
    settleScreens(300);
    if (!listed || screen->_visibleItems().size() != kJobs) {
        const std::string error = "the manager listed " +
                                  std::to_string(business->exportJobs().size()) + " jobs, not " +
                                  std::to_string(kJobs);
        state.SkipWithError(error.c_str());
        return;
    }
    TickGaps worst;
    // Each poll finds page 1 as the other state: three jobs change every time.
    for (auto _ : state) {
        const TickGaps gap = longestTickGaps(
            [&](std::function<void()> done) {
                business->getExportHistory(billType, QString(), false, true, screen,
                                           Completion<bool>(screen, [done](bool) { done(); }));
            },
            200);
        worst = worstOf(worst, gap);
    }
    state.counters["stall_ms"] = worst.wallMs;
    state.counters["cpu_stall_ms"] = worst.cpuMs;
}

// Page 1 fetched through a plain network manager that drops what comes.
void historyPlain(benchmark::State &state) {
    QNetworkAccessManager network;
    const QUrl url(QStringLiteral("http://127.0.0.1:%1/api/bills/export/history?page=1&limit=10")
                       .arg(exportSetup().port));
    TickGaps worst;
    for (auto _ : state) {
        qsizetype received = 0;
        const TickGaps gap = longestTickGaps(
            [&](std::function<void()> done) {
                QNetworkReply *reply = network.get(QNetworkRequest(url));
                QObject::connect(reply, &QNetworkReply::finished, reply, [reply, done, &received] {
                    received += reply->readAll().size();
                    reply->deleteLater();
                    done();
                });
            },
            200);
        if (received == 0) {
            state.SkipWithError("the plain transfer brought nothing");
            return;
        }
        worst = worstOf(worst, gap);
    }
    state.counters["stall_ms"] = worst.wallMs;
    state.counters["cpu_stall_ms"] = worst.cpuMs;
}

}  // namespace

void registerExportBenchmarks() {
    benchmark::RegisterBenchmark("exports/history_1000_jobs_poll_stall", historyPolled)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(2);
    benchmark::RegisterBenchmark("exports/history_plain_transfer_stall", historyPlain)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(2);
}

}  // namespace bench
