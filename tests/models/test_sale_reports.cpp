/*
 * Two report models are read from literal JSON and from fixtures, and the result is judged by what
 * they write back. The table rows pin the strict sale report: a value of a kind it does not take
 * ends the read with an error whose key is the path to that value. The sale return report gets one
 * reply full of wrong shapes that must still read, and one id that must stop it. Most comparisons
 * are on compact JSON text, so the kind of a number and the order of keys count as well as the
 * values.
 */
#include <QTest>

#include "models/SaleReportModel.h"
#include "models/SaleReturnReportModel.h"
#include "support/ModelCases.h"
#include "support/ReplyFixtures.h"

using namespace replyfixtures;
using rules::Json;

// Qt Test runs a slot ending in _data first, then calls the slot of the same name once for each
// row it added. A failed QVERIFY or QCOMPARE returns from the slot, so later lines may rely on
// what an earlier check proved.
class SaleReportsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void fixturesReadAndWriteBack() {
        cases::checkRoundTrip<SaleReportModel>("reports/sale_report.json");
        cases::checkRoundTrip<SaleReturnReportModel>("reports/sale_return_report.json");
    }

    // The sale report is strict; `written` is the data block written back, or the key
    // that failed.
    void saleReport_data() {
        QTest::addColumn<QString>("data");
        QTest::addColumn<QString>("written");
        // Qt Test stores a const char* streamed into a row as a QString, which matches the type
        // declared for both columns.
        auto row = [](const char *name, const char *data, const char *written) {
            QTest::newRow(name) << data << written;
        };
        // A missing summary is written as null but a missing list as [], so {} still writes five
        // keys.
        const char *empty =
            R"({"summary":null,"payment_mode_breakdown":[],)"
            R"("payment_shift_breakdown":[],"top_categories":[],"top_products":[]})";
        row("empty block", "{}", empty);
        // A count loses its fraction, 12.9 to 12, while the whole amount 5 is written as the real
        // 5.0.
        row("count cut, amount as real", R"({"summary":{"total_transactions":12.9,"total_tax":5}})",
            R"({"summary":{"total_transactions":12,"total_gross_sales":null,"total_tax":5.0,)"
            R"("total_discount":null,"received_amount":null,"customer_due":null,"net_profit":null},)"
            R"("payment_mode_breakdown":[],"payment_shift_breakdown":[],"top_categories":[],)"
            R"("top_products":[]})");
        row("number text fails", R"({"summary":{"net_profit":"120"}})",
            "fails at data.summary.net_profit");
        row("count text fails", R"({"top_products":[{"qty_sold":"3"}]})",
            "fails at data.top_products[0].qty_sold");
        // The conversion goes one way: 120 becomes the text "120", but the text "120" was refused
        // as a number above.
        row("number in a text field is its text",
            R"({"top_products":[{"product_name":120}],"payment_shift_breakdown":[{"shift":9}]})",
            R"({"summary":null,"payment_mode_breakdown":[],)"
            R"("payment_shift_breakdown":[{"shift":"9","amount":null,"transaction_count":null}],)"
            R"("top_categories":[],)"
            R"("top_products":[{"product_name":"120","qty_sold":null,"total_amount":null}]})");
        // An object in place of this list counts as no entries, while the shift breakdown refuses
        // the same object below.
        row("mode breakdown object is empty", R"({"payment_mode_breakdown":{"a":1}})", empty);
        row("mode breakdown text element fails", R"({"payment_mode_breakdown":["cash"]})",
            "fails at data.payment_mode_breakdown[0]");
        row("shift breakdown object fails", R"({"payment_shift_breakdown":{"a":1}})",
            "fails at data.payment_shift_breakdown");
        row("summary list fails", R"({"summary":[]})", "fails at data.summary");
        row("top categories text fails", R"({"top_categories":"x"})",
            "fails at data.top_categories");
        // The list itself must be a list, but its elements are not checked: objects, text, numbers
        // and null keep their kind and place.
        row("top categories mixed kept",
            R"({"top_categories":[{"name":"Dairy","qty_sold":3},"Other",4.5,null]})",
            R"({"summary":null,"payment_mode_breakdown":[],"payment_shift_breakdown":[],)"
            R"("top_categories":[{"name":"Dairy","qty_sold":3},"Other",4.5,null],)"
            R"("top_products":[]})");
    }
    void saleReport() {
        QFETCH(QString, data);
        QFETCH(QString, written);
        // The UTF-8 bytes are a temporary that lives until the end of this statement, long enough
        // for parse to read them.
        const Json reply = {{"status", true}, {"data", parse(data.toUtf8().constData())}};
        const auto read = SaleReportModel::fromJson(reply);
        // Success and failure are folded into one text, so a single column can hold either
        // expected result.
        const QString outcome = read ? compact(read->toJson()["data"])
                                     : QStringLiteral("fails at ") + read.error().key();
        QCOMPARE(outcome, written);
    }

    void saleReportDataOfOtherKindIsNone_data() {
        QTest::addColumn<QString>("data");
        QTest::newRow("list") << "[1]";
        QTest::newRow("text") << R"("none")";
        QTest::newRow("null") << "null";
    }
    // A data block that is no object reads as none instead of failing, although a wrong kind
    // inside the block is an error.
    void saleReportDataOfOtherKindIsNone() {
        QFETCH(QString, data);
        const Json reply = {{"status", true}, {"data", parse(data.toUtf8().constData())}};
        const auto read = SaleReportModel::fromJson(reply);
        QVERIFY(read);
        QVERIFY(!read->data);
        QCOMPARE(compact(read->toJson()),
                 QStringLiteral(R"({"status":true,"message":null,"data":null})"));
    }

    void saleReturnReportNeverFailsOnShape() {
        const auto read = SaleReturnReportModel::fromJson(parse(R"({
            "status": " TRUE ", "message": 5,
            "data": {"summary": [1], "stock": {"restocked_units": "₹ 1,200"},
                     "return_reason_breakdown": {"reason": "Damaged"},
                     "recent_return_entries": ["x", {"return_bill_id": "12.9",
                         "invoice_date": "03/04/2024", "total_amount": "abc"}, 7,
                         {"return_bill_id": 13}]}})"));
        QVERIFY(read);
        QCOMPARE(read->status, true);
        QCOMPARE(read->message, QStringLiteral("5"));
        const SaleReturnReportData &data = *read->data;
        QVERIFY(!data.summary);
        // The currency sign, the blank and the comma are dropped, so "₹ 1,200" is the count 1200.
        QCOMPARE(compact(data.stock->toJson()),
                 QStringLiteral(R"({"restocked_units":1200,"damaged_scrap_units":null})"));
        QVERIFY(data.return_reason_breakdown.isEmpty());
        // "x" and 7 are no objects and are skipped, so the entry with id 13 moves from index 3 to
        // index 1.
        QCOMPARE(data.recent_return_entries.size(), 2);
        const Json first = data.recent_return_entries[0].toJson();
        // Text is read as a number and then cut, "12.9" to 12.
        QCOMPARE(compact(first["return_bill_id"]), QStringLiteral("12"));
        QVERIFY(first["invoice_date"].is_null());
        QVERIFY(first["total_amount"].is_null());
        QCOMPARE(data.recent_return_entries[1].return_bill_id, 13);
    }

    // "Infinity" has no whole number to be cut to, so here even the lenient report gives an error
    // with the full path.
    void saleReturnReportFailsOnNonFiniteId() {
        const auto read = SaleReturnReportModel::fromJson(
            parse(R"({"data":{"recent_return_entries":[{"original_bill_id":"Infinity"}]}})"));
        QVERIFY(!read);
        QCOMPARE(read.error().key(),
                 QStringLiteral("data.recent_return_entries[0].original_bill_id"));
    }
};

QTEST_GUILESS_MAIN(SaleReportsTest)
#include "test_sale_reports.moc"
