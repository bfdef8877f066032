/*
 * Checks that a coin history reply is read strictly and that its times are written back in one
 * form. A missing list is accepted as empty and a null time as unset, but a value of the wrong
 * kind, even one that could be converted, fails the whole read. The failing cases compare the
 * error's key path, which names the list index and the field.
 */
#include <QTest>

#include "models/CoinHistoryListModel.h"
#include "support/ModelCases.h"
#include "support/ReplyFixtures.h"

using namespace replyfixtures;
using rules::Json;

class RewardCoinsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void fixtureReadsAndWritesBack() {
        cases::checkRoundTrip<CoinHistoryListModel>("coins/coin_history.json");
        const auto read =
            CoinHistoryListModel::fromJson(*cases::loadFixture("coins/coin_history.json"));
        QVERIFY(read);
        QVERIFY(read->results[0].isCredit());
        QVERIFY(!read->results[1].isCredit());
        // This entry is no credit, yet its amount is a plain 100: the direction comes from
        // isCredit and not from a minus sign.
        QCOMPARE(read->results[1].amount, 100);
    }

    void replyShapes() {
        const auto noResults =
            CoinHistoryListModel::fromJson(parse(R"({"status":true,"coin_balance":40})"));
        QVERIFY(noResults);
        QVERIFY(noResults->results.isEmpty());
        QCOMPARE(noResults->coin_balance, 40);
        // Only the key spelled with a capital B carries the referral coins.
        const auto lowerB = CoinHistoryListModel::fromJson(parse(R"({"refer_coin_balance":10})"));
        QVERIFY(lowerB);
        // The other spelling is ignored like an unknown key: the read succeeds and the field stays
        // unset.
        QVERIFY(!lowerB->refer_coin_Balance);
    }

    void transactionTimes_data() {
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("written");
        QTest::newRow("utc") << R"("2024-04-02T06:41:09Z")"
                             << R"("2024-04-02T06:41:09.000Z")";
        // 12:11:09 less the offset of 5:30 is 06:41:09, the same moment as in the row above, and
        // the offset itself is not kept.
        QTest::newRow("offset becomes utc") << R"("2024-04-02T12:11:09+05:30")"
                                            << R"("2024-04-02T06:41:09.000Z")";
        // Without a zone the time is not shifted and gets no Z; the fraction is filled up to three
        // digits, .25 to .250.
        QTest::newRow("local") << R"("2024-04-02 06:41:09.25")"
                               << R"("2024-04-02T06:41:09.250")";
        QTest::newRow("day alone") << R"("2024-04-02")"
                                   << R"("2024-04-02T00:00:00.000")";
        QTest::newRow("absent") << "null"
                                << "null";
    }
    void transactionTimes() {
        QFETCH(QString, time);
        QFETCH(QString, written);
        // nlohmann takes a braced list of pairs with text keys as an object, so this is an entry
        // holding created_at alone.
        const auto read =
            CoinHistoryResult::fromJson({{"created_at", parse(time.toUtf8().constData())}});
        QVERIFY(read);
        QCOMPARE(compact(read->toJson()["created_at"]), written);
    }

    void wrongKindsFail_data() {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("failedKey");
        QTest::newRow("fraction amount") << R"({"results":[{"amount":12.5}]})"
                                         << "results[0].amount";
        // The kind counts and not the value: 5.0 is refused although it equals 5.
        QTest::newRow("whole amount as real") << R"({"results":[{"amount":5.0}]})"
                                              << "results[0].amount";
        QTest::newRow("time as number") << R"({"results":[{"created_at":1712040069}]})"
                                        << "results[0].created_at";
        QTest::newRow("time not a date") << R"({"results":[{"updated_at":"yesterday"}]})"
                                         << "results[0].updated_at";
        QTest::newRow("meta as list") << R"({"results":[{"meta":[]}]})"
                                      << "results[0].meta";
        // The entry itself is at fault, so the path ends at its index with no field behind it.
        QTest::newRow("result as text") << R"({"results":["x"]})"
                                        << "results[0]";
        QTest::newRow("results as object") << R"({"results":{}})"
                                           << "results";
        // A text of digits is not converted to a number here.
        QTest::newRow("balance as text") << R"({"coin_balance":"40"})"
                                         << "coin_balance";
        QTest::newRow("pagination as list") << R"({"pagination":[]})"
                                            << "pagination";
    }
    void wrongKindsFail() {
        QFETCH(QString, reply);
        QFETCH(QString, failedKey);
        const auto read = CoinHistoryListModel::fromJson(parse(reply.toUtf8().constData()));
        QVERIFY(!read);
        QCOMPARE(read.error().key(), failedKey);
    }
};

QTEST_GUILESS_MAIN(RewardCoinsTest)
#include "test_reward_coins.moc"
