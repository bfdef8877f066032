/*
 * Runs a party's bill pages through four paths that share one set of generated replies. The paged
 * run opens the real screen and keeps scrolling it, while its baseline fetches the same pages in a
 * chain; both report their worst tick gaps as counters. The read run turns the page bytes into
 * rows, and its baseline only parses them with simdjson. The pages and their server are built when
 * the first ledger benchmark asks for them, and each such call also points the shared gateway
 * origin at that server.
 */
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QWidget>

#include <benchmark/benchmark.h>
#include <simdjson.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Benchmarks.h"
#include "ReplyServer.h"
#include "TickGap.h"
#include "core/container/ProviderContainer.h"
#include "core/gateway/Api.h"
#include "core/gateway/Urls.h"
#include "dues/screens/SaleRecoveryPage.h"
#include "models/rules/Json.h"
#include "state/AddBusinesProvider.h"
#include "state/business/PartyBillRows.h"

// A party's dues ledger of 5,000 sale bills, paged ten at a time as its list nears the end:
// the longest stall of the UI thread while it is opened and flung to the end, and the bills
// read from their replies, each against its baseline in the same run.

namespace bench {

namespace {

#ifdef NDEBUG
constexpr int kBills = 5000;
#else
// A debug build only shows the path runs (the smoke run of the tests): 5,000 bills would
// take it minutes.
constexpr int kBills = 500;
#endif
constexpr int kPageSize = 10;
// The division drops a remainder, so kBills must be a multiple of kPageSize. With 5,005 bills
// there would still be 500 pages, and the paged run would wait for five bills that no page holds.
constexpr int kPages = kBills / kPageSize;
constexpr int kPartyId = 4242;
constexpr int kPagedBoundMs = 300000;

QByteArray billsPage(int page) {
    using nlohmann::json;
    static const char *statuses[] = {"unpaid", "partial", "paid"};
    json bills = json::array();
    for (int i = 0; i < kPageSize; ++i) {
        // Numbers the bills from 0 across the pages: page 1 holds 0 to 9 and page 2 holds 10 to
        // 19, so the ids made from n do not repeat. All other fields follow from n too, so a page
        // has the same content in every run.
        const int n = (page - 1) * kPageSize + i;
        const int total = 200 + (n * 53) % 9000;
        // The three cases must keep the order of statuses, which is indexed by the same n % 3.
        // Bill 4 has a total of 200 + 212 = 412 and falls in case 1, so 206 is received, 206 is
        // due and the status is partial. For an odd total the half is rounded down and the due
        // amount takes the rest.
        const int received = n % 3 == 0 ? 0 : (n % 3 == 1 ? total / 2 : total);
        char day[16];
        // The day goes no higher than 28, so the date is valid in every month. Bill 4 gets
        // 2025-05-05.
        std::snprintf(day, sizeof day, "2025-%02d-%02d", n % 12 + 1, n % 28 + 1);
        bills.push_back({{"id", 700000 + n},
                         {"bill_type", "1"},
                         {"bussiness_id", 735},
                         {"party_id", kPartyId},
                         {"customer_name", "Ramesh Kirana"},
                         {"contact_number", "9876543210"},
                         {"order_id", "ORD-" + std::to_string(700000 + n)},
                         {"invoice_prefix", "INV-"},
                         {"invoice_id", std::to_string(10000 + n)},
                         {"invoice_date", day},
                         {"total_amount", std::to_string(total) + ".00"},
                         {"received_amount", std::to_string(received) + ".00"},
                         {"balance_due_amount", std::to_string(total - received) + ".00"},
                         {"payment_status", statuses[n % 3]},
                         {"total_products", 1 + n % 9},
                         {"createdAt", std::string(day) + "T06:00:00.000Z"}});
    }
    const json reply = {{"status", true},
                        {"message", "Bills"},
                        {"data",
                         {{"bills", bills},
                          {"total", kBills},
                          {"page", page},
                          {"limit", kPageSize},
                          {"totalPages", kPages}}}};
    return QByteArray::fromStdString(reply.dump());
}

struct LedgerSetup {
    std::vector<QByteArray> pages;
    std::unique_ptr<ReplyServer> server;
    quint16 port = 0;

