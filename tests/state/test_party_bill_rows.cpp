/*
 * Holds business::readPartyBillPage() to the result of ApiReply::decode() on the same bytes. The
 * main test takes the rows out with partyBillRows(), puts their trees back with rules::withRows()
 * and compares the rebuilt text with the fully decoded reply, for well-formed and faulty bodies
 * alike. The other tests cover when two bill ids count as equal, how long the bills stay valid
 * after their bytes are overwritten, the copy kept for the log, and bodies that are not JSON.
 */
#include <QTest>

#include <array>
#include <string_view>

#include "core/gateway/Api.h"
#include "models/rules/Converters.h"
#include "models/rules/Json.h"
#include "models/rules/RowStream.h"
#include "state/business/PartyBillRows.h"

using nlohmann::ordered_json;

namespace {

// The path from the top of the reply to the bill list, by which withRows() puts the rows back in
// their place.
constexpr std::array<std::string_view, 2> kBills{"data", "bills"};

// Copies the bytes into a buffer with parsePadding() spare bytes behind them. size() stays that of
// the text, and since the append fits the reserved capacity, the spare room is still there on
// return.
QByteArray padded(const QByteArray &bytes) {
    QByteArray body;
    body.reserve(bytes.size() + rules::parsePadding());
    body.append(bytes);
    return body;
}

}  // namespace

