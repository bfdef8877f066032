/*
 * Checks how invoice settings and licence types are read, above all the loose shapes in which a
 * server may send lists and counters. The parsing helpers are tested directly with tables of
 * single values, then whole blocks and replies are read to see the helpers at work and to check
 * the error paths. Helpers turn values they can't use into nothing or an empty list, whereas plain
 * fields of the wrong kind fail the whole read. Results are compared as compact JSON or as joined
 * lines, so that an absent value can be told from an empty one.
 */
#include <QTest>

#include "models/InvoiceSettingModel.h"
#include "models/LicenseTypeModel.h"
#include "support/ModelCases.h"
#include "support/ReplyFixtures.h"

using namespace replyfixtures;
using rules::Json;

class InvoiceSettingsTest : public QObject {
    Q_OBJECT

    // The value, put into a JSON text `times` times over, as the server stores lists.
    static Json wrapped(const QString &value, int times) {
        // With times at 0 this value is returned as it is.
        Json json = parse(value.toUtf8().constData());
        for (int i = 0; i < times; ++i) {
            // Each turn replaces the value by a JSON string holding its text. [1] becomes "[1]"
            // after one turn, and after two turns a string that itself contains a quoted string.
            json = Json(rules::dump(json));
        }
        return json;
    }

private Q_SLOTS:
    void fixturesReadAndWriteBack() {
        cases::checkRoundTrip<InvoiceSettingModel>("invoice_settings/invoice_settings.json");
        cases::checkRoundTrip<LicenseTypeModel>("invoice_settings/license_types.json");
    }

    // The server keeps the lists as JSON texts and sends counters as numbers; they are
    // written back in their typed form.
    void storedShapesWriteTypedForm() {
        // Two fixtures hold the same settings in different shapes. The stored one is read, and its
        // output must match the typed one, not its own input.
        const auto stored = cases::loadFixture("invoice_settings/invoice_settings_as_stored.json");
        const auto typed = cases::loadFixture("invoice_settings/invoice_settings.json");
        QVERIFY(stored && typed);
        const auto read = InvoiceSettingModel::fromJson(*stored);
        QVERIFY2(read, qPrintable(read.errorText()));
        // An empty difference means the two agree; otherwise its text becomes the failure message.
        const QString diff = cases::difference(*typed, read->toJson());
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
    }

