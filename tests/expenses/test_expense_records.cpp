/*
 * Feeds small JSON replies to the expense records and checks what is kept, what is replaced and
 * what is refused. Lenient keys are tested by reading an entry and writing it back, or by looking
 * at the fields of a summary or a stats reply. Strict keys are tested through the error, which has
 * to name the path of the bad value. Each test builds its own input, so no state is shared and the
 * order of the tests does not matter.
 */
#include <QTest>

#include "expenses/rules/ExpensesRecords.h"
#include "models/rules/Json.h"

using rules::Json;

namespace {

Json parsed(const char *text) {
    return Json::parse(text);
}

// Comparing the dumped text shows the JSON type as well as the value: a text keeps its quotes, so
// "17" and 17 differ.
QString dumped(const Json &value) {
    return QString::fromStdString(value.dump());
}

}  // namespace

// The book's records: lenient keys never fail, strict keys fail the whole reply, and the
// entry's writer keeps its keys in order.
class ExpenseRecordsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each row holds an entry with a single key and the JSON expected for that key once the entry
    // has been read and written again.
    void entryKeysReadLeniently_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("written");
        // Amounts are written as text even when they came as numbers, hence the quotes in the
        // expected value.
        QTest::newRow("amount 1250 as a number") << R"({"total_amount":1250})"
                                                 << "total_amount"
                                                 << R"("1250")";
        QTest::newRow("amount 1250.5 kept as written") << R"({"total_amount":1250.5})"
                                                       << "total_amount"
                                                       << R"("1250.5")";
        // The other way round from amounts: an id sent as text is written as a number.
        QTest::newRow("id as text") << R"({"id":"17"})"
                                    << "id"
                                    << "17";
        // An id with a decimal part is not rounded, even if that part is zero. It becomes null, as
        // text and as a number alike, and the entry is still read.
        QTest::newRow("id 17.0 as text") << R"({"id":"17.0"})"
                                         << "id"
                                         << "null";
        QTest::newRow("id 17.0 as number") << R"({"id":17.0})"
                                           << "id"
                                           << "null";
        QTest::newRow("id empty") << R"({"id":""})"
                                  << "id"
                                  << "null";
        QTest::newRow("date round-trips") << R"({"payment_date":"2024-04-01"})"
                                          << "payment_date"
                                          << R"("2024-04-01")";
        // The time of day is dropped when written; only the day goes back.
        QTest::newRow("date-time kept as its day") << R"({"payment_date":"2024-04-07T10:15:00"})"
                                                   << "payment_date"
                                                   << R"("2024-04-07")";
        // The date must start with the year. Any other order is not guessed at, since 01/04 could
        // be January or April: it reads as no date.
        QTest::newRow("day-month-year date unread") << R"({"payment_date":"01/04/2024"})"
                                                    << "payment_date"
                                                    << "null";
        // A null list is written as an empty one, so a reader of the output finds a list either
        // way.
        QTest::newRow("null attachment") << R"({"attachment":null})"
                                         << "attachment"
                                         << "[]";
        // The blank path stays in its place, and the list keeps its length.
        QTest::newRow("blank attachments kept") << R"({"attachment":["a/b.png",""]})"
                                                << "attachment"
                                                << R"(["a/b.png",""])";
        // The value passes through unread, so 2.0 is not shortened to 2.
        QTest::newRow("untouched key") << R"({"split_summary":{"a":[1,2.0]}})"
                                       << "split_summary"
                                       << R"({"a":[1,2.0]})";
    }
    void entryKeysReadLeniently() {
        QFETCH(QString, entry);
        QFETCH(QString, key);
        QFETCH(QString, written);
        const auto read = ExpensesIncomeDatum::fromJson(Json::parse(entry.toStdString()));
        // Must come first: an odd value under a lenient key may become null, but it must not fail
        // the read, and there is no record to look at if it does.
        QVERIFY2(read.ok(), qPrintable(read.errorText()));
        QCOMPARE(dumped(read->toJson()[key.toStdString()]), written);
    }

    // QDateTime built from a date and a time is local time. A bare date therefore means midnight
    // here and not in UTC, where it could fall on another day once converted.
    void localDateIsMidnight() {
        const auto read = ExpensesIncomeDatum::fromJson(parsed(R"({"payment_date":"2024-04-01"})"));
        QVERIFY(read.ok() && read->payment_date);
        QCOMPARE(read->payment_date->toQDateTime(), QDateTime(QDate(2024, 4, 1), QTime(0, 0)));
    }

    // The input has four keys in a different order. The writer still puts out its whole fixed set,
    // with the keys that were not sent included.
    void writerKeepsTheKeyOrder() {
        const auto read = ExpensesIncomeDatum::fromJson(
            parsed(R"({"settlement_status":1,"id":4,"bussiness_id":"501","payment_name":"Cash"})"));
        QVERIFY(read.ok());
        QStringList keys;
        const Json written = read->toJson();
        for (const auto &item : written.items()) {
            keys << QString::fromStdString(item.key());
        }
        // Names and positions are both compared, so adding, renaming or moving a key in the writer
        // means changing this list too.
        const QStringList expected{"id",
                                   "reference_type",
                                   "income_expense_category_id",
                                   "attachment",
                                   "expense_group_id",
                                   "paid_by_member_id",
                                   "split_type",
                                   "party_id",
                                   "payment_name",
                                   "bussiness_id",
                                   "total_amount",
                                   "payment_mode_id",
                                   "payment_date",
                                   "utr",
                                   "remark",
                                   "transaction_type",
                                   "status",
                                   "createdAt",
                                   "updatedAt",
                                   "category_name",
                                   "subcategory_name",
                                   "paid_by_name",
                                   "split_summary",
                                   "settlement_status"};
        QCOMPARE(keys, expected);
        // The id came in as the text "501" and goes out as a number, without quotes.
        QCOMPARE(dumped(read->toJson()["bussiness_id"]), QStringLiteral("501"));
    }

    void summaryAndStatsReadLeniently() {
        const auto onlySuccess = ExpensesSummaryModel::fromJson(
            parsed(R"({"success":true,"data":{"income":"12.50","expense":"abc"}})"));
        QVERIFY(onlySuccess.ok());
        // The reply has no "status", so "success" is used in its place.
        QCOMPARE(onlySuccess->status, std::optional<bool>(true));
        // Amounts compare by value: "12.50" equals 12.5. The unreadable "abc" beside it becomes
        // zero and does not fail the summary.
        QCOMPARE(onlySuccess->data->income, *Decimal::parse(std::string_view("12.5")));
        QVERIFY(onlySuccess->data->expense.isZero());
        const auto nullStatus =
            ExpensesSummaryModel::fromJson(parsed(R"({"status":null,"success":false})"));
        QVERIFY(nullStatus.ok());
        // A null status counts as missing, so "success" decides here too.
        QCOMPARE(nullStatus->status, std::optional<bool>(false));

        const auto modes = ExpensesSummaryModel::fromJson(parsed(
            R"({"status":true,"data":{"payment_modes":[{"type":"UPI","is_default":1,"transaction_count":"x"},{}]}})"));
        QVERIFY2(modes.ok(), qPrintable(modes.errorText()));
        // The type is put in lower case on reading, so "UPI" is kept as "upi".
        QCOMPARE(modes->data->payment_modes[0].type, QStringLiteral("upi"));
        // The number 1 does not count as true.
        QCOMPARE(modes->data->payment_modes[0].is_default, false);
        // An unreadable count and a missing one differ: "x" gives no value, while the empty object
        // below gives 0.
        QCOMPARE(modes->data->payment_modes[0].transaction_count, std::nullopt);
        QCOMPARE(modes->data->payment_modes[1].type, QString());
        QCOMPARE(modes->data->payment_modes[1].transaction_count, std::optional<qint64>(0));

        const auto stats = ExpensesStatModel::fromJson(parsed(
            R"({"status":true,"data":[{"category_id":"9","amount":"lots"},{"category_id":9.0,"amount":7}]})"));
        QVERIFY(stats.ok());
        // The text "9" is read as an id but the number 9.0 is not, the same rule as for an entry's
        // id. Either way the row stays in the list with its amount.
        QCOMPARE(stats->data[0].category_id, std::optional<qint64>(9));
        QVERIFY(stats->data[0].amount.isZero());
        QCOMPARE(stats->data[1].category_id, std::nullopt);
        QCOMPARE(stats->data[1].amount, Decimal::fromWhole(7));
    }

    void topLevelCategories_data() {
        QTest::addColumn<QString>("category");
        QTest::addColumn<bool>("topLevel");
        // Absent, null and empty text all mean that there is no parent.
        QTest::newRow("absent") << R"({"id":1})" << true;
        QTest::newRow("null") << R"({"parent_id":null})" << true;
        QTest::newRow("empty text") << R"({"parent_id":""})" << true;
        // Zero is taken as a parent id like any other, so this category is not at the top.
        QTest::newRow("zero") << R"({"parent_id":0})" << false;
        QTest::newRow("a parent") << R"({"parent_id":"3"})" << false;
    }
    void topLevelCategories() {
        QFETCH(QString, category);
        QFETCH(bool, topLevel);
        const auto read = ExpensesCategoryDatum::fromJson(Json::parse(category.toStdString()));
        QVERIFY(read.ok());
        QCOMPARE(read->isTopLevel(), topLevel);
    }

    // "kind" picks the record that reads the reply, and "key" is the path the error has to report,
    // with list positions counted from 0.
    void strictKeysFailTheWholeReply_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("key");
        // Unlike an entry's id, the page count is not converted from text.
        QTest::newRow("totalPages as a text") << "list"
                                              << R"({"status":true,"totalPages":"3","data":[]})"
                                              << "totalPages";
        QTest::newRow("status as a text") << "list"
                                          << R"({"status":"true"})"
                                          << "status";
        // The first entry is fine; the path leads to the second entry's second attachment, the
        // number 5. One such value fails the whole list.
        QTest::newRow("attachment holding a number")
            << "list"
            << R"({"data":[{"id":1},{"attachment":["a",5]}]})"
            << "data[1].attachment[1]";
        QTest::newRow("data no list") << "list"
                                      << R"({"data":{}})"
                                      << "data";
        // Strictness works in both directions: this id must be a number, while the upi_id in the
        // next row must be a text.
        QTest::newRow("payment method id as a text")
            << "summary"
            << R"({"status":true,"data":{"payment_modes":[{"payment_method_id":"11"}]}})"
            << "data.payment_modes[0].payment_method_id";
        QTest::newRow("upi id as a number") << "summary"
                                            << R"({"data":{"payment_modes":[{"upi_id":42}]}})"
                                            << "data.payment_modes[0].upi_id";
        // An object is not taken as a list of one. The row after it checks that the elements of a
        // real list must be objects.
        QTest::newRow("graph no list") << "summary"
                                       << R"({"status":true,"data":{"graph":{"label":"Apr"}}})"
                                       << "data.graph";
        QTest::newRow("graph element no object") << "summary"
                                                 << R"({"status":true,"data":{"graph":[3]}})"
                                                 << "data.graph[0]";
        QTest::newRow("stats message as a number") << "stats"
                                                   << R"({"message":5})"
                                                   << "message";
        QTest::newRow("category element no object") << "categories"
                                                    << R"({"data":["Fuel"]})"
                                                    << "data[0]";
    }
    void strictKeysFailTheWholeReply() {
        QFETCH(QString, kind);
        QFETCH(QString, reply);
        QFETCH(QString, key);
        const Json json = Json::parse(reply.toStdString());
        // Declared outside the branches because each record has its own result type, while they
        // share this error type.
        rules::ReadError error;
        if (kind == QLatin1String("list")) {
            error = ExpensesIncomeModel::fromJson(json).error();
        } else if (kind == QLatin1String("summary")) {
            error = ExpensesSummaryModel::fromJson(json).error();
        } else if (kind == QLatin1String("stats")) {
            error = ExpensesStatModel::fromJson(json).error();
        } else {
            // Any kind not named above ends up here, so a new kind needs its own branch or it will
            // be read as categories.
            error = ExpensesCategoryModel::fromJson(json).error();
        }
        QCOMPARE(error.key(), key);
        // The wording is left open, but a reason must be given along with the key.
        QVERIFY(!error.reason().isEmpty());
    }
};

// The records need no window, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(ExpenseRecordsTest)
#include "test_expense_records.moc"