// A party's bill page read row by row from the parser's index must give what decoding the
// whole reply gives: the same rest, the same bills in order, each with its id and type.
class PartyBillRowsTest : public QObject {
    Q_OBJECT
private slots:
    // Ids and types are expected as texts, whatever their JSON type. Empty lists stand both for a
    // reply without bills and for a body that is not valid JSON; the comparison of reply kinds
    // tells these apart.
    void readsAsTheWholeReply_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<QStringList>("types");
        // The number 7 and the text "8" both come out as plain texts. The second bill's bill_type
        // is null, so its type is taken from "type", giving 3.
        QTest::newRow("page")
            << QByteArray(
                   R"({"status":true,"data":{"bills":[{"id":7,"bill_type":"1","total_amount":"10.50",)"
                   R"("extra_data":null},{"id":"8","bill_type":null,"type":3,"items":[1,{"a":2}]}],)"
                   R"("total":12,"totalPages":2}})")
            << QStringList{"7", "8"} << QStringList{"1", "3"};
        QTest::newRow("no bills") << QByteArray(R"({"status":true,"data":{"bills":[],"total":0}})")
                                  << QStringList() << QStringList();
        // The 3 keeps its place as a row, with "null" for both id and type. Dropping it would
        // shift the later bills and change the rebuilt reply.
        QTest::newRow("a row that is no object")
            << QByteArray(R"({"status":true,"data":{"bills":[3,{"id":9,"bill_type":2}]}})")
            << QStringList{"null", "9"} << QStringList{"null", "2"};
        // The expected texts are computed by the decoder instead of written out, so the rows must
        // agree with it on how -0 and -0.0 are spelled.
        QTest::newRow("negative zeros")
            << QByteArray(R"({"status":true,"data":{"bills":[{"id":-0,"bill_type":"1"},)"
                          R"({"id":-0.0,"bill_type":"1"}]}})")
            << QStringList{rules::textForm(*rules::decode(std::string_view("-0"))),
                           rules::textForm(*rules::decode(std::string_view("-0.0")))}
            << QStringList{"1", "1"};
        // The whole -0 without a -0.0 beside it, so the result cannot lean on the other row.
        QTest::newRow("a negative whole zero alone")
            << QByteArray(R"({"status":true,"data":{"bills":[{"id":-0,"bill_type":"1"}]}})")
            << QStringList{rules::textForm(*rules::decode(std::string_view("-0")))}
            << QStringList{"1"};
        // An ordinary literal, unlike its neighbours: \n, \t and \r become real white space around
        // the rows, while the doubled backslashes leave JSON escapes in the body.
        QTest::newRow("space around the rows, escaped texts")
            << QByteArray(
                   "{\"status\":true,\"data\":{\"bills\":[ \n\t{\"id\":1,\"bill_type\":\"1\","
                   "\"customer_name\":\"Ra\\\"mesh \\u0905\"} \r\n, {\"id\":2,\"type\":\"2\","
                   "\"lines\":[{\"a\":[]}]}\n ],\"total\":2}}")
            << QStringList{"1", "2"} << QStringList{"1", "2"};
        // Covers the edges of 64-bit numbers: 18446744073709551615 is the largest unsigned value
        // and 9223372036854775807 the largest signed one. Neither may lose digits by passing
        // through a double.
        QTest::newRow("numbers of every kind")
            << QByteArray(R"({"status":true,"data":{"bills":[{"id":-12,"bill_type":2.5},)"
                          R"({"id":18446744073709551615,"type":1,"bill_type":null},)"
                          R"({"id":9223372036854775807,"bill_type":1e2}]}})")
            << QStringList{"-12", "18446744073709551615", "9223372036854775807"}
            << QStringList{rules::textForm(*rules::decode(std::string_view("2.5"))), "1",
                           rules::textForm(*rules::decode(std::string_view("1e2")))};
        // The last value wins, so the id is 2, not 1. The next case asks the same of the path: the
        // second "data" has no bills and replaces the first.
        QTest::newRow("a key given twice")
            << QByteArray(R"({"status":true,"data":{"bills":[{"id":1,"id":2,"bill_type":"4"}]}})")
            << QStringList{"2"} << QStringList{"4"};
        QTest::newRow("the path given twice")
            << QByteArray(R"({"status":true,"data":{"bills":[{"id":1}]},"data":{"bills":[]}})")
            << QStringList() << QStringList();
        // The rows lay out only the members they read; the others must still be read
        // through, so that a fault in one sends the page to the tree as before.
        QTest::newRow("a broken literal in a member no row reads")
            << QByteArray(
                   R"({"status":true,"data":{"bills":[{"id":1,"bill_type":"1","paid":tru}]}})")
            << QStringList() << QStringList();
        QTest::newRow("a number with a leading zero in a member no row reads")
            << QByteArray(R"({"status":true,"data":{"bills":[{"id":1,"bill_type":"1","n":[01]}]}})")
            << QStringList() << QStringList();
        QTest::newRow("a bad escape in a member no row reads")
            << QByteArray(
                   R"({"status":true,"data":{"bills":[{"id":1,"bill_type":"1","s":"a\x"}]}})")
            << QStringList() << QStringList();
        // Unlike the [01] above, this number is the member's direct value and not inside an array.
        QTest::newRow("a whole number with a leading zero in a member no row reads")
            << QByteArray(R"({"status":true,"data":{"bills":[{"id":1,"bill_type":"1","n":01}]}})")
            << QStringList() << QStringList();
        // 1234567890123456789 has nineteen digits but still fits a signed 64-bit number, so the
        // page is valid and its row must come through.
        QTest::newRow("nineteen digits in a member no row reads")
            << QByteArray(R"({"status":true,"data":{"bills":[{"id":1,"bill_type":"1",)"
                          R"("n":1234567890123456789,"m":"x"}]}})")
            << QStringList{"1"} << QStringList{"1"};
        QTest::newRow("a member no row reads without its colon")
            << QByteArray(R"({"status":true,"data":{"bills":[{"id":1,"bill_type":"1","a" "b"}]}})")
            << QStringList() << QStringList();
        QTest::newRow("a negative zero in a member no row reads")
            << QByteArray(
                   R"({"status":true,"data":{"bills":[{"id":1,"bill_type":"1","z":{"a":-0.0}}]}})")
            << QStringList{"1"} << QStringList{"1"};
        // The brackets already lie four levels deep, inside the reply, "data", "bills" and the
        // row. Together that makes kMaxDepth + 4, past the limit, although the brackets alone
        // would just reach it.
        QTest::newRow("nesting past the limit in a member no row reads")
            << (QByteArray(R"({"status":true,"data":{"bills":[{"id":1,"deep":)") +
                QByteArray(rules::kMaxDepth, '[') + QByteArray(rules::kMaxDepth, ']') + "}]}}")
            << QStringList() << QStringList();
        // The list is found by its keys as the text spells them; one spelled with an escape
        // is the parser's to judge, and so are keys the rows read.
        QTest::newRow("the list's key spelled with an escape")
            << QByteArray(R"({"status":true,"data":{"bill\u0073":[{"id":1,"bill_type":"1"}]}})")
            << QStringList{"1"} << QStringList{"1"};
        QTest::newRow("the path given twice, once with an escape")
            << QByteArray(R"({"status":true,"d\u0061ta":{"bills":[]},)"
                          R"("data":{"bills":[{"id":1,"bill_type":"1"}]}})")
            << QStringList{"1"} << QStringList{"1"};
        QTest::newRow("kept keys and texts spelled with escapes")
            << QByteArray(R"({"status":true,"data":{"bills":[{"\u0069d":5,"note":"a\/b",)"
                          R"("bill_type":"\u0031"}]}})")
            << QStringList{"5"} << QStringList{"1"};
        QTest::newRow("bytes after the reply")
            << QByteArray(R"({"status":true,"data":{"bills":[{"id":1,"bill_type":"1"}]}} x)")
            << QStringList() << QStringList();
        // Only the list directly under "data" counts. The one inside "old" comes earlier in the
        // text, and taking the first "bills" found would give id 9.
        QTest::newRow("a list of bills inside another member first")
            << QByteArray(R"({"status":true,"data":{"old":{"bills":[{"id":9}]},"bills":[)"
                          R"({"id":1,"bill_type":"1"}],"x":[[{"bills":[]}]]}})")
            << QStringList{"1"} << QStringList{"1"};
        QTest::newRow("refused") << QByteArray(R"({"status":false,"message":"No party"})")
                                 << QStringList() << QStringList();
        QTest::newRow("a list") << QByteArray("[1,2]") << QStringList() << QStringList();
    }
    void readsAsTheWholeReply() {
        QFETCH(QByteArray, body);
        QFETCH(QStringList, ids);
        QFETCH(QStringList, types);
        const ApiReply whole = ApiReply::decode(body);
        // Each body is read twice, as it is and with spare room behind it, and both readings must
        // give the same result.
        for (const QByteArray &bytes : {body, padded(body)}) {
            const Api::BodyRead read = business::readPartyBillPage(bytes, false);
            QCOMPARE(int(read.reply.kind), int(whole.kind));
            const QList<business::PartyBillRow> rows = business::partyBillRows(read.reply);
            QStringList readIds;
            QStringList readTypes;
            // Collects the rows' trees in order, including rows that are no objects, so the list
            // can be rebuilt whole.
            ordered_json trees = ordered_json::array();
            for (const business::PartyBillRow &row : rows) {
                readIds << row->id();
                readTypes << row->type();
                trees.push_back(row->json());
            }
            QCOMPARE(readIds, ids);
            QCOMPARE(readTypes, types);
            const ordered_json rebuilt = rules::withRows(read.reply.json, kBills, trees);
            // Comparing the dumped texts makes key order and number spelling count, not just equal
            // values.
            QCOMPARE(QString::fromStdString(rebuilt.dump()),
                     QString::fromStdString(whole.json.dump()));
        }
    }

    // Ids are kept as whole numbers where their text is one; two bills are the same bill
    // exactly when the text forms of their ids are alike.
    void idsAlikeAsTheirTexts_data() {
        QTest::addColumn<QByteArray>("first");
        QTest::addColumn<QByteArray>("second");
        QTest::addColumn<bool>("alike");
        QTest::newRow("a number and its text") << QByteArray("7") << QByteArray(R"("7")") << true;
        // "07" is not how the number 7 is written, so it stays a text of its own. Turning it into
        // a whole number would merge two different bills; the plus sign and "-0" follow the same
        // rule.
        QTest::newRow("a leading zero") << QByteArray(R"("07")") << QByteArray("7") << false;
        QTest::newRow("a plus sign") << QByteArray(R"("+7")") << QByteArray("7") << false;
        QTest::newRow("minus zero as a text") << QByteArray(R"("-0")") << QByteArray("0") << false;
        QTest::newRow("the empty text") << QByteArray(R"("")") << QByteArray("0") << false;
        QTest::newRow("negative") << QByteArray("-12") << QByteArray(R"("-12")") << true;
        QTest::newRow("the largest signed")
            << QByteArray("9223372036854775807") << QByteArray(R"("9223372036854775807")") << true;
        QTest::newRow("the smallest signed") << QByteArray("-9223372036854775808")
                                             << QByteArray(R"("-9223372036854775808")") << true;
        // 9223372036854775808 is one more than the largest signed value, so it must not wrap to a
        // negative number.
        QTest::newRow("past 64 bits signed")
            << QByteArray("9223372036854775808") << QByteArray(R"("9223372036854775808")") << true;
        // The text is one more than the largest unsigned value. An id cut off at that limit would
        // wrongly equal the number beside it.
        QTest::newRow("past 64 bits") << QByteArray(R"("18446744073709551616")")
                                      << QByteArray("18446744073709551615") << false;
        // Equal in value, yet different bills, because the text forms of 1e2 and 100 differ.
        QTest::newRow("a fraction") << QByteArray("1e2") << QByteArray("100") << false;
        QTest::newRow("two texts") << QByteArray(R"("A-7")") << QByteArray(R"("A-7")") << true;
    }
    void idsAlikeAsTheirTexts() {
        QFETCH(QByteArray, first);
        QFETCH(QByteArray, second);
        QFETCH(bool, alike);
        // The two ids are spliced in as raw JSON, so the quotes in the data rows decide whether an
        // id is a text or a number.
        const QByteArray body =
            padded(R"({"status":true,"data":{"bills":[{"id":)" + first +
                   R"(,"bill_type":"1"},{"id":)" + second + R"(,"bill_type":"1"}]}})");
        const ApiReply whole = ApiReply::decode(body);
        const ordered_json &bills = whole.json["data"]["bills"];
        const Api::BodyRead read = business::readPartyBillPage(body, false);
        const QList<business::PartyBillRow> rows = business::partyBillRows(read.reply);
        QCOMPARE(rows.size(), 2);
        for (int i = 0; i < 2; ++i) {
            QCOMPARE(rows[i]->id(), rules::textForm(bills[size_t(i)]["id"]));
            // A bill made from its tree keys its id alike.
            QVERIFY(business::PartyBill(bills[size_t(i)]).key() == rows[i]->key());
        }
        QCOMPARE(rows[0]->key() == rows[1]->key(), alike);
        // Equal keys must hash alike, or a hash lookup would miss the bill. Different ids may
        // share a hash, so nothing is asked when alike is false.
        QCOMPARE(qHash(rows[0]->key()) == qHash(rows[1]->key()) || !alike, true);
        QCOMPARE(alike, rows[0]->id() == rows[1]->id());
    }

    // The bills' texts stay theirs whatever becomes of the bytes they were read from: a
    // reply parsed where it lies shares them, any other is copied.
    void billsOutliveTheirBytes() {
        const QByteArray text =
            R"({"status":true,"data":{"bills":[{"id":1,"bill_type":"1","customer_name":"Ramesh"}]}})";
        const ordered_json expected = ApiReply::decode(text).json["data"]["bills"][0];
        QByteArray body = padded(text);
        const Api::BodyRead read = business::readPartyBillPage(body, false);
        // QByteArray shares its data until one holder writes. If the reply still holds these
        // bytes, the fill detaches body and leaves the reply's share as it was.
        body.fill('x');  // a buffer of the network's, reused
        std::string raw = text.toStdString() + std::string(size_t(rules::parsePadding()), ' ');
        // fromRawData() neither copies nor owns the bytes, and the length given leaves out the
        // trailing spaces. A reply that merely kept this view would read the x's written next, so
        // its texts have to be copied.
        const Api::BodyRead rawRead = business::readPartyBillPage(
            QByteArray::fromRawData(raw.data(), qsizetype(text.size())), false);
        raw.assign(raw.size(), 'x');
        // The rows are made only now, after both buffers were overwritten, so a text still
        // pointing into them would show up in the dump.
        for (const Api::BodyRead *each : {&read, &rawRead}) {
            const QList<business::PartyBillRow> rows = business::partyBillRows(each->reply);
            QCOMPARE(rows.size(), 1);
            QCOMPARE(QString::fromStdString(rows[0]->json().dump()),
                     QString::fromStdString(expected.dump()));
        }
    }

    void logShowsTheBills() {
        const QByteArray body = padded(
            R"({"status":true,"data":{"bills":[{"id":1,"bill_type":"1"},{"id":2,"bill_type":"1"}]}})");
        // The true asks for the logged copy. It must show the entire reply with its bills in
        // place, though the rows are read apart from the rest.
        const Api::BodyRead read = business::readPartyBillPage(body, true);
        QVERIFY(read.logged.has_value());
        QCOMPARE(QString::fromStdString(read.logged->dump()),
                 QString::fromStdString(ApiReply::decode(body).json.dump()));
    }

    void bodiesThatAreNoJson() {
        // No bytes at all give Absent, while bytes that are not JSON give Text and keep their
        // content. Asking such a reply for its bills gives an empty list.
        const Api::BodyRead empty = business::readPartyBillPage(QByteArray(), false);
        QCOMPARE(int(empty.reply.kind), int(ApiReply::Kind::Absent));
        const Api::BodyRead page = business::readPartyBillPage("<html>502</html>", false);
        QCOMPARE(int(page.reply.kind), int(ApiReply::Kind::Text));
        QCOMPARE(page.reply.text, QStringLiteral("<html>502</html>"));
        QVERIFY(business::partyBillRows(page.reply).isEmpty());
    }
};

QTEST_MAIN(PartyBillRowsTest)
#include "test_party_bill_rows.moc"
