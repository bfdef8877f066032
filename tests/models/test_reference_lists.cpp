/*
 * Checks how states, GST slabs, support topics and the app update notice are read from their
 * replies. A missing list reads as empty and a missing block as unset, but a value of the wrong
 * kind fails the whole read, and failedKey brings out the key path of that failure for comparison.
 * The ids and status of a Topic are the exception: what cannot be taken as a whole number is left
 * unset and the read succeeds.
 */
#include <QTest>

#include "models/ForceModel.h"
#include "models/GstSlabListModel.h"
#include "models/StateListModel.h"
#include "models/SupportTopicListModel.h"
#include "support/ModelCases.h"
#include "support/ReplyFixtures.h"

using namespace replyfixtures;
using rules::Json;

class ReferenceListsTest : public QObject {
    Q_OBJECT

    template <class T>
    static QString failedKey(const char *reply) {
        const auto read = T::fromJson(parse(reply));
        // A reply that reads gives "<read>", which matches no key path, so a test that expects a
        // failure shows the surprise as a plain text mismatch and never asks a good result for its
        // error.
        return read ? QStringLiteral("<read>") : read.error().key();
    }

private Q_SLOTS:
    void fixturesReadAndWriteBack() {
        cases::checkRoundTrip<StateListModel>("references/states.json");
        cases::checkRoundTrip<GstSlabListModel>("references/gst_slabs.json");
        cases::checkRoundTrip<SupportTopicListModel>("references/support_topics.json");
        cases::checkRoundTrip<ForceModel>("references/force_update.json");
    }

    void absentListsAndBlocks() {
        const auto states = StateListModel::fromJson(parse(R"({"status":true})"));
        QVERIFY(states && states->results.isEmpty());
        const auto noData = SupportTopicListModel::fromJson(parse(R"({"success":true})"));
        // A missing "data" leaves the block unset, while the empty object below gives a block that
        // is there with an empty list. Callers must test the block before they reach for its
        // topics.
        QVERIFY(noData && !noData->data);
        const auto noTopics = SupportTopicListModel::fromJson(parse(R"({"data":{}})"));
        QVERIFY(noTopics && noTopics->data->topics.isEmpty());
        // The announcement's key is spelled with capitals; any other spelling is not it.
        const auto lower = ForceModel::fromJson(parse(R"({"appforceupdate":{"id":1}})"));
        QVERIFY(lower && !lower->AppForceUpdate_);
        // Comparing the whole text pins three things: unset fields are written as null and not
        // left out, the keys keep this order, and the misspelled key is not carried over.
        QCOMPARE(compact(lower->toJson()),
                 QStringLiteral(R"({"success":null,"message":null,"AppForceUpdate":null})"));
    }

    void wrongKindsFail() {
        QCOMPARE(failedKey<StateListModel>(R"({"results":[{"gst_code":9}]})"),
                 QStringLiteral("results[0].gst_code"));
        QCOMPARE(failedKey<GstSlabListModel>(R"({"results":[{"gst_percent":18}]})"),
                 QStringLiteral("results[0].gst_percent"));
        // A date must be a text that reads as a date: the number here and the word "soon" below
        // both fail, where null is accepted as no date.
        QCOMPARE(failedKey<GstSlabListModel>(R"({"results":[{"createdAt":1704067200}]})"),
                 QStringLiteral("results[0].createdAt"));
        QCOMPARE(failedKey<GstSlabListModel>(R"({"results":[{"updatedAt":"soon"}]})"),
                 QStringLiteral("results[0].updatedAt"));
        QCOMPARE(failedKey<SupportTopicListModel>(R"({"data":{"topics":[{"subject":5}]}})"),
                 QStringLiteral("data.topics[0].subject"));
        // A list in place of a block fails at the block's own key; it is not taken for an empty
        // block.
        QCOMPARE(failedKey<SupportTopicListModel>(R"({"data":[]})"), QStringLiteral("data"));
        QCOMPARE(failedKey<ForceModel>(R"({"AppForceUpdate":"2.4.0"})"),
                 QStringLiteral("AppForceUpdate"));
        QCOMPARE(failedKey<ForceModel>(R"({"AppForceUpdate":{"min_version":2}})"),
                 QStringLiteral("AppForceUpdate.min_version"));
        QCOMPARE(failedKey<GstSlabListModel>(R"({"results":{"id":1}})"), QStringLiteral("results"));
    }

    void topicToInt_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("result");
        QTest::newRow("whole") << "7"
                               << "7";
        QTest::newRow("text") << R"("7")"
                              << "7";
        // Blanks round the digits are ignored and the sign is kept.
        QTest::newRow("text with blanks") << R"(" -7 ")"
                                          << "-7";
        // The 0x prefix is honoured, so "0x10" is 1 * 16 + 0 = 16 and not a failed decimal.
        QTest::newRow("hex text") << R"("0x10")"
                                  << "16";
        // The kind of number decides, not its value: 7.0 is a JSON number with a fraction, so it
        // gives nothing although it equals 7.
        QTest::newRow("fraction") << "7.0"
                                  << "null";
        QTest::newRow("text with letter") << R"("7a")"
                                          << "null";
        QTest::newRow("empty text") << R"("")"
                                    << "null";
        QTest::newRow("flag") << "true"
                              << "null";
        QTest::newRow("list") << "[7]"
                              << "null";
        QTest::newRow("null") << "null"
                              << "null";
    }
    void topicToInt() {
        QFETCH(QString, value);
        QFETCH(QString, result);
        const auto v = Topic::_toInt(parse(value.toUtf8().constData()));
        // An unset result is shown as JSON null, so one text column can hold both outcomes.
        QCOMPARE(compact(v ? Json(*v) : Json()), result);
    }

    void topicIdsNeverFail() {
        const auto topic = Topic::fromJson(parse(R"({"id":"7","module_id":3.0,"status":"x"})"));
        QVERIFY(topic);
        QCOMPARE(topic->id, 7);
        // 3.0 is left unset for the same reason as 7.0 in topicToInt.
        QVERIFY(!topic->module_id);
        QVERIFY(!topic->status);
    }

    void slabDates() {
        const auto slab = Result::fromJson(
            parse(R"({"createdAt":"2024-01-10T05:22:41.318123Z","updatedAt":null})"));
        QVERIFY(slab);
        QVERIFY(!slab->updatedAt);
        // All six digits of the fraction survive the trip, and so does the Z.
        QCOMPARE(compact(slab->toJson()["createdAt"]),
                 QStringLiteral(R"("2024-01-10T05:22:41.318123Z")"));
    }

    void slabText() {
        const auto slab = Result::fromJson(parse(R"({"id":2,"label":"L","gst_percent":"5.00"})"));
        QVERIFY(slab);
        // The percent is held as text, which is why "5.00" keeps its zeros; the unset cess percent
        // is printed as null.
        QCOMPARE(slab->toString(),
                 QStringLiteral("Result(id: 2, label: L, gstPercent: 5.00, cessPercent: null)"));
    }
};

QTEST_GUILESS_MAIN(ReferenceListsTest)
#include "test_reference_lists.moc"