    // The result column is JSON text, in which null means that no number was found.
    void parseInt_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("result");
        QTest::newRow("whole") << "15"
                               << "15";
        QTest::newRow("text") << R"("15")"
                              << "15";
        QTest::newRow("text with blanks") << R"("  12 ")"
                                          << "12";
        QTest::newRow("signed text") << R"("-3")"
                                     << "-3";
        // A 0x prefix is understood: 0x1F is 1 * 16 + 15 = 31.
        QTest::newRow("hex text") << R"("0x1F")"
                                  << "31";
        QTest::newRow("empty text") << R"("")"
                                    << "null";
        // The text has to be a number from end to end; the leading 15 is not picked out.
        QTest::newRow("text with letters") << R"("15a")"
                                           << "null";
        // A real number is refused even when it is whole in value, so 12.0 is not taken as 12.
        QTest::newRow("fraction") << "12.0"
                                  << "null";
        QTest::newRow("fraction text") << R"("12.5")"
                                       << "null";
        QTest::newRow("flag") << "true"
                              << "null";
        QTest::newRow("list") << "[1]"
                              << "null";
        QTest::newRow("null") << "null"
                              << "null";
    }
    void parseInt() {
        QFETCH(QString, value);
        QFETCH(QString, result);
        const auto v = InvoiceSettingModel::_parseInt(parse(value.toUtf8().constData()));
        // Number and absence are both turned into JSON, so one comparison serves every row.
        QCOMPARE(compact(v ? Json(*v) : Json()), result);
    }

    // value, how many times it is wrapped into a JSON text before reading, what it gives.
    void parseStringList_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("wraps");
        QTest::addColumn<QStringList>("lines");
        // Elements are converted, not dropped: null becomes an empty line and 3 becomes "3", so
        // the positions in the list stay the same.
        QTest::newRow("list with null and number")
            << R"([null,3,"x"])" << 0 << QStringList{"", "3", "x"};
        QTest::newRow("JSON text of a list") << R"(["a","b"])" << 1 << QStringList{"a", "b"};
        // Text that is not JSON is taken as a single line, with its outer blanks kept.
        QTest::newRow("plain sentence untrimmed")
            << R"("  No returns.  ")" << 0 << QStringList{"  No returns.  "};
        // Text that is valid JSON but not a list also stays one line, exactly as written. It is
        // treated as something a user typed.
        QTest::newRow("JSON text of an object") << R"({"a":1})" << 1 << QStringList{R"({"a":1})"};
        QTest::newRow("JSON text of a number") << "42" << 1 << QStringList{"42"};
        // Blank text gives no lines at all, unlike a sentence with blanks around it.
        QTest::newRow("blank text") << R"("   ")" << 0 << QStringList{};
        // A bare number is not a line, though the text "42" above is: the kind of the outer value
        // decides.
        QTest::newRow("number") << "5" << 0 << QStringList{};
        QTest::newRow("object") << R"({"a":"b"})" << 0 << QStringList{};
        QTest::newRow("absent") << "null" << 0 << QStringList{};
    }
    void parseStringList() {
        QFETCH(QString, value);
        QFETCH(int, wraps);
        QFETCH(QStringList, lines);
        QCOMPARE(InvoiceSettingModel::_parseStringList(wrapped(value, wraps)), lines);
    }

    // Lines as "id|label|value"; "none" for none.
    void parseOtherLegalDetails_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("wraps");
        QTest::addColumn<QStringList>("lines");
        // Elements that are not objects are left out, so the 7 leaves no line behind.
        QTest::newRow("object and number")
            << R"([{"id":3,"label":"FSSAI","value":"123"},7])" << 0 << QStringList{"3|FSSAI|123"};
        // Fields are read leniently: the id is trimmed and turned from text into 12, the label 5
        // becomes text, and the missing value shows as nothing after the last bar.
        QTest::newRow("JSON text of objects")
            << R"([{"id":" 12 ","label":5}])" << 1 << QStringList{"12|5|"};
        // Two layers of text are undone here, the case of a list that was encoded twice.
        QTest::newRow("text of a JSON text") << R"([{"id":1}])" << 2 << QStringList{"1||"};
        // 12.0 is no valid id, but it costs the line its id alone; the value X is kept.
        QTest::newRow("fraction id") << R"([{"id":12.0,"value":"X"}])" << 0 << QStringList{"||X"};
        // An empty list is an answer in itself and stays distinct from "none", which the rows
        // below expect when no list can be found.
        QTest::newRow("empty list") << "[]" << 0 << QStringList{};
        QTest::newRow("text that is no JSON") << R"("FSSAI 123")" << 0 << QStringList{"none"};
        QTest::newRow("blank text") << R"("  ")" << 0 << QStringList{"none"};
        QTest::newRow("number") << "5" << 0 << QStringList{"none"};
        QTest::newRow("absent") << "null" << 0 << QStringList{"none"};
    }
    void parseOtherLegalDetails() {
        QFETCH(QString, value);
        QFETCH(int, wraps);
        QFETCH(QStringList, lines);
        const auto read = InvoiceSettingModel::_parseOtherLegalDetails(wrapped(value, wraps));
        QStringList got;
        if (!read) {
            // The marker keeps a missing result apart from an empty list, for which got stays
            // empty.
            got << QStringLiteral("none");
        } else {
            for (const OtherLegalDetail &line : *read) {
                // Absent fields are shown as empty text, so the number of bars stays the same: an
                // id of 1 alone gives "1||".
                got << (line.id ? QString::number(*line.id) : QString()) + QLatin1Char('|') +
                           line.label.value_or(QString()) + QLatin1Char('|') +
                           line.value.value_or(QString());
            }
        }
        QCOMPARE(got, lines);
    }

    // The counters do not share one type. The sale counter becomes a number, so "15" reads as 15,
    // while the purchase counter becomes text, so 40 reads as "40". For the return counters, empty
    // text stays present and empty, and null is absent.
    void counters() {
        const auto read = InvoiceSettingData::fromJson(parse(
            R"({"sale_invoice_counter":"15","purchase_invoice_counter":40,
                "sale_return_invoice_counter":"","purchase_return_invoice_counter":null})"));
        QVERIFY(read);
        QCOMPARE(read->sale_invoice_counter, 15);
        QCOMPARE(read->purchase_invoice_counter, QStringLiteral("40"));
        QCOMPARE(read->sale_return_invoice_counter, QString());
        QVERIFY(!read->purchase_return_invoice_counter);
    }

    void emptyBlockWritesEveryKey() {
        const auto read = InvoiceSettingData::fromJson(Json::object());
        QVERIFY(read);
        const Json written = read->toJson();
        // The count catches a field that toJson leaves out; a new field has to be added here too.
        QCOMPARE(written.size(), size_t(18));
        QCOMPARE(compact(written["terms_conditions"]), QStringLiteral("[]"));
        // The two lists differ when absent: the terms are written as [], the legal details as
        // null, because the latter can also be present and empty.
        QVERIFY(written["other_legal_details"].is_null());
        QVERIFY(written["sale_invoice_counter"].is_null());
    }

    void wrongKindsFail_data() {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("failedKey");
        // The flag picks the model that reads the row: true for licence types, false for invoice
        // settings.
        QTest::addColumn<bool>("types");
        QTest::newRow("prefix as number") << R"({"data":{"sale_prefix":5}})"
                                          << "data.sale_prefix" << false;
        QTest::newRow("flag as fraction") << R"({"data":{"show_shop_logo":1.0}})"
                                          << "data.show_shop_logo" << false;
        QTest::newRow("data as list") << R"({"data":[]})"
                                      << "data" << false;
        // Ids are strict here, unlike the ids in the legal details, where text is converted.
        QTest::newRow("type id as text") << R"({"data":[{"id":"3"}]})"
                                         << "data[0].id" << true;
        QTest::newRow("type as text") << R"({"data":["FSSAI"]})"
                                      << "data[0]" << true;
        QTest::newRow("types as object") << R"({"data":{}})"
                                         << "data" << true;
    }
    void wrongKindsFail() {
        QFETCH(QString, reply);
        QFETCH(QString, failedKey);
        QFETCH(bool, types);
        const Json in = parse(reply.toUtf8().constData());
        // Rows must describe replies that fail, as the error is taken straight from the result. It
        // is copied into a value because that result is a temporary.
        const rules::ReadError error = types ? LicenseTypeModel::fromJson(in).error()
                                             : InvoiceSettingModel::fromJson(in).error();
        QCOMPARE(error.key(), failedKey);
    }

    // A missing list reads as empty, while the "types as object" row shows that a present value of
    // the wrong kind fails.
    void typesAbsentAreEmpty() {
        const auto read = LicenseTypeModel::fromJson(parse(R"({"success":true})"));
        QVERIFY(read);
        QVERIFY(read->data.isEmpty());
    }
};

QTEST_GUILESS_MAIN(InvoiceSettingsTest)
#include "test_invoice_settings.moc"
