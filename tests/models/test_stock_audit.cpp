/*
 * Three stock audit models are read from their own fixtures, written back whole, then read again
 * with one value replaced or removed. Each _data slot is paired with a slot that names the model
 * and the fixture its JSON pointers apply to, so the two have to be changed together.
 */
#include <QTest>

#include "models/StockAuditReasonModel.h"
#include "models/StockAuditSummaryModle.h"
#include "models/StockLogModel.h"
#include "support/ModelCases.h"

using cases::failsAt;
using cases::readsAs;

class StockAuditTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void roundTrips() {
        // The second reason keeps dates in the server's own formats, unparsed.
        cases::checkRoundTrip<StockAuditReasonModel>("stock_audit/reasons.json");
        cases::checkRoundTrip<StockLogModel>("stock_audit/logs.json");
        cases::checkRoundTrip<StockAuditSummaryModle>("stock_audit/summary.json");
    }

    void logCases_data() {
        cases::addColumns();
        // Quantities are text here: the number 10 is refused, and "10.000" keeps its zeros.
        failsAt("held quantity number", "/data/data/0/system_qty", "10", "data.data[0].system_qty");
        readsAs("held quantity text kept", "/data/data/0/system_qty", R"("10.000")",
                "/data/data/0/system_qty", R"("10.000")");
        readsAs("no rows", "/data/data", "<absent>", "/data/data", "[]");
        // The place read differs from the place patched: with the rows gone, the total still says
        // 2.
        readsAs("no rows keeps paging", "/data/data", "<absent>", "/data/total", "2");
        failsAt("pages as text", "/data/totalPages", R"("3")", "data.totalPages");
        failsAt("data as list", "/data", "[]", "data");
        failsAt("stock id text", "/data/data/1/stock_id", R"("415")", "data.data[1].stock_id");
    }
    void logCases() { cases::runCase<StockLogModel>("stock_audit/logs.json"); }

    void reasonCases_data() {
        cases::addColumns();
        // Text that is no date survives as sent; a number in a date field still fails.
        readsAs("date kept as sent", "/data/data/0/createdAt", R"("5th Jan")",
                "/data/data/0/createdAt", R"("5th Jan")");
        failsAt("date number", "/data/data/0/updatedAt", "1704448800", "data.data[0].updatedAt");
        failsAt("flag as text", "/success", R"("true")", "success");
    }
    void reasonCases() { cases::runCase<StockAuditReasonModel>("stock_audit/reasons.json"); }

    void summaryCases_data() {
        cases::addColumns();
        readsAs("no figures", "/data", "<absent>", "/data", "null");
        // 4.0 is a real in JSON and is refused, although its value is whole.
        failsAt("figure fraction", "/data/surplus", "4.0", "data.surplus");
    }
    void summaryCases() { cases::runCase<StockAuditSummaryModle>("stock_audit/summary.json"); }
};

QTEST_GUILESS_MAIN(StockAuditTest)
#include "test_stock_audit.moc"
