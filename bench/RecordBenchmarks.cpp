#include <QElapsedTimer>
#include <QFile>

#include <benchmark/benchmark.h>
#include <simdjson.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <ctime>

#include "Benchmarks.h"
#include "Replies.h"
#include "catalogue/itemlist/rules/ItemListRules.h"
#include "core/text/GstCalculation.h"
#include "models/BillDetailsModel.h"
#include "models/BillInvoiceListModel.h"
#include "models/ProductListModel.h"
#include "models/RowLists.h"
#include "models/rules/Decimal.h"
#include "models/rules/Json.h"
#include "models/rules/ReadReply.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

namespace bench {

bool loadStock(const QByteArray &bytes, StockLists &lists) {
    auto model = rules::readReplyRows<StockListModel>(bytes);
    if (!model || !model->data) {
        return false;
    }
    lists.all = std::move(model.value().data->data);
    lists.shown = filterRows(lists.all, QString());
    return true;
}

namespace {

bool matches(const StockListDatum &row, const QString &search) {
    if (row.product_name && row.product_name->contains(search, Qt::CaseInsensitive)) {
        return true;
    }
    if (row.sku && row.sku->contains(search, Qt::CaseInsensitive)) {
        return true;
    }
    if (row.barcode.is_string()) {
        const std::string &code = row.barcode.get_ref<const std::string &>();
        return QLatin1StringView(code.data(), qsizetype(code.size()))
            .contains(search, Qt::CaseInsensitive);
    }
    return false;
}

}  // namespace

QList<StockRow> filterRows(const QList<StockRow> &rows, const QString &search) {
    QList<StockRow> shown;
    shown.reserve(rows.size());
    for (const StockRow &row : rows) {
        if (search.isEmpty() || matches(*row, search)) {
            shown.append(row);
        }
    }
    return shown;
}

QList<StockRow> StockFilter::filter(const QList<StockRow> &rows, const QString &search) {
    const QString needle = search.toCaseFolded();
    if (search.isEmpty() || !itemlist::FoldedTextIndex::searchable(needle)) {
        return filterRows(rows, search);
    }
    const auto key = [&](qsizetype i) {
        itemlist::prefetchSearchedFields(rows, i);
        const StockListDatum &row = *rows.at(i);
        const std::array<quint64, 3> barcode = itemlist::barcodeKey(row.barcode);
        return itemlist::FoldedTextIndex::Key{
            quint64(quintptr(&row)),
            row.product_name ? quint64(quintptr(row.product_name->constData())) : 0,
            row.sku ? quint64(quintptr(row.sku->constData())) : 0,
            barcode[0],
            barcode[1],
            barcode[2]};
    };
    const auto text = [&](qsizetype i) {
        const StockListDatum &row = *rows.at(i);
        QString code;
        if (row.barcode.is_string()) {
            const std::string &bytes = row.barcode.get_ref<const std::string &>();
            code = QLatin1StringView(bytes.data(), qsizetype(bytes.size()));
        }
        return row.product_name.value_or(QString()) + u'\n' + row.sku.value_or(QString()) + u'\n' +
               code;
    };
    m_texts.update(rows.size(), key, text);
    QList<StockRow> shown;
    shown.reserve(rows.size());
    m_texts.forEachMatch(needle, [&](qsizetype i) { shown.append(rows.at(i)); });
    return shown;
}

namespace {

double residentMegabytes() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly)) {
        return 0;
    }
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * double(::sysconf(_SC_PAGESIZE)) / 1e6 : 0;
}

// Resident memory once 20,000 rows are held in both lists and the reply bytes and their
// decoded tree are gone. Runs once, first, so the figure before is the bare process.
void residentAfterStockLoad(benchmark::State &state) {
    for (auto _ : state) {
        const double before = residentMegabytes();
        StockLists lists;
        bool ok = false;
        {
            const QByteArray bytes = stockReply(kRows);
            ok = loadStock(bytes, lists);
        }
        const double after = residentMegabytes();
        if (!ok || lists.all.size() != kRows) {
            state.SkipWithError("the stock reply did not read");
            return;
        }
        state.counters["resident_mb"] = after;
        state.counters["before_mb"] = before;
        benchmark::DoNotOptimize(lists);
    }
}

