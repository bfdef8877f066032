#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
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
#include <vector>

#include <nlohmann/json.hpp>

#include "Benchmarks.h"
#include "ReplyServer.h"
#include "TickGap.h"
#include "core/base/AppPaths.h"
#include "core/container/ProviderContainer.h"
#include "core/gateway/Urls.h"
#include "core/preferences/PrefStore.h"
#include "core/preferences/PrefUtils.h"
#include "core/theme/AppFonts.h"
#include "reports/screens/ReportPage.h"
#include "restaurant/floor/KitchenDisplayScreen.h"
#include "state/AddBusinesProvider.h"
#include "state/restaurant/RestaurantProvider.h"
#include "ui/ThinScrollBarStyle.h"

// Screens receiving large replies: the longest stall of the UI thread from the request
// until the screen has drawn what came, with the screen shown at 1280 × 900 on the
// offscreen platform, against the plain transfer of the same bytes.

namespace bench {

namespace {

constexpr int kTickets = 200;
constexpr int kMonthEntries = 5000;

// Lets the UI thread run for a while, the widgets of an earlier run deleted first.
void settle(int ms) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// 200 guest bills at the kitchen, 50 sessions of four tables, each bill with four lines
// sent in one ticket; a third of the tickets preparing, a third ready.
QByteArray kitchenReply() {
    using nlohmann::json;
    static const char *dishes[] = {"Paneer Tikka", "Butter Naan", "Masala Dosa",
                                   "Veg Thali",    "Dal Makhani", "Jeera Rice"};
    json sessions = json::array();
    int ticket = 0;
    for (int s = 0; s < kTickets / 4; ++s) {
        json tables = json::array();
        for (int t = 0; t < 4; ++t, ++ticket) {
            json items = json::array();
            for (int i = 0; i < 4; ++i) {
                items.push_back({{"id", 700000 + ticket * 10 + i},
                                 {"bill_id", 90000 + ticket},
                                 {"product_name", dishes[(ticket + i) % 6]},
                                 {"variant_name", i == 0 ? "Half" : ""},
                                 {"iskot_allow", 1},
                                 {"qty", i == 1 ? "1.50" : "2.000"},
                                 {"total_amount", "250.00"},
                                 {"unit_code", "PLT"},
                                 {"kitchen_status", std::to_string(1 + ticket % 3)},
                                 {"kot_batch_id", 5000 + ticket},
                                 {"kot_batch_description", ticket % 5 == 0 ? "no onion" : ""},
                                 {"createdAt", "2026-03-07T10:00:00.000Z"}});
            }
            const std::string name = "T" + std::to_string(ticket + 1);
            tables.push_back({{"id", 3000 + ticket},
                              {"business_id", 735},
                              {"table_name", name},
                              {"table_code", name},
                              {"guest",
                               {{"id", 60000 + ticket},
                                {"business_id", 735},
                                {"guest_label", "Guest " + std::to_string(ticket % 4 + 1)},
                                {"bill",
                                 {{"id", 90000 + ticket},
                                  {"order_id", "ORD-" + std::to_string(90000 + ticket)},
                                  {"bussiness_id", 735},
                                  {"items", items}}}}}});
        }
        sessions.push_back({{"id", 800 + s},
                            {"business_id", 735},
                            {"session_code", "S-" + std::to_string(800 + s)},
                            {"status", "open"},
                            {"tables", tables}});
    }
    const json reply = {{"success", true}, {"message", "Kitchen display"}, {"data", sessions}};
    return QByteArray::fromStdString(reply.dump());
}

// A month of sale bills, 5,000 entries in one page.
QByteArray monthEntriesReply() {
    using nlohmann::json;
    static const char *parties[] = {"Ramesh Kirana", "", "Sita Stores", "Mehta Traders",
                                    "Anand Medicals"};
    json entries = json::array();
    for (int i = 0; i < kMonthEntries; ++i) {
        char date[16];
        std::snprintf(date, sizeof date, "2026-03-%02d", i % 31 + 1);
        const int total = 100 + (i * 37) % 9000;
        const int paid = i % 4 == 0 ? total / 2 : total;
        entries.push_back(
            {{"order_id", "INV-" + std::to_string(10000 + i)},
             {"customer_name", parties[i % 5]},
             {"contact_number", i % 5 == 1 ? "" : "98765" + std::to_string(10000 + i)},
             {"invoice_date", date},
             {"invoice_time", "14:05:00"},
             {"total_amount", std::to_string(total) + ".50"},
             {"paid_amount", paid},
             {"due_amount", std::to_string(total - paid) + ".50"},
             {"payment_status", paid == total ? "Paid" : "partial"},
             {"status", "completed"},
             {"total_products", 1 + i % 9}});
    }
    const json reply = {
        {"status", true},
        {"message", "Entries fetched"},
        {"data",
         {{"entries", entries},
          {"pagination",
           {{"page", 1}, {"limit", kMonthEntries}, {"total", kMonthEntries}, {"totalPages", 1}}}}}};
    return QByteArray::fromStdString(reply.dump());
}

QByteArray fixture(const char *path) {
    QFile file(QStringLiteral(TANDIRO_FIXTURES_DIR "/") + QLatin1String(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct ScreenSetup {
    QTemporaryDir dir;
    quint16 port = 0;
    std::unique_ptr<ReplyServer> server;
    QByteArray kitchen = kitchenReply();
    QByteArray entries = monthEntriesReply();

    ScreenSetup() {
        PrefStore::init(dir.filePath(QStringLiteral("preferences.json")));
        PrefUtils::setToken(QStringLiteral("bench-token"));
        AppPaths::setAssetsDirectory(QStringLiteral(TANDIRO_BIN_DIR "/data/assets"));
        AppFonts::loadFaces(QStringLiteral(TANDIRO_BIN_DIR "/data/assets/fonts"));
        AppFonts::setDefaultFace(QStringLiteral("Manrope"));
        // The faces the app's start-up registers a few a turn once its first frame is out,
        // in well before a screen is opened by hand.
        AppFonts::registerRestInTurns();
        settle(1000);
        // The scroll bars the app's start-up installs: thin ones over the view, drawn only
        // while scrolling, where the platform's own take width and are drawn on every paint.
        ThinScrollBarStyle::install();
        server = std::make_unique<ReplyServer>(
            ReplyServer::Routes{{"pos/kot/kitchen-display", kitchen},
                                {"bills/sale/entries", entries},
                                {"bills/salereport", fixture("reports/sale_report.json")}});
        port = server->open();
        MybusinessDatum business;
        business.business_id = 735;
        business.bussiness_name = QStringLiteral("Bench Kitchen");
        appContainer().read(addBusinesProvider)->setSelectedBusiness(business);
        settle(20);
    }
    void use() const { Urls::setOrigin(QStringLiteral("http://127.0.0.1:%1/").arg(port)); }
};

ScreenSetup &screenSetup() {
    static ScreenSetup setup;
    setup.use();
    return setup;
}

// The kitchen display, open and empty, receives the 200 tickets the way a notice's reload
// brings them; the stall runs until the cards are built and drawn.
void kitchenTickets(benchmark::State &state) {
    ScreenSetup &setup = screenSetup();
    if (setup.port == 0) {
        state.SkipWithError("no port on 127.0.0.1");
        return;
    }
    RestaurantProvider *restaurant = appContainer().read(restaurantProvider);
    const QString businessId = appContainer().read(addBusinesProvider)->selectedBusinessId();
    TickGaps worst;
    for (auto _ : state) {
        state.PauseTiming();
        restaurant->kitchenSessions().clear();
        QWidget window;
        window.resize(1280, 900);
        auto *screen = new KitchenDisplayScreen(&window);
        screen->resize(window.size());
        window.show();
        // Its own first load, then an empty kitchen again before the tickets arrive.
        QElapsedTimer waited;
        waited.start();
        while (!screen->hasLoaded() && waited.elapsed() < 10000) {
            settle(10);
        }
        restaurant->kitchenSessions().clear();
        Q_EMIT restaurant->changed();
        settle(50);
        state.ResumeTiming();
        const TickGaps gap = longestTickGaps(
            [&](std::function<void()> done) {
                restaurant->KitchenDisplayList(businessId, true,
                                               Completion<bool>([done](bool) { done(); }));
            },
            200);
        if (screen->groups().size() != kTickets) {
            state.SkipWithError("the display did not show the 200 tickets");
            return;
        }
        worst = worstOf(worst, gap);
    }
    state.counters["stall_ms"] = worst.wallMs;
    state.counters["cpu_stall_ms"] = worst.cpuMs;
}

// The sale report, open on a month whose entries come as 5,000 in one page, reads the
// month again (as a pull or a change of period does); the stall runs until the summary
// and the entries are read and drawn.
void reportMonth(benchmark::State &state) {
    ScreenSetup &setup = screenSetup();
    if (setup.port == 0) {
        state.SkipWithError("no port on 127.0.0.1");
        return;
    }
    AddBusinesProvider *business = appContainer().read(addBusinesProvider);
    TickGaps worst;
    for (auto _ : state) {
        state.PauseTiming();
        QWidget window;
        window.resize(1280, 900);
        auto *page = new ReportPage(PageType::SaleReport, &window);
        page->resize(window.size());
        bool fetched = false;
        QObject::connect(page, &ReportPage::reportFetched, page, [&fetched] { fetched = true; });
        window.show();
        QElapsedTimer waited;
        waited.start();
        while (!fetched && waited.elapsed() < 30000) {
            settle(10);
        }
        settle(300);
        state.ResumeTiming();
        const TickGaps gap = longestTickGaps(
            [&](std::function<void()> done) {
                QObject::connect(page, &ReportPage::reportFetched, page, [done] { done(); });
                page->_fetchReport();
            },
            200);
        if (business->entriesFor(ReportEntryKind::sale).entries.size() != kMonthEntries) {
            state.SkipWithError("the report did not read the 5,000 entries");
            return;
        }
        worst = worstOf(worst, gap);
    }
    state.counters["stall_ms"] = worst.wallMs;
    state.counters["cpu_stall_ms"] = worst.cpuMs;
}

// The same bytes through a plain network manager that drops them.
void plainTransfer(benchmark::State &state, const char *path, const QByteArray &expected) {
    QNetworkAccessManager network;
    const QUrl url(QStringLiteral("http://127.0.0.1:%1/api/").arg(screenSetup().port) +
                   QLatin1String(path));
    TickGaps worst;
    for (auto _ : state) {
        qsizetype received = 0;
        const TickGaps gap = longestTickGaps(
            [&](std::function<void()> done) {
                QNetworkReply *reply = network.get(QNetworkRequest(url));
                QObject::connect(reply, &QNetworkReply::finished, reply, [reply, done, &received] {
                    received = reply->readAll().size();
                    reply->deleteLater();
                    done();
                });
            },
            200);
        if (received != expected.size()) {
            state.SkipWithError("the plain transfer came back short");
            return;
        }
        worst = worstOf(worst, gap);
    }
    state.counters["stall_ms"] = worst.wallMs;
    state.counters["cpu_stall_ms"] = worst.cpuMs;
}

}  // namespace

void prepareScreens() {
    screenSetup();
}

void settleScreens(int ms) {
    settle(ms);
}

void registerScreenBenchmarks() {
    benchmark::RegisterBenchmark("screens/kitchen_200_tickets_stall", kitchenTickets)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
    benchmark::RegisterBenchmark("screens/kitchen_plain_transfer_stall",
                                 [](benchmark::State &s) {
                                     plainTransfer(s, "pos/kot/kitchen-display?business_id=735",
                                                   screenSetup().kitchen);
                                 })
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
    benchmark::RegisterBenchmark("screens/report_month_5000_stall", reportMonth)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
    benchmark::RegisterBenchmark(
        "screens/report_plain_transfer_stall",
        [](benchmark::State &s) { plainTransfer(s, "bills/sale/entries", screenSetup().entries); })
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
}

}  // namespace bench
