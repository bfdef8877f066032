/*
 * Makes JSON replies for a book of expenses and a floor of tables, serves them from a local
 * ReplyServer and drives the real screens against them under longestTickGaps. The first
 * bookSetup() call builds the replies, opens the server and fixes the book's date; later calls
 * only point the gateway at that server again, so a benchmark calls it before it makes a screen.
 * The providers come from appContainer() and outlast the window of a pass, so a later pass can
 * begin with entries or tables already held. Each benchmark reports the worst gap of its passes as
 * counters beside the library's own time.
 */
#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QWidget>

#include <benchmark/benchmark.h>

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
#include "core/gateway/Urls.h"
#include "expenses/rules/ExpensesProvider.h"
#include "expenses/screens/ExpensesDashboard.h"
#include "restaurant/floor/RestroTable.h"
#include "state/AddBusinesProvider.h"
#include "state/restaurant/RestaurantProvider.h"

// Screens of the books and the floor: the longest stall of the UI thread while they read
// and draw what the server sends, shown at 1280 × 900 on the offscreen platform, against
// the plain transfer of the same bytes in the same pattern.

namespace bench {

namespace {

constexpr int kBookEntries = 10000;
constexpr int kBookPageSize = 100;
// The page size has to divide the entries evenly. With pages of 300 the division gives 33, the
// server would hold 9,900 entries, and the checks for exactly kBookEntries would not be met.
constexpr int kBookPages = kBookEntries / kBookPageSize;
constexpr int kFloorTables = 100;
constexpr int kNoticeEveryMs = 100;
// In milliseconds, like the interval above: 3000 / 100 makes 30 notices in a pass.
constexpr int kNoticesFor = 3000;
constexpr int kScrollSteps = 60;

// One page of the book: a hundred entries of the financial year 2025-26, most of them
// expenses, every fifth with a picture and a remark.
QByteArray bookPage(int page) {
    using nlohmann::json;
    // The order is tied to the arithmetic below: index 5, Sales, is the one that income rows get,
    // and the ids sent are the index plus 1 for a category and plus 11 for an account.
    static const char *categories[] = {"Fuel", "Rent", "Tea", "Salary", "Electricity", "Sales"};
    static const char *accounts[] = {"Petty Cash", "Shop UPI", "HDFC Current", "Cash"};
    json rows = json::array();
    const QDate first(2025, 4, 1);
    for (int i = 0; i < kBookPageSize; ++i) {
        // Numbers the entries from 0 across all pages, so ids do not repeat and the same page
        // always has the same content. Page 3 with i = 7 gives n = 207: Salary, paid from Cash,
        // 2699.50, dated 2025-10-25, with a UTR but no picture or remark.
        const int n = (page - 1) * kBookPageSize + i;
        const bool income = n % 6 == 5;
        // The dates run over 280 days, from 2025-04-01 to 2026-01-05, and then start over, so
        // entry 280 is dated like entry 0. The last of them lies before the date that BookSetup
        // gives the book's clock.
        const std::string day = first.addDays(n % 280).toString(Qt::ISODate).toStdString();
        rows.push_back({{"id", 300000 + n},
                        {"reference_type", "2"},
                        {"income_expense_category_id", 1 + n % 6},
                        {"attachment", n % 5 == 0 ? json::array({"uploads/expenses/bill-" +
                                                                 std::to_string(n) + ".png"})
                                                  : json::array()},
                        {"bussiness_id", 735},
                        {"total_amount", std::to_string(40 + (n * 37) % 5000) + ".50"},
                        {"payment_mode_id", 11 + n % 4},
                        {"payment_name", accounts[n % 4]},
                        {"payment_date", day},
                        {"utr", n % 3 == 0 ? "UTR-" + std::to_string(n) : ""},
                        {"remark", n % 5 == 0 ? "Paid at the counter for the week" : ""},
                        {"transaction_type", income ? "credit" : "debit"},
                        {"createdAt", day + "T06:00:00.000Z"},
                        {"category_name", categories[n % 6]},
                        {"subcategory_name", n % 2 == 0 ? "General" : ""}});
    }
    // The paging fields must agree with the constants, as the pages are served one by one and the
    // benchmarks wait for the full count.
    const json reply = {{"status", true}, {"message", "Entries"},   {"total", kBookEntries},
                        {"page", page},   {"limit", kBookPageSize}, {"totalPages", kBookPages},
                        {"data", rows}};
    return QByteArray::fromStdString(reply.dump());
}

QByteArray bookSummary() {
    using nlohmann::json;
    // Fixed figures that agree among themselves (150000.50 - 94250.00 = 55750.50, and 6000 - 800 =
    // 5200 for the one payment mode) but are not the sums of the entries from bookPage.
    const json reply = {{"status", true},
                        {"message", "Summary"},
                        {"data",
                         {{"income", "150000.50"},
                          {"expense", "94250.00"},
                          {"net_balance", "55750.50"},
                          {"payment_modes", json::array({{{"payment_method_id", 11},
                                                          {"payment_mode_name", "Cash"},
                                                          {"type", "CASH"},
                                                          {"is_default", true},
                                                          {"amount", 5200},
                                                          {"income", 6000},
                                                          {"expense", 800},
                                                          {"net_balance", 5200},
                                                          {"transaction_count", 4}}})}}}};
    return QByteArray::fromStdString(reply.dump());
}

// A floor of 100 tables, every third taken by one or two guests; the second turn seats or
// frees the first five, as one notice of a busy evening does.
QByteArray floorTables(int turn) {
    using nlohmann::json;
    json tables = json::array();
    for (int t = 0; t < kFloorTables; ++t) {
        // The != works as an exclusive or: on turn 1 it flips tables 0 to 4 and leaves the rest.
        // Tables 0 and 3 become free, 1, 2 and 4 become taken, and table 5 stays free as on turn
        // 0.
        const bool taken = (t % 3 == 0) != (turn == 1 && t < 5);
        json guests = json::array();
        // A free table keeps an empty guest list. A taken one gets one guest when t is even and
        // two when it is odd.
        for (int g = 0; taken && g < 1 + t % 2; ++g) {
            // Ten numbers are set aside for each table, so bills do not collide: table 3 has 80030
            // and 80031, table 4 starts at 80040. The guest ids below follow the same scheme.
            const int bill = 80000 + t * 10 + g;
            guests.push_back({{"id", 5000 + t * 10 + g},
                              {"session_id", 400 + t},
                              {"business_id", 735},
                              {"guest_label", "Guest " + std::to_string(g + 1)},
                              {"seats", 2},
                              {"bill_id", bill},
                              {"status", "active"},
                              {"display_order", g + 1},
                              {"bill",
                               {{"id", bill},
                                {"order_id", "ORD-" + std::to_string(bill)},
                                {"bussiness_id", 735},
                                {"bill_type", 1},
                                {"subtotal", "480.00"},
                                {"total_amount", std::to_string(300 + t * 7) + ".00"},
                                {"paid_amount", "0.00"},
                                {"due_amount", "504.00"},
                                {"payment_status", "due"},
                                {"invoice_date", "2026-03-07"},
                                {"invoice_time", "10:15:00"}}}});
        }
        const std::string name = "T" + std::to_string(t + 1);
        // Status, session, seats and guests all follow from taken and have to change together.
        // Both arms of the session id are wrapped in json because a conditional needs one common
        // type for a number and a null.
        tables.push_back({{"id", 1 + t},
                          {"business_id", 735},
                          {"table_name", name},
                          {"table_code", name},
                          {"capacity", 4},
                          {"status", taken ? 2 : 1},
                          {"floor", 0},
                          {"zone", nullptr},
                          {"sort_order", t + 1},
                          {"is_active", 1},
                          {"current_session_id", taken ? json(400 + t) : json(nullptr)},
                          {"usedSeats", taken ? 2 : 0},
                          {"availableSeats", taken ? 2 : 4},
                          {"guests", guests}});
    }
    // This reply says "success" where the replies of the book say "status".
    const json reply = {{"success", true}, {"message", "Table list"}, {"data", tables}};
    return QByteArray::fromStdString(reply.dump());
}

// Holds the replies and the server that gives them. The summary and both floors are member
// initializers, so they are ready before the constructor's body puts them into the routes.
struct BookSetup {
    std::vector<QByteArray> pages;
    QByteArray summary = bookSummary();
    QByteArray floorA = floorTables(0);
    QByteArray floorB = floorTables(1);
    std::unique_ptr<ReplyServer> server;
    // Stays 0 when the server could not open a port; the screen benchmarks check for that before
    // anything else.
    quint16 port = 0;