// Bytes of the heap in use, over every thread's arena.
double heapBytes() {
    const struct mallinfo2 info = ::mallinfo2();
    return double(info.uordblks) + double(info.hblkhd);
}

// The heap one stock row holds on average once the rows are loaded and the reply's parse is
// gone, against its own JSON text.
void stockRowBytes(benchmark::State &state) {
    const QByteArray &bytes = stockReply();
    for (auto _ : state) {
        const double before = heapBytes();
        StockLists lists;
        if (!loadStock(bytes, lists) || lists.all.size() != kRows) {
            state.SkipWithError("the stock reply did not read");
            return;
        }
        state.counters["row_bytes"] = (heapBytes() - before) / kRows;
        state.counters["text_bytes"] = double(bytes.size()) / kRows;
        benchmark::DoNotOptimize(lists);
    }
}

// Bytes to records and the two lists, the records freed outside the timing.
template <class Load>
void timeLoads(benchmark::State &state, const QByteArray &bytes, Load load) {
    for (auto _ : state) {
        auto held = load(bytes);
        if (!held) {
            state.SkipWithError("the reply did not read");
            return;
        }
        state.PauseTiming();
        held = {};
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes.size());
}

void stockRecords(benchmark::State &state) {
    const QByteArray &bytes = stockReply();
    timeLoads(state, bytes, [](const QByteArray &b) {
        auto lists = std::make_unique<StockLists>();
        if (!loadStock(b, *lists)) {
            lists.reset();
        }
        return lists;
    });
}

template <class Model>
void listRecords(benchmark::State &state, const QByteArray &bytes) {
    timeLoads(state, bytes, [](const QByteArray &b) -> std::unique_ptr<Model> {
        auto model = rules::readReplyRows<Model>(b);
        return model ? std::make_unique<Model>(std::move(model).value()) : nullptr;
    });
}

void billRecords(benchmark::State &state) {
    listRecords<BillInvoiceListModel>(state, billListReply());
}

void productRecords(benchmark::State &state) {
    listRecords<ProductListModel>(state, productListReply());
}

// The floor: simdjson's DOM parse of the same bytes, nothing read out of it.
void simdjsonParse(benchmark::State &state, const QByteArray &bytes) {
    const simdjson::padded_string padded(bytes.constData(), size_t(bytes.size()));
    simdjson::dom::parser parser;
    for (auto _ : state) {
        simdjson::dom::element root;
        if (parser.parse(padded).get(root) != simdjson::SUCCESS) {
            state.SkipWithError("simdjson refused the reply");
            return;
        }
        benchmark::DoNotOptimize(root);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes.size());
}

// nlohmann's own parse into the tree the app decodes into, nothing read out of it.
void nlohmannParse(benchmark::State &state, const QByteArray &bytes) {
    for (auto _ : state) {
        auto tree = nlohmann::ordered_json::parse(bytes.constData(),
                                                  bytes.constData() + bytes.size(), nullptr, false);
        if (tree.is_discarded()) {
            state.SkipWithError("nlohmann refused the reply");
            return;
        }
        benchmark::DoNotOptimize(tree);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes.size());
}

const StockLists &loadedStock() {
    static const StockLists lists = [] {
        StockLists loaded;
        if (!loadStock(stockReply(), loaded)) {
            qFatal("bench: the stock reply did not read");
        }
        return loaded;
    }();
    return lists;
}

// One keystroke of a search box over 20,000 rows: the whole list filtered again for the
// text typed so far, through the search the box keeps (made on the first text). The
// iterations walk through the words being typed.
const std::array kKeystrokes = {"m",   "ma",   "mas", "masa", "masal", "masala", "s",   "sh",
                                "sha", "shar", "sk",  "sku",  "sku-1", "sku-19", "890", "8901"};

