/*
 * Checks how export replies are read into models and written back, for both the history of jobs
 * and the preview of a new export. The slots build small JSON replies in place, pass them to the
 * models' fromJson, and look at the fields, at the written JSON, or at the key path carried by the
 * error. Absent parts are accepted, while parts of the wrong kind make the read fail. Totals are
 * followed through both models because each reads the same total_amount field.
 */
#include <QTest>

#include "models/DownLoadExportModel.h"
#include "models/ExportHistoryModel.h"
#include "support/ModelCases.h"
#include "support/ReplyFixtures.h"

using namespace replyfixtures;
using rules::Json;

class ExportsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void fixturesReadAndWriteBack() {
        cases::checkRoundTrip<ExportHistoryModel>("exports/export_history.json");
        cases::checkRoundTrip<DownLoadExportModel>("exports/export_preview.json");
    }

    // Two degrees of absence are kept apart. Without "data" the model has no data at all; with an
    // empty "data" object it has an empty job list and no pagination.
    void historyShapes() {
        const auto noData = ExportHistoryModel::fromJson(parse(R"({"status":true})"));
        QVERIFY(noData);
        QVERIFY(!noData->data);
        const auto noJobs = ExportHistoryModel::fromJson(parse(R"({"data":{}})"));
        QVERIFY(noJobs);
        QVERIFY(noJobs->data->exports.isEmpty());
        QVERIFY(!noJobs->data->pagination);
        // The written form is complete even if the reply was not: the missing list becomes [] and
        // the missing page block becomes null.
        QCOMPARE(compact(noJobs->toJson()["data"]),
                 QStringLiteral(R"({"exports":[],"pagination":null})"));
    }

    // A wrong kind anywhere fails the whole page; the error names the key.
    void wrongKindsFail_data() {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("failedKey");
        QTest::newRow("amount as text") << R"({"data":{"exports":[{"total_amount":"1250"}]}})"
                                        << "data.exports[0].total_amount";
        QTest::newRow("id as text") << R"({"data":{"exports":[{"id":"17"}]}})"
                                    << "data.exports[0].id";
        // The path counts list elements from 0, so the text "2" in second place is reported as
        // bill_types[1].
        QTest::newRow("bill type as text") << R"({"data":{"exports":[{"bill_types":[1,"2"]}]}})"
                                           << "data.exports[0].bill_types[1]";
        QTest::newRow("bill types as number") << R"({"data":{"exports":[{"bill_types":1}]}})"
                                              << "data.exports[0].bill_types";
        QTest::newRow("job as text") << R"({"data":{"exports":["job"]}})"
                                     << "data.exports[0]";
        // Dates are expected year first. The jobValues slot shows that a time after such a date is
        // accepted, so what fails here is the order of day and year.
        QTest::newRow("date day first") << R"({"data":{"exports":[{"from_date":"01-04-2024"}]}})"
                                        << "data.exports[0].from_date";
        QTest::newRow("pagination as list") << R"({"data":{"pagination":[]}})"
                                            << "data.pagination";
        QTest::newRow("data as list") << R"({"data":[]})"
                                      << "data";
    }
    void wrongKindsFail() {
        QFETCH(QString, reply);
        QFETCH(QString, failedKey);
        // The bytes made by toUtf8() live until the end of this statement, long enough for parse
        // to read through the pointer.
        const auto read = ExportHistoryModel::fromJson(parse(reply.toUtf8().constData()));
        QVERIFY(!read);
        // The check above has to come first, since the error is there to be read once the read has
        // failed. The key is the full path from the top of the reply.
        QCOMPARE(read.error().key(), failedKey);
    }

    // The same rules hold for the preview, whose date range is an object of its own and adds a
    // step to the path: data.range.from_date.
    void previewWrongKindsFail_data() {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("failedKey");
        QTest::newRow("range day first") << R"({"data":{"range":{"from_date":"01-04-2024"}}})"
                                         << "data.range.from_date";
        // A named range such as this_month is refused; "range" has to be an object.
        QTest::newRow("range as text") << R"({"data":{"range":"this_month"}})"
                                       << "data.range";
        QTest::newRow("bill count as text") << R"({"data":{"bill_count":"3"}})"
                                            << "data.bill_count";
    }
    void previewWrongKindsFail() {
        QFETCH(QString, reply);
        QFETCH(QString, failedKey);
        const auto read = DownLoadExportModel::fromJson(parse(reply.toUtf8().constData()));
        QVERIFY(!read);
        QCOMPARE(read.error().key(), failedKey);
    }

    void jobValues() {
        // A bare job object can be read without the page around it. This one combines values whose
        // written form is easy to get wrong.
        const auto job = Export::fromJson(parse(
            R"({"from_date":"2024-04-01 10:30:00","error_message":{"code":7},"bill_types":[]})"));
        QVERIFY(job);
        const Json written = job->toJson();
        // The time of day is dropped: 2024-04-01 10:30:00 is written as 2024-04-01.
        QCOMPARE(compact(written["from_date"]), QStringLiteral(R"("2024-04-01")"));
        // The error message may be any JSON, here an object, and is written back as it came, not
        // turned into text.
        QCOMPARE(compact(written["error_message"]), QStringLiteral(R"({"code":7})"));
        // An empty list stays an empty list and does not turn into null.
        QCOMPARE(compact(written["bill_types"]), QStringLiteral("[]"));
        QVERIFY(written["to_date"].is_null());
    }

    // Money keeps its paise, and a whole total stays a whole number when written back.
    void totalsAreExact_data() {
        QTest::addColumn<QString>("total");
        QTest::addColumn<QString>("value");
        // Both columns hold text so that no double comes between the table and the check.
        QTest::newRow("paise") << "1627.38"
                               << "1627.38";
        QTest::newRow("whole") << "1627"
                               << "1627";
    }
    void totalsAreExact() {
        QFETCH(QString, total);
        QFETCH(QString, value);
        // The total is put in without quotes and so arrives as a JSON number; with quotes the read
        // would fail, as the "amount as text" row shows.
        const QByteArray job = "{\"total_amount\":" + total.toUtf8() + "}";
        // The same job object is used twice: here as an element of the history list, further down
        // as the whole data object of a preview.
        const QByteArray page = "{\"data\":{\"exports\":[" + job + "]}}";
        const auto history = ExportHistoryModel::fromJson(parse(page.constData()));
        QVERIFY2(history, qPrintable(history.errorText()));
        QCOMPARE(history->data->exports[0].total_amount->toString(), value);
        // This catches a total of 1627 coming back as 1627.0, which a comparison of numbers would
        // let through.
        QCOMPARE(compact(history->toJson()["data"]["exports"][0]["total_amount"]), value);
        const QByteArray data = "{\"data\":" + job + "}";
        const auto preview = DownLoadExportModel::fromJson(parse(data.constData()));
        QVERIFY2(preview, qPrintable(preview.errorText()));
        QCOMPARE(preview->data->total_amount->toString(), value);
    }

    // file type, status, downloadable: PDF?, ready?
    void jobKindAndState_data() {
        QTest::addColumn<QString>("job");
        QTest::addColumn<bool>("pdf");
        QTest::addColumn<bool>("ready");
        // Type and status in capitals are recognised here, while the rows below use small letters.
        QTest::newRow("PDF completed")
            << R"({"file_type":"PDF","status":"COMPLETED","can_download":true})" << true << true;
        // A completed job is not ready while can_download is false. The next row shows that a
        // missing flag counts the same way.
        QTest::newRow("xlsx completed not downloadable")
            << R"({"file_type":"xlsx","status":"completed","can_download":false})" << false
            << false;
        QTest::newRow("csv completed no flag")
            << R"({"file_type":"csv","status":"completed"})" << false << false;
        // The flag alone is not enough either: a failed job is not ready even with can_download
        // true. A missing file type reads as not PDF.
        QTest::newRow("no type failed")
            << R"({"status":"failed","can_download":true})" << false << false;
    }
    void jobKindAndState() {
        QFETCH(QString, job);
        QFETCH(bool, pdf);
        QFETCH(bool, ready);
        const auto read = Export::fromJson(parse(job.toUtf8().constData()));
        QVERIFY(read);
        QCOMPARE(read->isPdf(), pdf);
        QCOMPARE(read->isReady(), ready);
    }
};

QTEST_GUILESS_MAIN(ExportsTest)
#include "test_exports.moc"
