/*
 * Checks what the product form reads: name suggestions, units and image search results.
 * Suggestions may send one value under either of two keys and are written back under just one of
 * them. Unit flags come as numbers or booleans and end up as booleans. A list that is missing is
 * read as empty, but a value of the wrong kind fails the reply, and the error names its key.
 */
#include <QTest>

#include "models/PrpductAutocompleteListModel.h"
#include "models/SearchImageModel.h"
#include "models/UnitListModel.h"
#include "support/ModelCases.h"
#include "support/ReplyFixtures.h"

using namespace replyfixtures;
using rules::Json;

class ProductFormTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void fixturesReadAndWriteBack() {
        cases::checkRoundTrip<PrpductAutocompleteListModel>("product_form/autocomplete.json");
        // Units are sent with 1/0 flags and written with booleans (units.written.json),
        // which read back the same.
        cases::checkRoundTrip<UnitListModel>("product_form/units.json");
        cases::checkRoundTrip<SearchImageModel>("product_form/image_search.json");
    }

    // A suggestion's keys, read and written back: which key it goes out under and how.
    void suggestionKeys_data() {
        QTest::addColumn<QString>("datum");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("written");
        // The last column has two meanings: the JSON written under the key or, when the key is
        // empty, the key the read must fail at.
        auto row = [](const char *name, const char *datum, const char *key, const char *written) {
            QTest::newRow(name) << datum << key << written;
        };
        // Both keys are sent and differ, which shows that hsn_code is taken first. The value goes
        // out under hsn.
        row("hsn_code wins", R"({"hsn_code":"1006","hsn":"1001"})", "hsn", R"("1006")");
        // A null hsn_code counts as missing, so hsn is used, and its number 1006 becomes the text
        // "1006".
        row("hsn when hsn_code null", R"({"hsn_code":null,"hsn":1006})", "hsn", R"("1006")");
        // The sale price is read from sale_price and written as selling_price; the number 49.5
        // turns into a text on the way.
        row("sale price number as text", R"({"sale_price":49.5})", "selling_price", R"("49.5")");
        row("selling price fallback", R"({"selling_price":"60"})", "selling_price", R"("60")");
        // Even a flag is turned into text here, so false is kept as "false" and not taken as no
        // thumbnail.
        row("thumbnail any value", R"({"thumbnail":false})", "thumbnail", R"("false")");
        // Sku and barcode are kept as the JSON that came: 40512 stays a number, and the barcode
        // list below stays a list.
        row("sku number kept", R"({"sku":40512})", "sku", "40512");
        row("barcode list kept", R"({"barcode":["a",1]})", "barcode", R"(["a",1])");
        // The purchase price is strict where the sale price is not: the number 40 fails and is not
        // made into text.
        row("purchase price number fails", R"({"purchase_price":40})", "", "purchase_price");
        row("name number fails", R"({"name":5})", "", "name");
        row("product id text fails", R"({"product_id":"7"})", "", "product_id");
    }
    void suggestionKeys() {
        QFETCH(QString, datum);
        QFETCH(QString, key);
        QFETCH(QString, written);
        const auto read = ProductAutocompDatum::fromJson(parse(datum.toUtf8().constData()));
        // An empty key marks a row that must fail; it returns here because there is no suggestion
        // to write back.
        if (key.isEmpty()) {
            QVERIFY(!read);
            QCOMPARE(read.error().key(), written);
            return;
        }
        QVERIFY2(read, qPrintable(read.errorText()));
        const Json out = read->toJson();
        // hsn_code and sale_price are names for reading only. Writing them as well would send the
        // same value under two keys.
        QVERIFY(!out.contains("hsn_code") && !out.contains("sale_price"));
        QCOMPARE(compact(out[key.toStdString()]), written);
    }

    void unitFlags_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("flag");
        // A flag is on for the number 1, also as 1.0, and for true. Everything else is off,
        // including 2 and the text "1", and nothing here fails the read.
        QTest::newRow("one") << "1" << true;
        QTest::newRow("one as real") << "1.0" << true;
        QTest::newRow("true, as written back") << "true" << true;
        QTest::newRow("text one") << R"("1")" << false;
        QTest::newRow("two") << "2" << false;
        QTest::newRow("zero") << "0" << false;
        QTest::newRow("false") << "false" << false;
        QTest::newRow("absent") << "null" << false;
    }
    void unitFlags() {
        QFETCH(QString, value);
        QFETCH(bool, flag);
        const Json v = parse(value.toUtf8().constData());
        // One value goes into two flags, so both must be read by the same rule.
        const auto unit = UniListDatum::fromJson({{"is_decimal", v}, {"is_active", v}});
        QVERIFY(unit);
        QCOMPARE(unit->is_decimal, flag);
        QCOMPARE(unit->is_active, flag);
        // The flag is written as true or false even when it came as 1 or 0.
        QCOMPARE(compact(unit->toJson()["is_decimal"]), compact(Json(flag)));
    }

    void unitBuiltInCode() {
        // With only the id and the name set, the other texts and dates are written as null but the
        // flags as false, since a flag has no state for none.
        const UniListDatum unit{.id = 9, .unit_name = QStringLiteral("Box")};
        QCOMPARE(compact(unit.toJson()),
                 QStringLiteral(R"({"id":9,"mapping_id":null,"unit_name":"Box","unit_code":null,)"
                                R"("category":null,"is_for_service":false,"is_for_product":false,)"
                                R"("is_decimal":false,"is_system":false,"is_active":false,)"
                                R"("createdAt":null,"updatedAt":null})"));
    }

    void wrongKindsFail_data() {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<int>("kind");  // 0 units, 1 image search, 2 suggestions
        QTest::addColumn<QString>("failedKey");
        // The day comes first here, which is not read as a date, so the whole reply fails at this
        // unit.
        QTest::newRow("unit date not a date")
            << R"({"data":[{"createdAt":"31-12-2023"}]})" << 0 << "data[0].createdAt";
        QTest::newRow("unit code number")
            << R"({"data":[{"unit_code":5}]})" << 0 << "data[0].unit_code";
        QTest::newRow("units as object") << R"({"data":{}})" << 0 << "data";
        // The width must be whole: 800.0 is refused although it equals 800.
        QTest::newRow("image width real")
            << R"({"data":[{"width":800.0}]})" << 1 << "data[0].width";
        QTest::newRow("image as text") << R"({"data":["https://x"]})" << 1 << "data[0]";
        QTest::newRow("total as text") << R"({"total":"3"})" << 1 << "total";
        QTest::newRow("suggestions as object") << R"({"data":{}})" << 2 << "data";
    }
    void wrongKindsFail() {
        QFETCH(QString, reply);
        QFETCH(int, kind);
        QFETCH(QString, failedKey);
        const Json in = parse(reply.toUtf8().constData());
        // The error is held by value because the result it comes from is a temporary, gone at the
        // end of this statement. The kind picks the model: 0 and 1 are tested for, and anything
        // else reads suggestions.
        const rules::ReadError error = kind == 0 ? UnitListModel::fromJson(in).error()
                                       : kind == 1
                                           ? SearchImageModel::fromJson(in).error()
                                           : PrpductAutocompleteListModel::fromJson(in).error();
        QCOMPARE(error.key(), failedKey);
    }

    void emptyReplies() {
        // A search that found nothing sends no list at all, and that must count as a good reply
        // with no images.
        const auto images = SearchImageModel::fromJson(parse(R"({"success":true,"total":0})"));
        QVERIFY(images && images->data.isEmpty());
        const auto units = UnitListModel::fromJson(parse(R"({"success":true})"));
        QVERIFY(units && units->data.isEmpty());
    }
};

QTEST_GUILESS_MAIN(ProductFormTest)
#include "test_product_form.moc"
