/*
 * Runs the benchmarks in one process and reports them. The start is a chain in which each step
 * relies on the one before: the output flag is looked for while the arguments are whole, the
 * library takes its flags out, the Qt platform is settled, and only then is the application object
 * made. The register calls then fill the library's list, and a single run call works through it.
 * The table of rows ties benchmarks to their baselines by name for the reporter, whose verdict
 * becomes the exit code.
 */
#include <QApplication>
#include <QLoggingCategory>

#include <benchmark/benchmark.h>

#include <cstring>

#include "Benchmarks.h"
#include "RatioReporter.h"
#include "core/async/ShortHeapLocks.h"
#include "core/async/ShortTurns.h"

// Every figure beside its baseline: one table by default, Google Benchmark's own output
// when a --benchmark_format is asked for. Ends with 1 when a benchmark failed to run.
int main(int argc, char **argv) {
    // Decides who prints: the library when true, the table's reporter when false. It has to be
    // settled before Initialize, which removes the flags it recognises from argv.
    bool ownFormat = false;
    for (int i = 1; i < argc; ++i) {
        // Compares the first 18 characters, the length of "--benchmark_format", so
        // "--benchmark_format=json" matches with its value attached. "--benchmark_out_format=json"
        // differs at the 13th character and leaves the table on. Once true, the value stays true
        // for the remaining arguments.
        ownFormat = ownFormat || std::strncmp(argv[i], "--benchmark_format", 18) == 0;
    }
    // Shrinks argc and argv to what the library did not recognise, which is what the next check
    // looks at.
    benchmark::Initialize(&argc, argv);
    // Stops on a mistyped flag before anything is measured. Qt's own options, such as -platform,
    // are refused here as well, so another platform has to be chosen through QT_QPA_PLATFORM.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    // The label benchmarks draw text and the screen benchmarks show widgets, on the
    // offscreen platform unless another is asked for.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        // Must come before the application object, which reads the variable and loads the platform
        // plugin in its constructor. A later change would have no effect on this process.
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // Made before the run because widgets cannot be created without it. It lives on the stack of
    // main, so it outlasts the run and the reporter.
    QApplication app(argc, argv);
    // The UI thread's short turns and the allocator's short locks, as the app's start asks
    // for them.
    askForShortTurns();
    askForShortHeapLocks();
    // The gateway's debug log would print whole replies; the app's release build is silent.
    QLoggingCategory::setFilterRules(QStringLiteral("tandiro.*.debug=false"));

    // These calls only enter benchmarks in the library's list; the measuring starts with
    // RunSpecifiedBenchmarks below. The library keeps the order of registration, so moving a call
    // changes what has already run in the process when a benchmark gets its turn, which matters
    // most for the resident memory figures.
    bench::registerMemoryBenchmarks();
    bench::registerRecordBenchmarks();
    bench::registerGatewayBenchmarks();
    bench::registerStartupBenchmarks();
    bench::registerCartBenchmarks();
    bench::registerLabelBenchmarks();
    bench::registerBillPdfBenchmarks();
    bench::registerScreenBenchmarks();
    bench::registerBookBenchmarks();
    bench::registerExportBenchmarks();
    bench::registerLedgerBenchmarks();
    bench::registerDayBenchmarks();
    bench::registerRealtimeBenchmarks();

    using bench::TableRow;
    // Each row sets a measured figure beside its baseline, and the braces fill TableRow by
    // position, so their order must follow its members. Benchmarks are named by text, which the
    // compiler cannot check: a renamed benchmark has to be renamed in each row that uses it. One
    // name can serve several rows: cart/recompute_500 is a figure in its own row and the baseline
    // of the subtotal row, whose benchmark is in turn the baseline of the prefill row. Both sides
    // may also come from one benchmark through different counters, as resident_mb and before_mb do
    // for memory/stock_rows_loaded.
    const std::vector<TableRow> rows = {
        {"stock reply, 20,000 rows: records + lists",
         {"stock/records_and_lists", ""},
         {"stock/simdjson_parse", ""},
         "simdjson parse",
         "ms",
         150,
         4},
        {"first touch of fresh memory, per 100 MB",
         {"memory/first_touch_100mb", ""},
         {"stock/records_and_lists", ""},
         "stock records",
         "ms",
         0,
         0},
        {"stock reply, 20,000 rows: nlohmann parse",
         {"stock/nlohmann_parse", ""},
         {"stock/simdjson_parse", ""},
         "simdjson parse",
         "ms",
         0,
         0},
        {"bill list, 20,000 rows: records",
         {"bills/records", ""},
         {"bills/simdjson_parse", ""},
         "simdjson parse",
         "ms",
         150,
         6},
        {"product list, 20,000 rows: records",
         {"products/records", ""},
         {"products/simdjson_parse", ""},
         "simdjson parse",
         "ms",
         150,
         6},
        {"UI stall, stock reply through the gateway",
         {"gateway/stock_reply_stall", "stall_ms"},
         {"gateway/plain_transfer_stall", "stall_ms"},
         "plain transfer",
         "ms",
         16,
         0},
        {"UI stall, stock reply read into records",
         {"gateway/stock_records_stall", "stall_ms"},
         {"gateway/plain_transfer_stall", "stall_ms"},
         "plain transfer",
         "ms",
         16,
         0},
        {"resident memory, 20,000 rows loaded",
         {"memory/stock_rows_loaded", "resident_mb"},
         {"memory/stock_rows_loaded", "before_mb"},
         "before loading",
         "MB",
         150,
         0},
        {"stock row, heap held on average",
         {"memory/stock_row_bytes", "row_bytes"},
         {"memory/stock_row_bytes", "text_bytes"},
         "its JSON text",
         "B",
         1024,
         0},
        {"filter 20,000 rows, per keystroke",
         {"filter/keystroke", ""},
         {"filter/walk_only", ""},
         "walk, no match",
         "ms",
         16,
         3},
        {"item list search 20,000 rows, per keystroke",
         {"filter/item_list_keystroke", ""},
         {"filter/walk_only", ""},
         "walk, no match",
         "ms",
         16,
         3},
        {"cart: recompute 500 lines (stand-in)",
         {"cart/recompute_500", ""},
         {"cart/recompute_500_double", ""},
         "same in double",
         "ms",
         1,
         0},
        {"cart: save request, 500 lines (stand-in)",
         {"cart/save_request_500", ""},
         {"cart/save_request_dump_only", ""},
         "dump only",
         "ms",
         10,
         0},
        {"cart: subtotal, 500 lines in 20,000 rows",
         {"cart/state_subtotal_500", ""},
         {"cart/recompute_500", ""},
         "stand-in",
         "ms",
         5,
         0},
        {"cart: save lines, 500 lines",
         {"cart/state_save_lines_500", ""},
         {"cart/save_request_500", ""},
         "stand-in",
         "ms",
         20,
         0},
        {"cart: edit prefill, 500 lines in 20,000 rows",
         {"cart/state_prefill_500", ""},
         {"cart/state_subtotal_500", ""},
         "subtotal",
         "ms",
         20,
         0},
        {"labels: 100 stickers drawn to TSPL bitmaps",
         {"labels/render_to_tspl_100", ""},
         {"labels/bare_drawing_100", ""},
         "bare QPainter drawing",
         "ms",
         200,
         0},
        {"bill PDF, 60 lines: the shared file",
         {"billpdf/long_bill_share_file", ""},
         {"billpdf/bare_pdf_60_lines", ""},
         "60 lines drawn by hand",
         "ms",
         200,
         0},
        {"kitchen display, 200 tickets: UI stall",
         {"screens/kitchen_200_tickets_stall", "stall_ms"},
         {"screens/kitchen_plain_transfer_stall", "stall_ms"},
         "plain transfer",
         "ms",
         8,
         0},
        {"kitchen display, 200 tickets: UI CPU a turn",
         {"screens/kitchen_200_tickets_stall", "cpu_stall_ms"},
         {"screens/kitchen_plain_transfer_stall", "cpu_stall_ms"},
         "plain transfer",
         "ms",
         8,
         0},
        {"report, a month of 5,000 entries: UI stall",
         {"screens/report_month_5000_stall", "stall_ms"},
         {"screens/report_plain_transfer_stall", "stall_ms"},
         "plain transfer",
         "ms",
         8,
         0},
        {"report, 5,000 entries: UI CPU a turn",
         {"screens/report_month_5000_stall", "cpu_stall_ms"},
         {"screens/report_plain_transfer_stall", "cpu_stall_ms"},
         "plain transfer",
         "ms",
         8,
         0},
        {"expense book, 10,000 entries: open stall",
         {"books/expense_book_10000_open_stall", "stall_ms"},
         {"books/expense_book_plain_pages_stall", "stall_ms"},
         "plain transfer",
         "ms",
         8,
         0},
        {"expense book, open: UI CPU a turn",
         {"books/expense_book_10000_open_stall", "cpu_stall_ms"},
         {"books/expense_book_plain_pages_stall", "cpu_stall_ms"},
         "plain transfer",
         "ms",
         8,
         0},
        {"expense book, 10,000 entries: scroll stall",
         {"books/expense_book_scroll_stall", "stall_ms"},
         {"books/expense_book_plain_pages_stall", "stall_ms"},
         "plain transfer",
         "ms",
         8,
         0},
        {"expense book, scroll: UI CPU a turn",
         {"books/expense_book_scroll_stall", "cpu_stall_ms"},
         {"books/expense_book_plain_pages_stall", "cpu_stall_ms"},
         "plain transfer",
         "ms",
         8,
         0},
        {"floor, 100 tables, notice per 100 ms: stall",
         {"books/floor_100_tables_notices_stall", "stall_ms"},
         {"books/floor_plain_transfers_stall", "stall_ms"},
         "plain transfer",
         "ms",
         8,
         0},
        {"floor, 100 tables: UI CPU a turn",
         {"books/floor_100_tables_notices_stall", "cpu_stall_ms"},
         {"books/floor_plain_transfers_stall", "cpu_stall_ms"},
         "plain transfer",
         "ms",
         8,
         0},
        {"export history, 1,000 jobs, a poll: stall",
         {"exports/history_1000_jobs_poll_stall", "stall_ms"},
         {"exports/history_plain_transfer_stall", "stall_ms"},
         "plain transfer",
         "ms",
         8,
         0},
        {"export history, a poll: UI CPU a turn",
         {"exports/history_1000_jobs_poll_stall", "cpu_stall_ms"},
         {"exports/history_plain_transfer_stall", "cpu_stall_ms"},
         "plain transfer",
         "ms",
         8,
         0},
        {"party ledger, 5,000 bills paged: stall",
         {"ledger/party_5000_bills_paged_stall", "stall_ms"},
         {"ledger/party_plain_pages_stall", "stall_ms"},
         "plain transfer",
         "ms",
         8,
         0},
        {"party ledger, paged: UI CPU a turn",
         {"ledger/party_5000_bills_paged_stall", "cpu_stall_ms"},
         {"ledger/party_plain_pages_stall", "cpu_stall_ms"},
         "plain transfer",
         "ms",
         8,
         0},
        {"party ledger, 5,000 bills: list read",
         {"ledger/party_5000_bills_read", ""},
         {"ledger/simdjson_parse", ""},
         "simdjson parse",
         "ms",
         0,
         6},
        {"realtime, a burst of 10,000 notices: stall",
         {"realtime/burst_10000_stall", "stall_ms"},
         {"realtime/plain_burst_stall", "stall_ms"},
         "bare websocket",
         "ms",
         8,
         0},
        {"realtime, a burst: UI thread CPU in one turn",
         {"realtime/burst_10000_stall", "cpu_stall_ms"},
         {"realtime/plain_burst_stall", "cpu_stall_ms"},
         "bare websocket",
         "ms",
         8,
         0},
        {"cold start to first painted splash",
         {"startup/first_paint", "tandiro_ms"},
         {"startup/first_paint", "bare_window_ms"},
         "bare window",
         "ms",
         0,
         1.2},
        {"a day's walk, 7 screens x 10: resident",
         {"day/counter_walk", "resident_mb"},
         {"day/counter_walk", "first_round_mb"},
         "after round 1",
         "MB",
         150,
         1.1},
    };
    bool failed = false;
    if (ownFormat) {
        // With no reporter passed, the library makes the one that the format flag names.
        benchmark::RunSpecifiedBenchmarks();
    } else {
        bench::RatioReporter reporter(rows);
        // The reporter takes the place of the library's console output and receives the results as
        // the benchmarks run. A file asked for with --benchmark_out is still written beside the
        // table.
        benchmark::RunSpecifiedBenchmarks(&reporter);
        // Read after the run, when the reporter has seen the results, and kept in a variable
        // outside the block because the reporter ends with it.
        failed = reporter.anyFailed();
    }
    benchmark::Shutdown();
    return failed ? 1 : 0;
}
