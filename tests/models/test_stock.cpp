/*
 * Stock pages are read from a fixture, from patched copies of it and from literals, then checked
 * by their written JSON, their fields and the addresses of their data. The table rows pin how a
 * field treats a value of another kind: convert it, turn it into null, or fail the whole page. The
 * later slots cover cart state kept beside the server's fields and two kinds of sharing: a row is
 * a handle, so a change shows in every list holding it, while equal texts and lists share one
 * buffer until a holder changes its own.
 */
#include <QTest>

#include "models/RowLists.h"
#include "models/StockListModel.h"
#include "models/rules/ReadReply.h"
#include "models/rules/RowStream.h"
#include "support/ModelCases.h"

using cases::failsAt;
using cases::readsAs;

namespace {

// Reads the fixture anew on each call, so two calls give models that have only shared content in
// common. A failed read ends the program through qFatal, because the Qt Test check macros return
// without a value and cannot be used in a function that returns a model.
StockListModel readFixture() {
    auto model = StockListModel::fromJson(*cases::loadFixture("stock/stock_list.json"));
    if (!model) {
        qFatal("%s", qPrintable(model.errorText()));
    }
    return std::move(model).value();
}

}  // namespace

class StockTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void roundTrips() { cases::checkRoundTrip<StockListModel>("stock/stock_list.json"); }

    void cases_data() {
        cases::addColumns();
        // The same pointer serves for the patch and for reading the result back.
        const char *row = "/data/data/0/gst_percent";
        // A whole rate is the same rate; rejecting it would void the whole page.
        readsAs("gst whole", row, "18", row, "18");
        // A rate sent as text is written as a real, so "18" and "18.00" both give 18.0, while the
        // bare number 18 above stays whole.
        readsAs("gst text", row, R"("18")", row, "18.0");
        readsAs("gst text with paise", row, R"("18.00")", row, "18.0");
        readsAs("gst fraction", row, "18.0", row, "18.0");
        // A word fails the page here, while the same mistake in mrp below gives null.
        failsAt("gst word", row, R"("GST")", "data.data[0].gst_percent");
        failsAt("cess flag", "/data/data/0/cess_percent", "true", "data.data[0].cess_percent");
        readsAs("mrp word", "/data/data/0/mrp", R"("n/a")", "/data/data/0/mrp", "null");
        // Unlike the rate, a whole mrp does not stay whole: 120 is written as 120.0.
        readsAs("mrp whole", "/data/data/0/mrp", "120", "/data/data/0/mrp", "120.0");
        // Beyond the exact decimal range the page still reads and keeps the number.
        readsAs("gst beyond the exact range", row, "1e19", row, "1e+19");
        readsAs("mrp beyond the exact range", "/data/data/0/mrp", "1e308", "/data/data/0/mrp",
                "1e+308");
        // The written price is a JSON number, which cannot carry the trailing zero of "99.90".
        readsAs("sale price text", "/data/data/0/sale_price", R"("99.90")",
                "/data/data/0/sale_price", "99.9");
        // The variant id takes a whole number written as text, but a word or the real 12.0 fails
        // the page.
        readsAs("variant text", "/data/data/0/variant_id", R"("12")", "/data/data/0/variant_id",
                "12");
        failsAt("variant word", "/data/data/0/variant_id", R"("twelve")",
                "data.data[0].variant_id");
        failsAt("variant fraction", "/data/data/0/variant_id", "12.0", "data.data[0].variant_id");
        // This id is more lenient than variant_id: a word gives null and the row survives.
        readsAs("sub-category word", "/data/data/0/sub_category_id", R"("grocery")",
                "/data/data/0/sub_category_id", "null");
        readsAs("inventory text", "/data/data/0/is_inventory_manage", R"("2")",
                "/data/data/0/is_inventory_manage", "2");
        readsAs("inventory whole", "/data/data/0/is_inventory_manage", "2",
                "/data/data/0/is_inventory_manage", "2");
        // A real gives null here even when it is whole, where variant_id fails on 12.0.
        readsAs("inventory fraction", "/data/data/0/is_inventory_manage", "2.0",
                "/data/data/0/is_inventory_manage", "null");
        readsAs("inventory absent", "/data/data/0/is_inventory_manage", "<absent>",
                "/data/data/0/is_inventory_manage", "null");
        // With no working price of its own, the row takes the sale price and keeps it as text.
        readsAs("working price from sale price",
                "/data/data/0/CustomsalePrice|/data/data/0/sale_price", R"(<absent>|"250")",
                "/data/data/0/CustomsalePrice", R"("250")");
        // The fallback does not take a number, and the error names sale_price, where the value
        // came from, not the field that was being filled.
        failsAt("working price from a numeric sale price",
                "/data/data/0/CustomsalePrice|/data/data/0/sale_price", "<absent>|250",
                "data.data[0].sale_price");
        readsAs("no working price", "/data/data/0/CustomsalePrice|/data/data/0/sale_price",
                "<absent>|<absent>", "/data/data/0/CustomsalePrice", "null");
        // A bare number or numeric text becomes a label with just an id. "red" gives a label with
        // no id at all instead of being dropped, so four entries in give four entries out.
        readsAs("labels of every form", "/data/data/0/label",
                R"([{"id":3,"color_code":"#FF9800","label_name":"Best seller"},5,"7","red"])",
                "/data/data/0/label",
                R"([{"id":3,"color_code":"#FF9800","label_name":"Best seller"},)"
                R"({"id":5,"color_code":null,"label_name":null},)"
                R"({"id":7,"color_code":null,"label_name":null},)"
                R"({"id":null,"color_code":null,"label_name":null}])");
        readsAs("label id as text", "/data/data/0/label/0/id", R"("3")", "/data/data/0/label/0/id",
                "3");
        failsAt("labels as object", "/data/data/0/label", R"({"id":3})", "data.data[0].label");
        failsAt("label colour number", "/data/data/0/label/0/color_code", "16750592",
                "data.data[0].label[0].color_code");
        // One wrong element fails the page, and the key carries that element's index.
        failsAt("image number", "/data/data/0/images", R"(["a.jpg",1])", "data.data[0].images[1]");
        // A nested list that is missing or null is written as [], so code that walks these lists
        // needs no null check.
        readsAs("no images", "/data/data/0/images", "<absent>", "/data/data/0/images", "[]");
        readsAs("no serial units", "/data/data/1/imei", "null", "/data/data/1/imei", "[]");
        readsAs("no units", "/data/data/0/units", "<absent>", "/data/data/0/units", "[]");
        readsAs("no batches", "/data/data/0/batches", "<absent>", "/data/data/0/batches", "[]");
        readsAs("no labels", "/data/data/0/label", "<absent>", "/data/data/0/label", "[]");
        // The time of day is dropped, so the written text is shorter than what was sent.
        readsAs("batch date written as its day", "/data/data/0/batches/0/mfg_date",
                R"("2025-03-07T10:15:00Z")", "/data/data/0/batches/0/mfg_date", R"("2025-03-07")");
        // A batch date in this form ends the read instead of becoming null.
        failsAt("batch date slashes", "/data/data/0/batches/0/expiry_date", R"("01/03/2025")",
                "data.data[0].batches[0].expiry_date");
        // A unit id must be a JSON number, although the label id above also takes "3" as text.
        failsAt("unit id text", "/data/data/0/units/0/unit_id", R"("2")",
                "data.data[0].units[0].unit_id");
        failsAt("batch unit price id text", "/data/data/0/batches/0/unit_pricing/0/unit_id",
                R"("2")", "data.data[0].batches[0].unit_pricing[0].unit_id");
        failsAt("serial unit created number", "/data/data/1/imei/0/createdAt", "0",
                "data.data[1].imei[0].createdAt");
        // The quantity on hand is held as text, so the plain number 48 is refused.
        failsAt("quantity on hand number", "/data/data/0/qty_on_hand", "48",
                "data.data[0].qty_on_hand");
        // A bad row is not skipped: the second row alone makes the whole page fail.
        failsAt("row no object", "/data/data/1", R"("phone")", "data.data[1]");
        failsAt("data as list", "/data", "[]", "data");
        readsAs("no paging", "/data/pagination", "<absent>", "/data/pagination", "null");
    }
    void cases() { cases::runCase<StockListModel>("stock/stock_list.json"); }

    // Cart state does not come from the reply, so a row just read must start with quantity "0" and
    // nothing chosen.
    void freshRowsCarryEmptyCartState() {
        const StockListModel model = readFixture();
        for (const StockRow &row : model.data->data) {
            QCOMPARE(row->qtyController, QStringLiteral("0"));
            // The flag has to hold false; an empty optional would not compare equal.
            QCOMPARE(row->isSelected, std::optional<bool>(false));
            for (const Unit &unit : row->units) {
                QVERIFY(!unit.selected);
            }
            for (const Batch &batch : row->batches) {
                QVERIFY(!batch.selectedQty && !batch.selectedUnitName && !batch.selectedPrice);
            }
            for (const ImeiDatum &serial : row->imei) {
                QVERIFY(!serial.isSelected);
                // The editable number starts as the serial number the server sent, or as empty
                // text when it sent none.
                QCOMPARE(serial.cutomimeino, serial.imei_number.value_or(QString()));
            }
        }
        const StockListDatum &rice = *model.data->data[0];
        // The decimals keep the scale they were sent with in memory, even though a written JSON
        // number drops trailing zeros.
        QCOMPARE(rice.salePrice->toString(), QStringLiteral("450.00"));
        QCOMPARE(rice.gst_percent->toString(), QStringLiteral("5.00"));
    }

    void typedSerialNumberIsWritten() {
        StockListModel model = readFixture();
        // The reference leads into the model's own row, so the two assignments below change that
        // row and not a copy.
        ImeiDatum &serial = model.data->data[1]->imei[0];
        serial.cutomimeino = QStringLiteral("356789012345699");
        serial.isSelected = true;
        const rules::Json written = serial.toJson();
        QCOMPARE(QString::fromStdString(written["cutomimeino"].get<std::string>()),
                 QStringLiteral("356789012345699"));
        // The choice is local state and stays out of the JSON, while the typed number goes in.
        QVERIFY(!written.contains("isSelected"));
        // A unit typed by hand: id 0, nothing typed yet, chosen.
        const ImeiDatum typed{.id = 0, .isSelected = true};
        // Unset fields are written as null and not left out, so a unit built by hand has the same
        // keys as one that was read. The chosen flag is again missing from the text.
        QCOMPARE(
            QString::fromStdString(rules::dump(typed.toJson())),
            QStringLiteral(R"({"id":0,"imei_number":null,"cutomimeino":"","serial_number":null,)"
                           R"("batch_number":null,"purchase_date":null,"warranty_expiry":null,)"
                           R"("status":null,"sold_in_bill_id":null,"createdAt":null})"));
    }

    void rowsAreSharedBetweenLists() {
        StockListModel model = readFixture();
        // Copying the list copies handles, not rows, so this list and the filtered one lead to the
        // same objects.
        const QList<StockRow> all = model.data->data;
        QList<StockRow> shown;
        for (const StockRow &row : all) {
            if (row->tracking_type == QStringLiteral("imei_serial")) {
                shown.append(row);
            }
        }
        // Exactly one row passes the filter, and it is the second of the page, which is why
        // shown[0] is compared with all[1] below.
        QCOMPARE(shown.size(), 1);
        // The change goes through the handle into the shared row; neither list is altered by it.
        shown[0]->qtyController = QStringLiteral("2");
        shown[0]->isSelected = true;
        QCOMPARE(all[1]->qtyController, QStringLiteral("2"));
        QCOMPARE(all[1]->isSelected, std::optional<bool>(true));
        QVERIFY(!all[1]->toJson().contains("qtyController"));
    }

    // Short repeated texts are one copy shared by every row that holds them; a change
    // made through one row stays in that row.
    void repeatedTextsAreSharedNotLinked() {
        // The texts come from two separate reads, so equal addresses cannot result from copying
        // one model. Both models stay alive, which also rules out memory freed by one and used
        // again by the other.
        const StockListModel first = readFixture();
        const StockListModel second = readFixture();
        const StockListDatum &a = *first.data->data[0];
        const StockListDatum &b = *second.data->data[0];
        QCOMPARE(*a.unit_type, QStringLiteral("Bag"));
        // The addresses of the characters are compared, since equal text alone would not prove
        // sharing. constData does not detach, so looking does not break the sharing it checks.
        QCOMPARE(a.unit_type->constData(), b.unit_type->constData());
        QCOMPARE(a.units[0].unitName->constData(), b.units[0].unitName->constData());
        // This copies the row itself, not its handle, so the assignment below cannot reach b.
        StockListDatum edited = b;
        edited.unit_type = *edited.unit_type + QStringLiteral("s");
        QCOMPARE(*edited.unit_type, QStringLiteral("Bags"));
        QCOMPARE(*a.unit_type, QStringLiteral("Bag"));
        // Another read still gives "Bag", so the edit did not get into the copy that later reads
        // are handed.
        QCOMPARE(*readFixture().data->data[0]->unit_type, QStringLiteral("Bag"));
    }

    // Nested lists read alike (the same units, labels, pictures, batches) are one copy the
    // rows share; a row that changes its list gets its own.
    void repeatedListsAreSharedNotLinked() {
        const StockListModel first = readFixture();
        const StockListModel second = readFixture();
        const StockListDatum &a = *first.data->data[0];
        const StockListDatum &b = *second.data->data[0];
        // The sizes are checked first because empty lists can have a null data pointer and would
        // then compare equal without sharing anything.
        QVERIFY(a.units.size() == 2 && a.label.size() == 3 && a.batches.size() == 1);
        QCOMPARE(a.units.constData(), b.units.constData());
        QCOMPARE(a.label.constData(), b.label.constData());
        QCOMPARE(a.images.constData(), b.images.constData());
        QCOMPARE(a.batches.constData(), b.batches.constData());
        QCOMPARE(a.batches[0].unit_pricing.constData(), b.batches[0].unit_pricing.constData());
        // Rows whose lists differ in any field keep their own.
        const StockListDatum &phone = *first.data->data[1];
        QVERIFY(phone.units.constData() != a.units.constData());

        StockListDatum edited = b;
        // Indexing a non-const list detaches it first, so the write lands in a buffer that belongs
        // to edited alone. Writing through a pointer taken before the detach would change every
        // row that shares the list.
        edited.units[0].selected = true;
        edited.batches[0].selectedQty = 2;
        QVERIFY(!a.units[0].selected && !b.units[0].selected);
        QVERIFY(!a.batches[0].selectedQty && !b.batches[0].selectedQty);
        // A read made after the edit shows whether the copy kept for later rows was changed; it
        // must still be as the server sent it.
        const StockListModel third = readFixture();
        const StockListDatum &again = *third.data->data[0];
        QVERIFY(!again.units[0].selected && !again.batches[0].selectedQty);
        QCOMPARE(QString::fromStdString(rules::dump(again.toJson())),
                 QString::fromStdString(rules::dump(a.toJson())));
    }

    // Lists that differ only in a number's kind or a decimal's scale are not shared: each
    // row writes back and shows what it was sent.
    void listsDifferingInKindAreNotShared() {
        // Both arguments are pasted into the JSON as they stand, so their quotes decide the kind:
        // "480.0" with quotes is text, 5 is a whole number.
        const auto row = [](const char *mrp, const char *serial) {
            const rules::Json json =
                rules::Json::parse(std::string(R"({"stock_id":1,"units":[{"unit_id":2,"mrp":)") +
                                   mrp + R"(}],"imei":[{"id":5,"serial_number":)" + serial + "}]}");
            // The return type is deduced as a value, so the row is moved out before the temporary
            // result ends.
            return std::move(StockListDatum::fromJson(json)).value();
        };
        const StockListDatum first = row(R"("480.0")", "5");
        const StockListDatum scaled = row(R"("480.00")", "5.0");
        // 480.0 equals 480.00 and 5 equals 5.0 as numbers. Matching lists by numeric value would
        // merge them, and the second row would then show 480.0 and write 5.
        QVERIFY(first.units.constData() != scaled.units.constData());
        QVERIFY(first.imei.constData() != scaled.imei.constData());
        QCOMPARE(first.units[0].mrp->toString(), QStringLiteral("480.0"));
        QCOMPARE(scaled.units[0].mrp->toString(), QStringLiteral("480.00"));
        QCOMPARE(QString::fromStdString(rules::dump(first.imei[0].serial_number)),
                 QStringLiteral("5"));
        QCOMPARE(QString::fromStdString(rules::dump(scaled.imei[0].serial_number)),
                 QStringLiteral("5.0"));
        // The same content as the first row must find the first row's lists again, although a
        // differing row was read in between.
        const StockListDatum again = row(R"("480.0")", "5");
        QCOMPARE(again.units.constData(), first.units.constData());
        QCOMPARE(again.imei.constData(), first.imei.constData());
    }

    // Read from the reply's nodes, a nested list that holds what an earlier one held is
    // handed that one's copy without being read again; one that differs in a number's kind,
    // or a text, or whose keys come in another order, reads as its own values.
    void listsFromTheReplyAreReadOncePerContent() {
        // Builds one page with a row for each units text and its position as stock_id, so whole
        // rows differ even where their units are alike.
        const auto reply = [](const QList<QByteArray> &units) {
            QByteArray rows;
            for (qsizetype i = 0; i < units.size(); ++i) {
                rows += (i ? "," : "") + QByteArray(R"({"stock_id":)") + QByteArray::number(i) +
                        R"(,"units":)" + units[i] + "}";
            }
            return R"({"data":{"data":[)" + rows + "]}}";
        };
        const QByteArray alike = R"([{"unit_id":2,"mrp":"480.0","is_base":1}])";
        // Positions 0, 1 and 6 are the same bytes. The others change one thing each: the scale at
        // 2, a real number at 3, a whole number at 4 and the order of keys at 5.
        const QList<QByteArray> units{alike,
                                      alike,
                                      R"([{"unit_id":2,"mrp":"480.00","is_base":1}])",
                                      R"([{"unit_id":2,"mrp":480.0,"is_base":1}])",
                                      R"([{"unit_id":2,"mrp":480,"is_base":1}])",
                                      R"([{"mrp":"480.0","unit_id":2,"is_base":1}])",
                                      alike};
        const auto read = rules::readReplyRows<StockListModel>(reply(units));
        QVERIFY2(read.ok(), qPrintable(read.errorText()));
        // The reference points into read, which therefore has to outlive it.
        const QList<StockRow> &rows = read.value().data->data;
        QCOMPARE(rows.size(), units.size());
        QCOMPARE(rows[1]->units.constData(), rows[0]->units.constData());
        // Four other lists stand between this row and the first, so remembering just the last list
        // read would not be enough.
        QCOMPARE(rows[6]->units.constData(), rows[0]->units.constData());
        QVERIFY(rows[2]->units.constData() != rows[0]->units.constData());
        // Addresses say nothing about content, so each row is also compared with the same units
        // read on their own by StockListDatum::fromJson. Handing row 4, which sent the number 480,
        // the copy made for the text "480.0" would show up here.
        for (qsizetype i = 0; i < rows.size(); ++i) {
            // The view does not own its bytes; they belong to units, which lives until the end of
            // the slot.
            const rules::Json sent =
                *rules::decode(std::string_view(units[i].constData(), size_t(units[i].size())));
            QCOMPARE(QString::fromStdString(rules::dump(rows[i]->toJson()["units"])),
                     QString::fromStdString(
                         rules::dump(StockListDatum::fromJson(rules::Json{{"units", sent}})
                                         .value()
                                         .toJson()["units"])));
        }
    }

    // A row built in code with two fields must write the same full set of keys as one read from a
    // reply.
    void builtRowWritesEmptyLists() {
        const StockListDatum row{.product_name = QStringLiteral("Tea"), .stock_id = 9};
        const rules::Json written = row.toJson();
        // This pins the number of keys written, so a field added to or removed from the JSON has
        // to be counted here too.
        QCOMPARE(written.size(), size_t(45));
        // Unset lists are written as [], while an unset single value such as last_updated is null.
        // The key doubles as the failure message, which tells which list was wrong.
        for (const char *key : {"imei", "units", "images", "label", "batches"}) {
            QVERIFY2(written[key] == rules::Json::array(), key);
        }
        QVERIFY(written["last_updated"].is_null());
    }
};

QTEST_GUILESS_MAIN(StockTest)
#include "test_stock.moc"
