#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include "Benchmarks.h"
#include "core/gateway/Urls.h"
#include "core/preferences/PrefStore.h"
#include "core/preferences/PrefUtils.h"
#include "state/AddBusinesProvider.h"

// The bill cart of the business state itself: 500 bill lines among the 20,000 rows of the
// stock reply, loaded through the gateway the way the item picker loads them.

namespace bench {

namespace {

constexpr int kStateCartLines = 500;

struct LoadedCart {
    QTemporaryDir dir;
    std::unique_ptr<AddBusinesProvider> provider;
    std::optional<BillDetailsModel> bill;  // the same lines as a saved bill
};

LoadedCart &loadedCart() {
    static LoadedCart *cart = [] {
        auto *loaded = new LoadedCart;
        PrefStore::init(loaded->dir.filePath(QStringLiteral("preferences.json")));
        PrefUtils::setToken(QStringLiteral("bench-token"));
        Urls::setOrigin(QStringLiteral("http://127.0.0.1:%1/").arg(stockPort()));
        loaded->provider = std::make_unique<AddBusinesProvider>();
        QEventLoop loop;
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        loaded->provider->getStock_list(false, QStringLiteral("1"), QStringLiteral("1"), nullptr,
                                        [&loop](bool) { loop.quit(); });
        loop.exec();
        AddBusinesProvider &provider = *loaded->provider;
        provider.setBillMode(1);
        Bill bill;
        bill.id = 1;
        bill.bill_type = 1;
        const QList<StockRow> &rows = provider.stockList();
        for (int i = 0; i < kStateCartLines && i < rows.size(); ++i) {
            StockListDatum &row = *rows.at(i * (rows.size() / kStateCartLines));
            row.qtyController = QString::number(1 + i % 5);
            row.CustomsalePrice = QStringLiteral("%1.50").arg(100 + i);
            bill.bill_items.append(BillItem{.stock_id = row.stock_id,
                                            .qty = Decimal::fromWhole(1 + i % 5),
                                            .rate = Decimal::fromUnits(10000 + i, 2),
                                            .gst_pct = Decimal::fromWhole(18)});
        }
        loaded->bill = BillDetailsModel{.status = true, .data = BillDetailsData{.bill = bill}};
        return loaded;
    }();
    return *cart;
}

void stateSubtotal(benchmark::State &state) {
    AddBusinesProvider &provider = *loadedCart().provider;
    if (provider.billItems().size() != kStateCartLines) {
        state.SkipWithError("the stock rows did not load");
        return;
    }
    for (auto _ : state) {
        provider.calulate_item_subtotal();
        benchmark::DoNotOptimize(provider.subtotal());
    }
}

// The lines of the save request, encoded as the form field carries them.
void stateSaveLines(benchmark::State &state) {
    AddBusinesProvider &provider = *loadedCart().provider;
    for (auto _ : state) {
        rules::Json products = rules::Json::array();
        for (rules::Json &line : provider.productsForApi()) {
            products.push_back(std::move(line));
        }
        std::string text = products.dump();
        benchmark::DoNotOptimize(text);
    }
}

// A saved bill of 500 lines written into the cart (every row reset first).
void statePrefill(benchmark::State &state) {
    LoadedCart &cart = loadedCart();
    AddBusinesProvider &provider = *cart.provider;
    for (auto _ : state) {
        // The rows of the load are what the prefill reads.
        state.PauseTiming();
        provider.clearEditingInvoiceState();
        state.ResumeTiming();
        provider.prefillInvoiceForEdit(*cart.bill);
    }
}

}  // namespace

void registerCartBenchmarks() {
    benchmark::RegisterBenchmark("cart/state_subtotal_500", stateSubtotal)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("cart/state_save_lines_500", stateSaveLines)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("cart/state_prefill_500", statePrefill)
        ->Unit(benchmark::kMillisecond);
}

}  // namespace bench