    LedgerSetup() {
        prepareScreens();
        ReplyServer::Routes routes;
        for (int page = 1; page <= kPages; ++page) {
            pages.push_back(billsPage(page));
            // The key ends in &limit so that the key of page 1 is not also the start of page 10's.
            // A request must therefore carry limit straight after page, as the plain run's address
            // does.
            routes.emplace_back("&page=" + QByteArray::number(page) + "&limit", pages.back());
        }
        server = std::make_unique<ReplyServer>(std::move(routes));
        port = server->open();
    }
    // Called on each ledgerSetup() and not just once, because the gateway benchmarks set the same
    // origin to their own server.
    void use() const { Urls::setOrigin(QStringLiteral("http://127.0.0.1:%1/").arg(port)); }
};

LedgerSetup &ledgerSetup() {
    static LedgerSetup setup;
    setup.use();
    return setup;
}

qsizetype shownBills() {
    // Reads the count from the state and not from the screen. A list that was never loaded gives a
    // null entry or list and counts as 0.
    const auto entry = appContainer()
                           .read(addBusinesProvider)
                           ->partyBillPage(QString::number(kPartyId), QStringLiteral("sale"));
    return entry && entry->list ? entry->list->size() : 0;
}

// The ledger's sale section opened at 1280 × 900 and moved to its end every frame until
// all 5,000 bills are shown.
void ledgerPaged(benchmark::State &state) {
    LedgerSetup &setup = ledgerSetup();
    if (setup.port == 0) {
        state.SkipWithError("no port on 127.0.0.1");
        return;
    }
    TickGaps worst;
    for (auto _ : state) {
        state.PauseTiming();
        // Every run opens a ledger that was never read.
        appContainer().read(addBusinesProvider)->clearBillLists();
        // The page becomes a child of this window and is deleted with it. The timer is declared
        // later and so destroyed first, which means no tick can reach a deleted page.
        QWidget window;
        window.resize(1280, 900);
        window.show();
        settleScreens(100);
        state.ResumeTiming();
        SaleRecoveryPage *page = nullptr;
        QTimer frames;
        frames.setInterval(16);
        const TickGaps gap = longestTickGaps(
            [&](std::function<void()> done) {
                page = new SaleRecoveryPage(QString::number(kPartyId), QStringLiteral("1"),
                                            QStringLiteral("1"), &window);
                page->resize(window.size());
                page->show();
                // done is captured by copy because it is a parameter of the enclosing lambda,
                // which has returned by the time the timer fires. The page and the timer live in
                // the loop body, so references to them hold.
                QObject::connect(&frames, &QTimer::timeout, &frames, [&, done] {
                    QScrollBar *bar = page->list()->verticalScrollBar();
                    // The maximum grows as bills are added, so it is read afresh on every tick to
                    // land on the new end.
                    bar->setValue(bar->maximum());
                    if (page->shownBills().size() == kBills) {
                        // Stopped before done is called, so that done is not called again by a
                        // later tick.
                        frames.stop();
                        done();
                    }
                });
                frames.start();
            },
            200, kPagedBoundMs);
        if (shownBills() != kBills) {
            const std::string error = "the ledger showed " + std::to_string(shownBills()) +
                                      " bills, not " + std::to_string(kBills);
            state.SkipWithError(error.c_str());
            return;
        }
        worst = worstOf(worst, gap);
    }
    state.counters["stall_ms"] = worst.wallMs;
    state.counters["cpu_stall_ms"] = worst.cpuMs;
}

// The same 500 pages fetched one after another through a plain network manager.
void ledgerPlain(benchmark::State &state) {
    QNetworkAccessManager network;
    const QString base = QStringLiteral("http://127.0.0.1:%1/api/bills?party_id=%2")
                             .arg(ledgerSetup().port)
                             .arg(kPartyId);
    TickGaps worst;
    for (auto _ : state) {
        qsizetype received = 0;
        const TickGaps gap = longestTickGaps(
            [&](std::function<void()> done) {
                // Fetches one page and, from its finished handler, calls itself for the next, so
                // only one request is open at a time. Page kPages + 1 sends nothing and ends the
                // wait.
                auto next = std::make_shared<std::function<void(int)>>();
                *next = [&, next, done](int page) {
                    if (page > kPages) {
                        done();
                        return;
                    }
                    QNetworkReply *reply = network.get(QNetworkRequest(
                        QUrl(base + QStringLiteral("&page=%1&limit=10").arg(page))));
                    QObject::connect(reply, &QNetworkReply::finished, reply,
                                     [reply, next, page, &received] {
                                         received += reply->readAll().size();
                                         reply->deleteLater();
                                         // The next page is requested from a new turn of the event
                                         // loop, not from inside this reply's finished signal.
                                         QTimer::singleShot(0, [next, page] { (*next)(page + 1); });
                                     });
                };
                (*next)(1);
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

// The 500 pages' bytes to the rows the party's list keeps: each page read as the state's
// reader reads it where the gateway decodes it (the pages as the gateway hands them over,
// with the parser's room behind their bytes), each bill its own shared row.
void ledgerRead(benchmark::State &state) {
    std::vector<QByteArray> delivered;
    for (const QByteArray &bytes : ledgerSetup().pages) {
        QByteArray body;
        // Reserving first and then appending leaves the spare room behind the bytes. Assigning the
        // page would only share its buffer, which has no such room set aside.
        body.reserve(bytes.size() + rules::parsePadding());
        body.append(bytes);
        delivered.push_back(std::move(body));
    }
    for (auto _ : state) {
        std::vector<business::PartyBillRow> rows;
        rows.reserve(kBills);
        for (const QByteArray &bytes : delivered) {
            // A named local, so the reply outlives the loop that walks its rows.
            const Api::BodyRead read = business::readPartyBillPage(bytes, false);
            for (const business::PartyBillRow &row : business::partyBillRows(read.reply)) {
                rows.push_back(row);
            }
        }
        if (rows.size() != size_t(kBills)) {
            state.SkipWithError("the pages did not give every bill");
            return;
        }
        benchmark::DoNotOptimize(rows.data());
    }
}

// simdjson's parse of the same 500 pages, nothing read out of them.
void ledgerSimdjson(benchmark::State &state) {
    std::vector<simdjson::padded_string> padded;
    for (const QByteArray &bytes : ledgerSetup().pages) {
        // padded_string copies the page and adds the padding the parser needs. This is done before
        // the timed loop, so the copying is not counted.
        padded.emplace_back(bytes.constData(), size_t(bytes.size()));
    }
    // One parser serves all pages and reuses its buffers. Each parse invalidates the element from
    // the one before, so root is not kept past its turn.
    simdjson::dom::parser parser;
    for (auto _ : state) {
        for (const simdjson::padded_string &bytes : padded) {
            simdjson::dom::element root;
            if (parser.parse(bytes).get(root) != simdjson::SUCCESS) {
                state.SkipWithError("simdjson refused a page");
                return;
            }
            benchmark::DoNotOptimize(root);
        }
    }
}

}  // namespace

void registerLedgerBenchmarks() {
    // The two stall runs are fixed at one iteration, where the library would otherwise choose the
    // number. The names stay the same in a debug build, although it has only 500 bills.
    benchmark::RegisterBenchmark("ledger/party_5000_bills_paged_stall", ledgerPaged)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
    benchmark::RegisterBenchmark("ledger/party_plain_pages_stall", ledgerPlain)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
    benchmark::RegisterBenchmark("ledger/party_5000_bills_read", ledgerRead)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("ledger/simdjson_parse", ledgerSimdjson)
        ->Unit(benchmark::kMillisecond);
}

}  // namespace bench