void filterKeystroke(benchmark::State &state) {
    const StockLists &lists = loadedStock();
    QList<QString> texts;
    for (const char *text : kKeystrokes) {
        texts.append(QString::fromLatin1(text));
    }
    StockFilter filter;
    // The kept search lists what the plain walk lists, for every text typed.
    for (const QString &text : texts) {
        if (filter.filter(lists.all, text) != filterRows(lists.all, text)) {
            state.SkipWithError("the kept search and the walk disagree");
            return;
        }
    }
    qsizetype next = 0;
    for (auto _ : state) {
        QList<StockRow> shown = filter.filter(lists.all, texts[next]);
        next = (next + 1) % texts.size();
        benchmark::DoNotOptimize(shown);
    }
}

// The item list's own search (name, variant, barcode, HSN, SKU) through its index, one
// keystroke at a time; the index is made on the first text, as the list makes it.
void itemListKeystroke(benchmark::State &state) {
    const StockLists &lists = loadedStock();
    QList<QString> texts;
    for (const char *text : kKeystrokes) {
        texts.append(QString::fromLatin1(text));
    }
    itemlist::ItemSearchIndex index;
    index.filter(lists.all, {itemlist::StockType::StockAdd, itemlist::kAllMenuLabels, texts[0]});
    qsizetype next = 0;
    for (auto _ : state) {
        QList<StockRow> shown = index.filter(
            lists.all, {itemlist::StockType::StockAdd, itemlist::kAllMenuLabels, texts[next]});
        next = (next + 1) % texts.size();
        benchmark::DoNotOptimize(shown);
    }
}

// The walk alone: every row handle copied into a new list, nothing compared.
void filterWalkOnly(benchmark::State &state) {
    const StockLists &lists = loadedStock();
    for (auto _ : state) {
        QList<StockRow> shown = filterRows(lists.all, QString());
        benchmark::DoNotOptimize(shown);
    }
}

// The cart and the bill editor are not built yet. These stand-ins price 500 lines taken from
// the stock records with the app's exact Decimal and its GST helpers, the way a cart would:
// line amount = rate x quantity, GST per line (inclusive or exclusive by the row's price
// type), subtotal, GST total, total rounded to the rupee with its round-off.
constexpr int kCartLines = 500;

struct CartLine {
    StockRow row;
    Decimal qty;
    Decimal rate;
    Decimal gstPercent;
    bool taxIncluded = false;
    Decimal amount;
    Decimal gst;
};

struct CartTotals {
    Decimal subtotal;
    Decimal gst;
    Decimal roundOff;
    Decimal total;
};

QList<CartLine> cartLines() {
    const StockLists &lists = loadedStock();
    QList<CartLine> lines;
    for (int i = 0; i < kCartLines; ++i) {
        const StockRow &row = lists.all.at(i);
        CartLine line;
        line.row = row;
        line.qty = Decimal::fromWhole(1 + i % 5);
        line.rate = row->salePrice.value_or(Decimal::fromWhole(10));
        line.gstPercent = row->gst_percent.value_or(Decimal::fromWhole(18));
        line.taxIncluded = row->sale_price_type.value_or(2) == 1;
        lines.append(line);
    }
    return lines;
}

CartTotals recompute(QList<CartLine> &lines) {
    CartTotals totals;
    for (CartLine &line : lines) {
        line.amount = (line.rate * line.qty).rounded(2);
        const double rate = line.gstPercent.toDouble();
        const double amount = line.amount.toDouble();
        const double tax = line.taxIncluded ? gstcalculation_inbuild(rate, amount, true)
                                            : gstcalculation(rate, amount, true);
        line.gst = Decimal::fromDouble(tax).value_or(Decimal()).rounded(2);
        totals.subtotal += line.taxIncluded ? line.amount - line.gst : line.amount;
        totals.gst += line.gst;
    }
    const Decimal exact = totals.subtotal + totals.gst;
    totals.total = exact.rounded(0);
    totals.roundOff = totals.total - exact;
    return totals;
}

