/*
 * Checks how a raw reply body becomes an ApiReply and how a JSON value becomes a BaseResponse and
 * is written back. ApiReply::decode sorts bodies into absent, JSON or text, and a body it cannot
 * take as JSON is kept as text. BaseResponse::fromJson is stricter: it gives no record when a
 * field has the wrong type, and the table lists what it accepts next to what toJson then writes.
 */
#include <QTest>

#include "core/gateway/ApiReply.h"
#include "core/gateway/BaseResponse.h"
#include "models/rules/Json.h"

using nlohmann::ordered_json;

class ApiReplyTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void decode() {
        QCOMPARE(int(ApiReply::decode({}).kind), int(ApiReply::Kind::Absent));
        const ApiReply object = ApiReply::decode(R"({"b":1,"a":2.0})");
        QVERIFY(object.isObject());
        QCOMPARE(object.json.begin().key(), std::string("b"));  // keys keep their order
        QVERIFY(object.json["a"].is_number_float());
        const ApiReply html = ApiReply::decode("<html>x</html>");
        QCOMPARE(int(html.kind), int(ApiReply::Kind::Text));
        QCOMPARE(html.text, QStringLiteral("<html>x</html>"));
        QVERIFY(ApiReply::decode(R"({"status":true})").isTrue("status"));
        // isTrue does not convert: the text "true" does not count, and a list, which has no keys,
        // gives false.
        QVERIFY(!ApiReply::decode(R"({"status":"true"})").isTrue("status"));
        QVERIFY(!ApiReply::decode("[true]").isTrue("status"));
    }

    // A body nested past the decoder's limit is no JSON to the handlers, as a broken one is:
    // readers that walk it recursively would otherwise exhaust the stack.
    void deepBodiesAreNoJson_data() {
        QTest::addColumn<int>("depth");
        QTest::addColumn<bool>("json");
        QTest::newRow("200,000 levels") << 200000 << false;
        QTest::newRow("just past the limit") << rules::kMaxDepth + 1 << false;
        QTest::newRow("at the limit") << rules::kMaxDepth << true;
    }
    void deepBodiesAreNoJson() {
        QFETCH(int, depth);
        QFETCH(bool, json);
        // Depth counts the lists, the innermost one being empty: a depth of 2 gives "[[]]".
        const QByteArray body = QByteArray(depth, '[') + QByteArray(depth, ']');
        const ApiReply reply = ApiReply::decode(body);
        QCOMPARE(int(reply.kind), int(json ? ApiReply::Kind::Json : ApiReply::Kind::Text));
        // A refused body must come back as text in full length, not cut or emptied.
        if (!json) {
            QCOMPARE(reply.text.size(), body.size());
        }
    }

    void baseResponseReads_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<QByteArray>("written");
        // The input starts with "data" but the output with "success": toJson writes its own field
        // order, not the one it read.
        QTest::newRow("full") << QByteArray(R"({"data":{"id":1},"error":["a",null,3],"success":1})")
                              << true
                              << QByteArray(
                                     R"({"success":1,"data":{"id":1},"error":["a",null,3]})");
        // On writing, absent "data" and "error" are left out, while "success" is written as null.
        QTest::newRow("nulls read as absent")
            << QByteArray(R"({"data":null,"error":null,"success":null})") << true
            << QByteArray(R"({"success":null})");
        QTest::newRow("empty object")
            << QByteArray("{}") << true << QByteArray(R"({"success":null})");
        QTest::newRow("data of any kind") << QByteArray(R"({"data":"text","success":0})") << true
                                          << QByteArray(R"({"success":0,"data":"text"})");
        QTest::newRow("error not a list")
            << QByteArray(R"({"error":"x"})") << false << QByteArray();
        // "success" must be a JSON integer or null. Text, a flag and even 1.0 make the whole
        // record unreadable, as the next two rows show.
        QTest::newRow("success as text")
            << QByteArray(R"({"success":"1"})") << false << QByteArray();
        QTest::newRow("success with a fraction")
            << QByteArray(R"({"success":1.0})") << false << QByteArray();
        QTest::newRow("success as flag")
            << QByteArray(R"({"success":true})") << false << QByteArray();
        QTest::newRow("not an object") << QByteArray("[1]") << false << QByteArray();
    }

    void baseResponseReads() {
        QFETCH(QByteArray, json);
        QFETCH(bool, readable);
        QFETCH(QByteArray, written);
        const auto record = BaseResponse::fromJson(ordered_json::parse(json.toStdString()));
        QCOMPARE(record.has_value(), readable);
        // Unreadable rows have no record to write back, so their "written" column stays empty and
        // is not compared.
        if (record) {
            QCOMPARE(QByteArray::fromStdString(record->toJson().dump()), written);
        }
    }
};

QTEST_GUILESS_MAIN(ApiReplyTest)
#include "test_api_reply.moc"
