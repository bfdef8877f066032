/*
 * Checks the request paths that ApiEndPoints builds and the HttpClient check that refuses paths
 * climbing above the API base. Qt Test fills a table from a _data slot and runs the slot of the
 * same name once per row, so a new case is a new row. The first table pins the text of each path
 * and then sends it through QUrl, so an escape that is right in the string but lost in the URL
 * fails too. The second covers what escaping does not stop: an id that is itself a dot segment.
 */
#include <QTest>
#include <QUrl>

#include "core/gateway/ApiEndPoints.h"
#include "core/gateway/HttpClient.h"

class EndpointsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void paths_data() {
        // The comparison is on the whole text, so parameter names and their order count too. The
        // rows hold both business_id and bussiness_id, and each must match as written.
        QTest::addColumn<QString>("built");
        QTest::addColumn<QString>("expected");

        using E = ApiEndPoints;
        QTest::newRow("KitchenDisplayList")
            << E::KitchenDisplayList(7) << "pos/kot/kitchen-display?business_id=7";
        QTest::newRow("RestroTableList")
            << E::RestroTableList("7") << "pos/tablelist?business_id=7";
        QTest::newRow("possetting") << E::possetting(7) << "pos_settings?business_id=7";
        QTest::newRow("posdashborad") << E::posdashborad(7) << "bussiness/billing_analytics/7";
        QTest::newRow("Singlepermission") << E::Singlepermission("dev-1") << "permission/dev-1";
        QTest::newRow("Foodmenu_labels") << E::Foodmenu_labels(7) << "menu_labels?business_id=7";
        QTest::newRow("MenulablesUpdate") << E::MenulablesUpdate(3) << "menu_labels/3";
        QTest::newRow("LabelPrinterList")
            << E::LabelPrinterList(7, 1) << "label_printers?business_id=7&page=1&limit=20";
        QTest::newRow("LabelPrinterOne")
            << E::LabelPrinterOne(4, 7) << "label_printers/4?business_id=7";
        QTest::newRow("LabelPrinterDefault")
            << E::LabelPrinterDefault(4) << "label_printers/4/default";
        QTest::newRow("LabelPrinterUpdate") << E::LabelPrinterUpdate(4) << "label_printers/4";
        QTest::newRow("Kitchensettlebill")
            << E::Kitchensettlebill(12) << "pos/kot/session/12/finalize";
        QTest::newRow("SettleBill") << E::SettleBill("ORD-9") << "bills/settle/ORD-9";
        QTest::newRow("DeleteGuest") << E::DeleteGuest(5) << "pos/guestdelete/5";
        QTest::newRow("DeleteTable") << E::DeleteTable(qint64(6)) << "pos/table/6";
        QTest::newRow("export_history_download")
            << E::export_history_download(8) << "bills/export/history/8/download-base64";
        QTest::newRow("LicensesUpsert") << E::LicensesUpsert(7) << "license/business/7/licenses";
        QTest::newRow("PaymentBankList")
            << E::PaymentBankList(7) << "payment/bank/list?bussiness_id=7";
        QTest::newRow("ExpensesCategoryList")
            << E::ExpensesCategoryList(7) << "payment/category/list?type=2&reference_id=7";
        QTest::newRow("ExpensesIncomeDelete") << E::ExpensesIncomeDelete(9) << "payment/delete/9";
        // An empty date leaves its parameter out altogether, and each date is decided by itself:
        // with only a from date, to_date is absent and the rest keeps its order.
        QTest::newRow("ExpensesStats without dates")
            << E::ExpensesStats(7, "", "", "debit")
            << "payment/stats?transaction_type=debit&reference_type=2&bussiness_id=7";
        QTest::newRow("ExpensesStats with dates")
            << E::ExpensesStats(7, "2024-04-01", "2025-03-31", "credit")
            << "payment/stats?transaction_type=credit&from_date=2024-04-01&to_date=2025-03-31"
               "&reference_type=2&bussiness_id=7";
        QTest::newRow("ExpensesStats from date only")
            << E::ExpensesStats(7, "2024-04-01", "", "debit")
            << "payment/stats?transaction_type=debit&from_date=2024-04-01&reference_type=2"
               "&bussiness_id=7";
        // Unlike ExpensesStats, the summary keeps from_date, to_date and financial_year even when
        // they are empty, as the row with a day shows. The day is the optional part: a null
        // QString drops the date parameter, which otherwise stands before financial_year.
        QTest::newRow("ExpensesSummary without a day")
            << E::ExpensesSummary(7, QString(), "2024-25", "2024-04-01", "2025-03-31", "month")
            << "payment/summary?reference_type=2&bussiness_id=7&from_date=2024-04-01"
               "&to_date=2025-03-31&view=month&financial_year=2024-25";
        QTest::newRow("ExpensesSummary with a day")
            << E::ExpensesSummary(7, "2024-05-02", "", "", "", "day")
            << "payment/summary?reference_type=2&bussiness_id=7&from_date=&to_date=&view=day"
               "&date=2024-05-02&financial_year=";