void cartRecompute(benchmark::State &state) {
    QList<CartLine> lines = cartLines();
    int changed = 0;
    for (auto _ : state) {
        lines[changed].qty = Decimal::fromWhole(1 + (changed + int(state.iterations())) % 7);
        changed = (changed + 1) % kCartLines;
        CartTotals totals = recompute(lines);
        benchmark::DoNotOptimize(totals);
    }
}

// The same sums in binary floating point, no exact arithmetic and no helpers.
void cartRecomputeDouble(benchmark::State &state) {
    struct Line {
        double qty, rate, gstPercent;
        bool taxIncluded;
        double amount = 0, gst = 0;
    };
    std::vector<Line> lines;
    for (const CartLine &line : cartLines()) {
        lines.push_back({line.qty.toDouble(), line.rate.toDouble(), line.gstPercent.toDouble(),
                         line.taxIncluded});
    }
    int changed = 0;
    for (auto _ : state) {
        lines[size_t(changed)].qty = 1 + (changed + int(state.iterations())) % 7;
        changed = (changed + 1) % kCartLines;
        double subtotal = 0;
        double gst = 0;
        for (Line &line : lines) {
            line.amount = line.rate * line.qty;
            line.gst = line.taxIncluded ? line.amount * line.gstPercent / (line.gstPercent + 100)
                                        : line.amount * line.gstPercent / 100;
            subtotal += line.taxIncluded ? line.amount - line.gst : line.amount;
            gst += line.gst;
        }
        const double total = std::round(subtotal + gst);
        benchmark::DoNotOptimize(total);
    }
}

// The save request of a 500-line bill: the lines as the bill record's lines, written by the
// bill record's writer and dumped to the request body.
Bill billOf(const QList<CartLine> &lines, const CartTotals &totals) {
    Bill bill;
    bill.bussiness_id = 42;
    bill.bill_type = 1;
    bill.is_gst = 1;
    bill.gst_type = "cgst_sgst";
    bill.party_id = 0;
    bill.subtotal = totals.subtotal.toString();
    bill.gst_amount = totals.gst.toString();
    bill.total_amount = totals.total;
    bill.roundoff_type = totals.roundOff.isNegative() ? "-" : "+";
    bill.roundoff_amount =
        (totals.roundOff.isNegative() ? -totals.roundOff : totals.roundOff).toString();
    bill.status = QStringLiteral("1");
    bill.bill_items.reserve(lines.size());
    for (const CartLine &line : lines) {
        BillItem item;
        item.stock_id = line.row->stock_id;
        item.unit_id = line.row->units.isEmpty() ? std::nullopt : line.row->units.first().unitId;
        item.product_name = line.row->product_name;
        item.variant_name = rules::toJson(line.row->variant_name.value_or(QString()));
        item.sku = rules::toJson(line.row->sku.value_or(QString()));
        item.hsn_code = line.row->hsn;
        item.qty = line.qty;
        item.rate = line.rate;
        item.gst_pct = line.gstPercent;
        item.gst_amount = line.gst;
        item.total_amount = line.amount;
        item.is_inventory_manage = line.row->is_inventory_manage;
        bill.bill_items.append(std::move(item));
    }
    return bill;
}

void saveRequest(benchmark::State &state) {
    QList<CartLine> lines = cartLines();
    const CartTotals totals = recompute(lines);
    for (auto _ : state) {
        const std::string body = rules::dump(billOf(lines, totals).toJson());
        benchmark::DoNotOptimize(body);
    }
}