    BookSetup() {
        prepareScreens();
        ReplyServer::Routes routes;
        for (int page = 1; page <= kBookPages; ++page) {
            pages.push_back(bookPage(page));
            // The key runs on to "&limit" so that the one for page 1 is not also the beginning of
            // the one for page 10 or 100.
            routes.emplace_back("&page=" + QByteArray::number(page) + "&limit", pages.back());
        }
        routes.emplace_back("payment/summary", summary);
        routes.emplace_back("pos/tablelist", floorA);
        // The same key a second time, with the other state of the floor, so that a reload can
        // bring five changed tables and not just the same bytes again.
        routes.emplace_back("pos/tablelist", floorB);
        server = std::make_unique<ReplyServer>(std::move(routes));
        port = server->open();
        // A fixed day inside the financial year of the entries keeps the book independent of the
        // day on which the benchmark runs.
        appContainer().read(expensesProvider)->setClock([] { return QDate(2026, 1, 15); });
    }
    void use() const { Urls::setOrigin(QStringLiteral("http://127.0.0.1:%1/").arg(port)); }
};

BookSetup &bookSetup() {
    static BookSetup setup;
    // Done on each call and not just the first, because the origin is shared by the whole process
    // and the other benchmarks set it to servers of their own.
    setup.use();
    return setup;
}

// Requests one after another through a plain network manager that drops what comes: the
// floor of the same pattern of transfers.
void plainSeries(benchmark::State &state, const std::vector<QString> &paths, int everyMs) {
    QNetworkAccessManager network;
    // The port is not checked here; a server that did not open shows up as a count of zero bytes
    // below.
    const QString base = QStringLiteral("http://127.0.0.1:%1/api/").arg(bookSetup().port);
    TickGaps worst;
    for (auto _ : state) {
        // The callbacks hold this by reference, so they may only run while longestTickGaps has not
        // returned.
        qsizetype received = 0;
        const TickGaps gap = longestTickGaps(
            [&](std::function<void()> done) {
                auto next = std::make_shared<std::function<void(size_t)>>();
                *next = [&, next, done](size_t i) {
                    // One past the last path ends the series; an empty list ends it at once.
                    if (i == paths.size()) {
                        done();
                        return;
                    }
                    QNetworkReply *reply = network.get(QNetworkRequest(QUrl(base + paths[i])));
                    QObject::connect(reply, &QNetworkReply::finished, reply,
                                     [reply, next, i, everyMs, &received] {
                                         received += reply->readAll().size();
                                         reply->deleteLater();
                                         // The wait starts when a reply has ended, so two requests
                                         // never overlap. With 0 ms the next request still goes
                                         // out from a new turn of the event loop and not from
                                         // inside this handler.
                                         QTimer::singleShot(everyMs, [next, i] { (*next)(i + 1); });
                                     });
                };
                (*next)(0);
            },
            200);
        // The sum covers the whole series, so this is reached only when none of its requests
        // brought a byte.
        if (received == 0) {
            state.SkipWithError("the plain transfer brought nothing");
            return;
        }
        worst = worstOf(worst, gap);
    }
    state.counters["stall_ms"] = worst.wallMs;
    state.counters["cpu_stall_ms"] = worst.cpuMs;
}

// The book opened at 1280 × 900: its hundred pages read and the first cards drawn.
void bookOpen(benchmark::State &state) {
    BookSetup &setup = bookSetup();
    if (setup.port == 0) {
        state.SkipWithError("no port on 127.0.0.1");
        return;
    }
    ExpensesProvider *book = appContainer().read(expensesProvider);
    TickGaps worst;
    for (auto _ : state) {
        // Pausing keeps the set-up out of the library's time; the stall counters come from
        // longestTickGaps alone.
        state.PauseTiming();
        // The window is up already: the figure is the screen's, not the platform's window.
        QWidget window;
        window.resize(1280, 900);
        window.show();
        settleScreens(100);
        state.ResumeTiming();
        const TickGaps gap = longestTickGaps(
            [&](std::function<void()> done) {
                auto *screen = new ExpensesDashboard(&window);
                screen->resize(window.size());
                // Connected before show() so that no change set off by showing is missed. The
                // signal may also come while the book is still loading, so the pass ends only on
                // one that finds loading over and all entries held. With the screen as context the
                // connection goes away with it, while the provider lives on.
                QObject::connect(book, &ExpensesProvider::changed, screen, [book, done] {
                    if (!book->isListLoading() && book->entries().size() == kBookEntries) {
                        done();
                    }
                });
                // A child added to a window that is already visible stays hidden until it is shown
                // itself. In bookScroll the screen is there before window.show() and needs no call
                // of its own.
                screen->show();
            },
            200);
        // Checked again because the wait can also end without the book being complete; a stall
        // measured on part of it would look too good.
        if (book->entries().size() != kBookEntries) {
            state.SkipWithError("the book did not read the 10,000 entries");
            return;
        }
        worst = worstOf(worst, gap);
    }
    state.counters["stall_ms"] = worst.wallMs;
    state.counters["cpu_stall_ms"] = worst.cpuMs;
}

// The open book scrolled a screen a frame, sixty times.
void bookScroll(benchmark::State &state) {
    BookSetup &setup = bookSetup();
    if (setup.port == 0) {
        state.SkipWithError("no port on 127.0.0.1");
        return;
    }
    ExpensesProvider *book = appContainer().read(expensesProvider);
    TickGaps worst;
    for (auto _ : state) {
        state.PauseTiming();
        QWidget window;
        window.resize(1280, 900);
        auto *screen = new ExpensesDashboard(&window);
        screen->resize(window.size());
        window.show();
        QScrollBar *bar = screen->scrollArea()->verticalScrollBar();
        // A second open may reload the book a turn after it shows, and the cards are
        // made a few a turn: wait until there is something to scroll.
        QElapsedTimer waited;
        waited.start();
        // On a second pass the provider may still hold the 10,000 entries of the first. Without
        // this pause the loop below could find everything ready before the reload has begun.
        settleScreens(50);
        // Goes on until loading is over, all entries are held and there are at least two viewports
        // to scroll, or for 60 seconds. Running out of time is not an error here; a bar that could
        // not move is caught after the run.
        while ((book->isListLoading() || book->entries().size() != kBookEntries ||
                bar->maximum() < screen->scrollArea()->viewport()->height() * 2) &&
               waited.elapsed() < 60000) {
            settleScreens(10);
        }
        settleScreens(300);
        state.ResumeTiming();
        // Read after the layout has settled, since the viewport's height is not final before.
        const int step = screen->scrollArea()->viewport()->height();
        QTimer frames;
        // About 60 frames a second, so the sixty steps take roughly one second.
        frames.setInterval(16);
        int steps = 0;
        const TickGaps gap = longestTickGaps(
            [&](std::function<void()> done) {
                QObject::connect(&frames, &QTimer::timeout, &frames, [&, done] {
                    // The bar clamps the value to its maximum. A viewport of 800 pixels asks for
                    // 48,000 in all, and once the end of the cards is reached the remaining frames
                    // no longer move anything.
                    bar->setValue(bar->value() + step);
                    if (++steps == kScrollSteps) {
                        frames.stop();
                        done();
                    }
                });
                frames.start();
            },
            200);
        if (bar->value() == 0) {
            state.SkipWithError("the book did not scroll");
            return;
        }
        worst = worstOf(worst, gap);
    }
    state.counters["stall_ms"] = worst.wallMs;
    state.counters["cpu_stall_ms"] = worst.cpuMs;
}

// The floor of 100 tables open while a change notice reloads its tables every 100 ms.
void floorNotices(benchmark::State &state) {
    BookSetup &setup = bookSetup();
    if (setup.port == 0) {
        state.SkipWithError("no port on 127.0.0.1");
        return;
    }
    RestaurantProvider *restaurant = appContainer().read(restaurantProvider);
    // The reloads below are asked for under the business selected in the state, not under a number
    // written here.
    const QString businessId = appContainer().read(addBusinesProvider)->selectedBusinessId();
    TickGaps worst;
    for (auto _ : state) {
        state.PauseTiming();
        QWidget window;
        window.resize(1280, 900);
        auto *screen = new RestroTable(std::nullopt, &window);
        screen->resize(window.size());
        window.show();
        QElapsedTimer waited;
        waited.start();
        // On a second pass the tables of the first may still be held and the loop ends at once;
        // the pause after it gives the new screen time to build its cards either way.
        while (restaurant->tables().size() != kFloorTables && waited.elapsed() < 10000) {
            settleScreens(10);
        }
        settleScreens(300);
        state.ResumeTiming();
        QTimer notices;
        notices.setInterval(kNoticeEveryMs);
        int sent = 0;
        const TickGaps gap = longestTickGaps(
            [&](std::function<void()> done) {
                QObject::connect(&notices, &QTimer::timeout, &notices, [&, done] {
                    // The timer does not wait for the reload before, so a slow one can still be
                    // under way when the next is asked for; plainSeries, by contrast, waits for
                    // each reply.
                    restaurant->RestroTableList(businessId, nullptr, true);
                    // Ends with the 30th notice, at the moment its reload is asked for and not
                    // when the reply is in.
                    if (++sent == kNoticesFor / kNoticeEveryMs) {
                        notices.stop();
                        done();
                    }
                });
                notices.start();
            },
            300);
        // Tables in the provider alone are not enough: the view must have built cards too, or the
        // pass measured a floor that drew nothing.
        if (restaurant->tables().size() != kFloorTables || screen->floorView()->cardsBuilt() == 0) {
            state.SkipWithError("the floor did not show the 100 tables");
            return;
        }
        worst = worstOf(worst, gap);
    }
    state.counters["stall_ms"] = worst.wallMs;
    state.counters["cpu_stall_ms"] = worst.cpuMs;
}

}  // namespace

// Each benchmark is held to two passes, as the library would otherwise repeat it until its minimum
// time is reached. The counters give the worse pass and not an average.
void registerBookBenchmarks() {
    benchmark::RegisterBenchmark("books/expense_book_10000_open_stall", bookOpen)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(2);
    benchmark::RegisterBenchmark(
        "books/expense_book_plain_pages_stall",
        [](benchmark::State &s) {
            std::vector<QString> paths;
            for (int page = 1; page <= kBookPages; ++page) {
                paths.push_back(QStringLiteral("payment/list?page=%1&limit").arg(page));
            }
            // No wait between the requests: each page is asked for as soon as the one before has
            // ended.
            plainSeries(s, paths, 0);
        })
        ->Unit(benchmark::kMillisecond)
        ->Iterations(2);
    benchmark::RegisterBenchmark("books/expense_book_scroll_stall", bookScroll)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(2);
    benchmark::RegisterBenchmark("books/floor_100_tables_notices_stall", floorNotices)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(2);
    benchmark::RegisterBenchmark(
        "books/floor_plain_transfers_stall",
        [](benchmark::State &s) {
            // Thirty requests for the same list. As the 100 ms count from the end of each reply,
            // the series lasts 3 seconds plus the transfers themselves, a little longer than the
            // notices do.
            plainSeries(s,
                        std::vector<QString>(kNoticesFor / kNoticeEveryMs,
                                             QStringLiteral("pos/tablelist?business_id=735")),
                        kNoticeEveryMs);
        })
        ->Unit(benchmark::kMillisecond)
        ->Iterations(2);
}

}  // namespace bench
