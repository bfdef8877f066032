/*
 * Feeds purchase and purchase return replies through parse and fromJson, then checks the record's
 * fields or the compact text of toJson. The two reports follow different rules for the same input:
 * a vendor_id is text in one and a whole number in the other. A misshapen block or entry is
 * dropped and the read goes on, while an id that is not finite fails the whole report with the key
 * path of the fault.
 */
#include <QTest>

#include "models/PurchaseReportModel.h"
#include "models/PurchaseReturnReportModel.h"
#include "support/ModelCases.h"
#include "support/ReplyFixtures.h"

using namespace replyfixtures;
using rules::Json;

class PurchaseReportsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void fixturesReadAndWriteBack() {
        cases::checkRoundTrip<PurchaseReportModel>("reports/purchase_report.json");
        cases::checkRoundTrip<PurchaseReturnReportModel>("reports/purchase_return_report.json");
    }

    void misshapenBlocksAreDropped() {
        const auto read = PurchaseReportModel::fromJson(parse(R"({"status":1,
            "data":{"summary":[],"top_vendors":[{"vendor_id":42},"stray",{"vendor_id":42.7}],
                    "recent_purchase_bills":{"bill_id":1}}})"));
        QVERIFY(read);
        QCOMPARE(read->status, true);
        QVERIFY(!read->data->summary);
        // The stray text is skipped and leaves no gap: of three items two remain, and the entry
        // after it moves up to index 1.
        QCOMPARE(read->data->top_vendors.size(), 2);
        QCOMPARE(read->data->top_vendors[0].vendor_id, QStringLiteral("42"));
        QCOMPARE(read->data->top_vendors[1].vendor_id, QStringLiteral("42.7"));
        QVERIFY(read->data->recent_purchase_bills.isEmpty());
    }

    void vendorIdIsWholeInReturnEntries() {
        const auto read = PurchaseReturnReportModel::fromJson(parse(
            R"({"data":{"recent_return_entries":[{"vendor_id":42},{"vendor_id":42.7}],
                        "debit_vouchers":{"total":"3.0","vendors_claimed":"two"}}})"));
        QVERIFY(read);
        QCOMPARE(read->data->recent_return_entries[0].vendor_id, 42);
        // The fraction is cut, 42.7 to 42, where top_vendors keeps it as the text "42.7".
        QCOMPARE(read->data->recent_return_entries[1].vendor_id, 42);
        QCOMPARE(read->data->debit_vouchers->total, 3);
        // The text "3.0" still counts as 3, but a word is no number and leaves its count unset
        // instead of failing the read.
        QVERIFY(!read->data->debit_vouchers->vendors_claimed);
    }

    void countTextIsWrittenAsNumber() {
        const auto read = PurchaseReportModel::fromJson(
            parse(R"({"data":{"summary":{"total_transactions":"7"}}})"));
        QVERIFY(read);
        QCOMPARE(compact(read->toJson()["data"]["summary"]["total_transactions"]),
                 QStringLiteral("7"));
    }

    // invoice_date goes out as the day, or as the empty text when there is none.
    void billDatesWrittenAsDays_data() {
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("written");
        // Both columns hold JSON text, so the value due here is the two quote marks of an empty
        // JSON text, not an empty column.
        QTest::newRow("absent") << "null"
                                << R"("")";
        QTest::newRow("not a date") << R"("yesterday")"
                                    << R"("")";
        QTest::newRow("date and time") << R"("2024-04-02T23:30:00")"
                                       << R"("2024-04-02")";
        QTest::newRow("day") << R"("2024-04-02")"
                             << R"("2024-04-02")";
    }
    void billDatesWrittenAsDays() {
        QFETCH(QString, date);
        QFETCH(QString, written);
        const Json entry = {{"invoice_date", parse(date.toUtf8().constData())}};
        const auto bill = RecentPurchaseBill::fromJson(entry);
        QVERIFY(bill);
        QCOMPARE(compact(bill->toJson()["invoice_date"]), written);
        const auto returned = RecentReturnEntry::fromJson(entry);
        QVERIFY(returned);
        QCOMPARE(compact(returned->toJson()["invoice_date"]), written);
    }

    void nonFiniteIdFailsTheReport() {
        const auto read = PurchaseReportModel::fromJson(
            parse(R"({"data":{"recent_purchase_bills":[{"bill_id":"NaN"}]}})"));
        // An id that is not finite is not dropped like a stray entry: the error carries the path
        // down to the list index.
        QVERIFY(!read);
        QCOMPARE(read.error().key(), QStringLiteral("data.recent_purchase_bills[0].bill_id"));
    }
};

QTEST_GUILESS_MAIN(PurchaseReportsTest)
#include "test_purchase_reports.moc"