        // Inserted values cannot add segments, queries or fragments.
        QTest::newRow("segment with delimiters")
            << E::DeleteTable("1/../2?x=1&y#z") << "pos/table/1%2F..%2F2%3Fx%3D1%26y%23z";
        // Unescaped, the & would start a second business_id and the # would cut the rest off as a
        // fragment. As %26, %3D and %23 they stay inside the one value.
        QTest::newRow("query value with delimiters")
            << E::RestroTableList("7&business_id=8#x")
            << "pos/tablelist?business_id=7%26business_id%3D8%23x";
        QTest::newRow("blank and plus") << E::SettleBill("a b+c") << "bills/settle/a%20b%2Bc";
        // Text is escaped byte by byte in UTF-8: three characters of three bytes each give nine
        // escapes.
        QTest::newRow("non-ASCII text") << E::Singlepermission(QStringLiteral("गली"))
                                        << "permission/%E0%A4%97%E0%A4%B2%E0%A5%80";
        QTest::newRow("dates with delimiters")
            << E::ExpensesStats(7, "2024&x=1", "", "debit&y")
            << "payment/stats?transaction_type=debit%26y&from_date=2024%26x%3D1&reference_type=2"
               "&bussiness_id=7";
    }

    void paths() {
        QFETCH(QString, built);
        QFETCH(QString, expected);
        QCOMPARE(built, expected);
        // What goes on the wire keeps the encoding.
        const QUrl url(QStringLiteral("http://127.0.0.1/api/") + built);
        // An escape that QUrl decoded or encoded again would show here, for example %2F turned
        // into / or %252F, and the server would get another path.
        QCOMPARE(QString::fromLatin1(url.toEncoded()),
                 QStringLiteral("http://127.0.0.1/api/") + expected);
    }

    void dotSegmentsAreRefused_data() {
        // Dots are not escaped, so the id ".." gives pos/table/.. and resolving the URL would step
        // up a level. The id "../x" gives ..%2Fx, a single segment that is not a dot segment, and
        // passes.
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("safe");
        QTest::newRow("plain") << ApiEndPoints::DeleteTable(6) << true;
        QTest::newRow("dots inside a value") << ApiEndPoints::DeleteTable("a..b") << true;
        QTest::newRow("encoded slash") << ApiEndPoints::DeleteTable("../x") << true;
        QTest::newRow("dot-dot id") << ApiEndPoints::DeleteTable("..") << false;
        QTest::newRow("dot id") << ApiEndPoints::Singlepermission(".") << false;
        // URL rules treat %2e as a plain dot, so the check has to see through the escape in either
        // letter case.
        QTest::newRow("encoded dots") << QStringLiteral("pos/table/%2e%2E") << false;
        QTest::newRow("dots in the query only") << QStringLiteral("x?a=..") << true;
    }

    void dotSegmentsAreRefused() {
        QFETCH(QString, path);
        QFETCH(bool, safe);
        QCOMPARE(HttpClient::staysBelowBase(path), safe);
    }
};

QTEST_GUILESS_MAIN(EndpointsTest)
#include "test_endpoints.moc"