// Only the dump of the same request, already built.
void saveRequestDumpOnly(benchmark::State &state) {
    QList<CartLine> lines = cartLines();
    const rules::Json request = billOf(lines, recompute(lines)).toJson();
    for (auto _ : state) {
        const std::string body = rules::dump(request);
        benchmark::DoNotOptimize(body);
    }
}

}  // namespace

namespace {

// The machine's floor for anything that fills fresh memory: map 100 MB, write to every page
// once, unmap. On a virtual machine each first write to a page may cost a fault taken by
// the host as well.
void firstTouch100Mb(benchmark::State &state) {
    constexpr std::size_t kBytes = 100'000'000;
    const std::size_t page = std::size_t(::sysconf(_SC_PAGESIZE));
    for (auto _ : state) {
        void *mapped =
            ::mmap(nullptr, kBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapped == MAP_FAILED) {
            state.SkipWithError("no memory mapped");
            return;
        }
        auto *bytes = static_cast<volatile char *>(mapped);
        for (std::size_t at = 0; at < kBytes; at += page) {
            bytes[at] = 1;
        }
        benchmark::ClobberMemory();
        ::munmap(mapped, kBytes);
    }
}

// The machine's own floor for the screen rows' longest turns: a fixed unit of arithmetic
// (about 20 us, no memory touched) timed over and over for 3 s on this thread, the longest
// one's thread CPU time and wall time. On a virtual machine a unit the host took the core
// from is charged as the thread's CPU.
void longestArithmeticUnit(benchmark::State &state) {
    const auto cpuNs = [] {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
    };
    qint64 longestCpu = 0;
    qint64 longestWall = 0;
    qint64 units = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        std::uint64_t x = 1;
        qint64 lastWall = clock.nsecsElapsed();
        qint64 lastCpu = cpuNs();
        while (clock.nsecsElapsed() < 3'000'000'000LL) {
            for (int i = 0; i < 20'000; ++i) {
                x = x * 6364136223846793005ULL + 1;
            }
            benchmark::DoNotOptimize(x);
            const qint64 wall = clock.nsecsElapsed();
            const qint64 cpu = cpuNs();
            longestWall = std::max(longestWall, wall - lastWall);
            longestCpu = std::max(longestCpu, cpu - lastCpu);
            lastWall = wall;
            lastCpu = cpu;
            ++units;
        }
        state.counters["unit_ms"] = 3000.0 / double(std::max<qint64>(units, 1));
    }
    state.counters["longest_cpu_ms"] = double(longestCpu) / 1e6;
    state.counters["longest_wall_ms"] = double(longestWall) / 1e6;
}

}  // namespace

void registerMemoryBenchmarks() {
    benchmark::RegisterBenchmark("host/longest_arithmetic_unit", longestArithmeticUnit)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("memory/stock_rows_loaded", residentAfterStockLoad)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("memory/stock_row_bytes", stockRowBytes)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("memory/first_touch_100mb", firstTouch100Mb)
        ->Unit(benchmark::kMillisecond);
}

void registerRecordBenchmarks() {
    benchmark::RegisterBenchmark("stock/records_and_lists", stockRecords)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("stock/simdjson_parse", [](benchmark::State &s) {
        simdjsonParse(s, stockReply());
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("stock/nlohmann_parse", [](benchmark::State &s) {
        nlohmannParse(s, stockReply());
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("bills/records", billRecords)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("bills/simdjson_parse", [](benchmark::State &s) {
        simdjsonParse(s, billListReply());
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("products/records", productRecords)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("products/simdjson_parse", [](benchmark::State &s) {
        simdjsonParse(s, productListReply());
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("filter/keystroke", filterKeystroke)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("filter/walk_only", filterWalkOnly)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("filter/item_list_keystroke", itemListKeystroke)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("cart/recompute_500", cartRecompute)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("cart/recompute_500_double", cartRecomputeDouble)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("cart/save_request_500", saveRequest)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("cart/save_request_dump_only", saveRequestDumpOnly)
        ->Unit(benchmark::kMillisecond);
}

}  // namespace bench
