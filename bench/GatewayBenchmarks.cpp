/*
 * Takes the longest tick gap while one large stock reply is fetched by three routes: the gateway
 * with a handler that only checks it, the gateway with a reader that builds records, and a bare
 * network manager. The three share one local server, started on first use. Each run keeps its
 * worst gap over the iterations and reports it as the stall_ms counter, apart from the iteration
 * time. The origin set through Urls is shared with the ledger benchmarks, so the gateway runs set
 * it before their first request.
 */
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSemaphore>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>

#include "Benchmarks.h"
#include "Replies.h"
#include "ReplyServer.h"
#include "TickGap.h"
#include "core/gateway/Api.h"
#include "core/gateway/RowsReader.h"
#include "core/gateway/Urls.h"
#include "core/preferences/PrefStore.h"
#include "core/preferences/PrefUtils.h"
#include "models/RowLists.h"

namespace bench {

// The server of the 20,000-row stock reply, kept for the rest of the run.
quint16 stockPort() {
    // The static initialiser runs once, so every caller gets the same port. The server is never
    // deleted, which keeps it listening after the lambda returns.
    static const quint16 port = [] {
        auto *server = new ReplyServer({{QByteArray(), stockReply()}});
        const quint16 opened = server->open();
        if (opened == 0) {
            qFatal("bench: no port on 127.0.0.1 for the reply server");
        }
        return opened;
    }();
    return port;
}

namespace {

// The folder is removed when this object dies, so the benchmarks hold it as a function static.
// Each gateway run has its own, so when both run, the second points the store at a new folder and
// sets the token again.
struct GatewaySetup {
    QTemporaryDir dir;
    GatewaySetup() {
        PrefStore::init(dir.filePath(QStringLiteral("preferences.json")));
        PrefUtils::setToken(QStringLiteral("bench-token"));
    }
};

// A 20,000-row stock page through the app's gateway; the handler only looks at it.
void gatewayStall(benchmark::State &state) {
    static GatewaySetup setup;
    Urls::setOrigin(QStringLiteral("http://127.0.0.1:%1/").arg(stockPort()));
    double worst = 0;
    for (auto _ : state) {
        // Set through a reference by the handler, so a reply that is no object, or a handler that
        // did not run, leaves it false and ends in the error below.
        bool answered = false;
        const double gap = longestTickGapMs(
            [&](std::function<void()> done) {
                Api::request(
                    QStringLiteral("bench stock list"), HttpMethod::get,
                    ApiHandler([&answered](const ApiReply &reply) { answered = reply.isObject(); }),
                    nullptr, QStringLiteral("product/stock/list"), Completion<>(done));
            },
            30);
        if (!answered) {
            state.SkipWithError("the gateway handed over no object");
            return;
        }
        worst = std::max(worst, gap);
    }
    state.counters["stall_ms"] = worst;
}

// The same reply read into records the way the business state reads a stock page: in the
// gateway's body reader, row by row where the body is decoded; the handler only takes the rows.
void gatewayRecordsStall(benchmark::State &state) {
    static GatewaySetup setup;
    Urls::setOrigin(QStringLiteral("http://127.0.0.1:%1/").arg(stockPort()));
    double worst = 0;
    for (auto _ : state) {
        qsizetype rows = 0;
        const double gap = longestTickGapMs(
            [&](std::function<void()> done) {
                Api::requestReading(
                    QStringLiteral("bench stock records"), HttpMethod::get,
                    ApiHandler([&rows](const ApiReply &reply) {
                        // The cast is unchecked, so this type must stay the one given to
                        // rowsReader below. A null read or absent data leaves rows at 0, which the
                        // check after the wait reports.
                        const auto *model = static_cast<const StockListModel *>(reply.read.get());
                        if (model != nullptr && model->data) {
                            StockLists lists;
                            // The model is const, so this copies the list and leaves the model as
                            // it was.
                            lists.all = model->data->data;
                            lists.shown = lists.all;
                            rows = lists.all.size();
                        }
                    }),
                    nullptr, QStringLiteral("product/stock/list"),
                    rowsReader<StockListModel>(
                        [](const ApiReply &, rules::ReadResult<StockListModel> &&model) {
                            // A failed read becomes a null pointer, which the handler tests for. A
                            // good one is moved, not copied, into the shared model.
                            return model ? std::make_shared<const StockListModel>(
                                               std::move(model).value())
                                         : nullptr;
                        }),
                    Completion<>(done));
            },
            30);
        if (rows == 0) {
            state.SkipWithError("the reader made no rows");
            return;
        }
        worst = std::max(worst, gap);
    }
    state.counters["stall_ms"] = worst;
}

// The same transfer with a plain network manager that drops the bytes.
void plainTransferStall(benchmark::State &state) {
    QNetworkAccessManager network;
    const QUrl url(QStringLiteral("http://127.0.0.1:%1/api/product/stock/list").arg(stockPort()));
    double worst = 0;
    for (auto _ : state) {
        qsizetype received = 0;
        const double gap = longestTickGapMs(
            [&](std::function<void()> done) {
                QNetworkReply *reply = network.get(QNetworkRequest(url));
                QObject::connect(reply, &QNetworkReply::finished, reply, [reply, done, &received] {
                    // The body is read before done, because received is compared once the wait
                    // returns. The reply is still emitting finished here, so it is released with
                    // deleteLater and not deleted directly.
                    received = reply->readAll().size();
                    reply->deleteLater();
                    done();
                });
            },
            30);
        if (received != stockReply().size()) {
            state.SkipWithError("the plain transfer came back short");
            return;
        }
        worst = std::max(worst, gap);
    }
    state.counters["stall_ms"] = worst;
}

}  // namespace

void registerGatewayBenchmarks() {
    benchmark::RegisterBenchmark("gateway/stock_reply_stall", gatewayStall)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("gateway/stock_records_stall", gatewayRecordsStall)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("gateway/plain_transfer_stall", plainTransferStall)
        ->Unit(benchmark::kMillisecond);
}

}  // namespace bench
