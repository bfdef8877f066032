/*
 * Saves products and batches through AddBusinesProvider against a scripted server and checks the
 * request sent, the rows held afterwards and the messages shown. init() starts every test with a
 * new provider and a stock list of three loaded rows, so later counts build on that one list
 * request and those three rows. A test scripts a reply under kToken, calls StockAdd or
 * BatchStockAdd, waits for the completion and reads the recorded requests back with seen(). Rows
 * are shared objects: a row fetched before a save is the one the provider updates, which is how
 * the tests see that a bill in progress survives.
 */
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "core/preferences/PrefStore.h"
#include "core/preferences/PrefUtils.h"
#include "shared/CatalogueTestSupport.h"

using namespace cataloguetest;
using business::StockAddResult;
using commontest::Outcome;
using commontest::ScreenRecorder;

namespace {

// Set as the preference token once and used as the key for scripting replies and reading requests
// back, so both sides must use this same value.
const QString kToken = QStringLiteral("product-save-test");
const QString kAdd = QStringLiteral("add_stock");
// Edits and batch saves both go here; only a new product goes to add_stock.
const QString kMeta = QStringLiteral("stock_meta");
const QString kStock = QStringLiteral("stock_list");

// The product name sits beside the stock object and not in it, so a row built from this reply has
// to take its name from outside the stock part.
ordered_json savedReply(const ordered_json &stock) {
    return {{"status", true},
            {"message", "Product saved"},
            {"data", {{"product_name", "Masala Tea"}, {"stock", stock}}}};
}

// Two batches: the one with batchId again, and a new one.
ordered_json batchesSaved(qint64 batchId) {
    // The first batch repeats an id the row already has and the second brings a new one, so one
    // reply exercises both the update of a known batch and the adding of another.
    const ordered_json batches =
        ordered_json::array({{{"batch_id", batchId}, {"batch_number", "R-1"}, {"qty_remaining", 4}},
                             {{"batch_id", 8801}, {"batch_number", "R-2"}, {"qty_remaining", 9}}});
    return {{"status", true},
            {"message", "Batches saved"},
            {"data", {{"stock", {{"batches", batches}}}}}};
}

}  // namespace

// Qt Test runs each private slot as a test, once per row where a matching _data slot exists, with
// init() and cleanup() around every such run. Helpers must therefore stay outside the slots
// section, or they would run as tests themselves.
class ProductSaveTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<AddBusinesProvider> m_provider;
    // Collects the snacks and notices shown to the user. log() gives both kinds in one list with
    // the kind in front, snacks() only the snack texts.
    std::unique_ptr<ScreenRecorder> m_notices;
    LoadingCounter m_loading;
    // Stands in for the screen that starts a save. As a member it outlives the replies a test
    // waits for.
    QObject m_screen;

    // Returns the provider's own row, so writing through the result changes the list. An unknown
    // id gives null, and makeBill() and checkBill() dereference without a check, so they may only
    // name ids the fixture has: 301, 415 and 520.
    StockRow row(qint64 id) const {
        for (const StockRow &r : m_provider->stockList()) {
            if (r->stock_id == id) {
                return r;
            }
        }
        return nullptr;
    }

    // Writes just the eight-byte PNG signature. That is enough for an upload checked by field and
    // file name, but it is not an image that could be decoded.
    QString picture(const QString &name) {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        if (file.open(QIODevice::WriteOnly)) {
            file.write("\x89PNG\r\n\x1a\n");
        }
        return path;
    }

    // Turns the asynchronous save into a plain call. A completion that never comes, or comes
    // twice, gives a default result, so the stored value is read only after exactly one
    // completion.
    StockAddResult save(bool isEdit, const ordered_json &payload,
                        const std::optional<QString> &thumbnail = std::nullopt,
                        const std::optional<QStringList> &media = std::nullopt) {
        Outcome<StockAddResult> saved;
        m_provider->StockAdd(&m_screen, isEdit, payload, thumbnail, media, saved.completion());
        if (!saved.wait() || saved.calls != 1) {
            return {};
        }
        return *saved.value;
    }

    // Three bill lines on the fixture's rows.
    void makeBill() {
        row(301)->qtyController = QStringLiteral("2");
        row(415)->qtyController = QStringLiteral("1");
        // A bill line can also hold a picked serial besides its quantity, and both have to survive
        // a save.
        row(415)->imei[0].isSelected = true;
        row(520)->qtyController = QStringLiteral("5");
    }

    // Looks the rows up again, so a row replaced by a fresh object would show up as a lost
    // quantity. By default a failing QCOMPARE leaves only this helper and not the calling test,
    // which is why the tests call it last.
    void checkBill() {
        QCOMPARE(row(301)->qtyController, QStringLiteral("2"));
        QCOMPARE(row(415)->qtyController, QStringLiteral("1"));
        QVERIFY(row(415)->imei[0].isSelected);
        QCOMPARE(row(520)->qtyController, QStringLiteral("5"));
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        // The store is pointed at the temporary folder before the token is written, so the test
        // leaves no token in the user's own preferences.
        PrefStore::init(m_dir.filePath("preferences.json"));
        PrefUtils::setToken(kToken);
    }

    void init() {
        reset(kToken);
        m_provider = std::make_unique<AddBusinesProvider>();
        m_notices = std::make_unique<ScreenRecorder>();
        // Cleared before it is attached to the new provider, so that each test counts openings and
        // closings from zero.
        m_loading = {};
        m_loading.attach(*m_provider);
        Outcome<bool> loaded;
        // This load is the first stock_list request that seen() reports, and tests that count list
        // requests include it. It must not raise m_loading either, because a single save is later
        // expected to leave exactly one opening.
        m_provider->getStock_list(false, QStringLiteral("1"), QStringLiteral("42"), nullptr,
                                  loaded.completion());
        QVERIFY(loaded.wait());
        QCOMPARE(m_provider->stockList().size(), 3);
    }

    // The pair goes in reverse order of creation, and init() builds a new one for the next run.
    void cleanup() {
        m_notices.reset();
        m_provider.reset();
    }

    void aNewProductReachesTheServerFieldByField_data() {
        QTest::addColumn<bool>("withPictures");
        QTest::addColumn<QStringList>("files");
        QTest::newRow("thumbnail and two pictures, one of them the thumbnail")
            << true << QStringList{"thumbnail@thumb.png", "images@front.png", "images@back.png"};
        QTest::newRow("no pictures") << false << QStringList{};
    }

    void aNewProductReachesTheServerFieldByField() {
        QFETCH(bool, withPictures);
        QFETCH(QStringList, files);
        // Leaves one serial row behind, so that the empty list checked at the end shows that the
        // save cleared it.
        m_provider->addRow(QStringLiteral("3566"));
        // Each field stands for one way of flattening JSON into form fields. Null becomes an empty
        // value, a list of numbers repeats its key, a list of maps becomes units[0][unit_id] and
        // so on, and a map becomes meta[brand].
        const ordered_json payload = {
            {"product_name", "Masala Tea"},
            {"sale_price", 120},
            {"is_inventory_manage", 1},
            {"hsn", nullptr},
            {"menu_label_ids", {3, 4}},
            {"units", {{{"unit_id", 1}, {"conversion_qty", 1}}, {{"unit_id", 2}, {"rate", 9.5}}}},
            {"meta", {{"brand", "Tata"}}}};
        StockAddResult result;
        // Ids, prices and the quantity come as text to show that the row reads numbers from
        // strings. Id 9001 belongs to none of the loaded rows, so the product must be added and
        // not merged.
        QVERIFY(scriptBody(kToken, kAdd,
                           savedReply({{"id", 9001},
                                       {"product_id", "77"},
                                       {"sale_price", "120"},
                                       {"purchase_price", "100.50"},
                                       {"label", {{{"id", "7"}}}},
                                       {"qty", "5"}})));
        if (withPictures) {
            const QString thumb = picture(QStringLiteral("thumb.png"));
            result = save(false, payload, thumb,
                          QStringList{picture(QStringLiteral("front.png")), thumb,
                                      picture(QStringLiteral("back.png"))});
        } else {
            result = save(false, payload, std::nullopt, QStringList{});
        }
        QVERIFY(result.saved);
        QVERIFY(result.row);

        const ordered_json sent = seen(kToken, kAdd);
        QCOMPARE(sent.size(), 1u);
        QCOMPARE(QString::fromStdString(sent[0].value("method", std::string())),
                 QStringLiteral("POST"));
        // The comparison covers order as well: fields in the order of the payload, then the
        // thumbnail, then the pictures.
        QCOMPARE(businesstest::partsOf(sent[0]),
                 QStringList({"product_name=Masala Tea", "sale_price=120", "is_inventory_manage=1",
                              "hsn=", "menu_label_ids=3", "menu_label_ids=4", "units[0][unit_id]=1",
                              "units[0][conversion_qty]=1", "units[1][unit_id]=2",
                              "units[1][rate]=9.5", "meta[brand]=Tata"}) +
                     files);

        // Not among the rows: in front of both lists, as one object.
        QCOMPARE(m_provider->stockList().first(), result.row);
        QCOMPARE(m_provider->displayedStockList().first(), result.row);
        QCOMPARE(m_provider->stockList().size(), 4);
        const StockListDatum &made = *result.row;
        // The fallbacks -1 and an empty string make a missing field fail as a readable mismatch
        // instead of an access to an empty optional.
        QCOMPARE(made.stock_id.value_or(-1), 9001);
        QCOMPARE(made.productId.value_or(-1), 77);
        QCOMPARE(made.product_name.value_or(QString()), QStringLiteral("Masala Tea"));
        QCOMPARE(made.menu_label_id.value_or(-1), 7);
        QCOMPARE(made.qty_on_hand.value_or(QString()), QStringLiteral("5"));
        // The reply names no unit type, so this value is the default.
        QCOMPARE(made.unit_type.value_or(QString()), QStringLiteral("Piece"));
        // The trailing zero is kept, which a price held as a floating-point number would lose when
        // printed.
        QCOMPARE(made.purchasePrice->toString(), QStringLiteral("100.50"));
        // A product just created is not on the bill yet.
        QCOMPARE(made.qtyController, QStringLiteral("0"));
        QVERIFY(m_provider->imeiSerials().isEmpty());
        QCOMPARE(m_notices->snacks(), QStringList({"Product saved"}));
        QCOMPARE(m_loading.opened, 1);
        QCOMPARE(m_loading.closed, 1);
    }

    void anEditKeepsWhatTheReplyLeavesOutAndTheBill() {
        makeBill();
        const StockRow rice = row(301);
        // Copies taken before the save. The row is updated in place, so comparing it with itself
        // afterwards would prove nothing.
        const QList<Unit> units = rice->units;
        const QList<QString> images = rice->images;
        // Three cases of a merge: units are left out, images arrive as an empty list, and the
        // barcode differs from the one held. None of them may overwrite the row; only the quantity
        // on hand changes, to 60.
        QVERIFY(scriptBody(kToken, kMeta,
                           savedReply({{"id", 301},
                                       {"qty_on_hand", "60"},
                                       {"barcode", "111"},
                                       {"images", ordered_json::array()}})));
        const StockAddResult result = save(true, {{"stock_id", 301}});
        QVERIFY(result.saved);
        QCOMPARE(result.row, rice);
        QCOMPARE(seen(kToken, kMeta).size(), 1u);
        QCOMPARE(rice->qty_on_hand.value_or(QString()), QStringLiteral("60"));
        QCOMPARE(rice->units.size(), units.size());
        QCOMPARE(rice->images, images);
        // The barcode generator writes the barcode itself.
        QCOMPARE(QString::fromStdString(rice->barcode.get<std::string>()),
                 QStringLiteral("8901234567890"));
        QCOMPARE(m_provider->stockList().size(), 3);
        checkBill();
    }

    // The server has stored the product, so the save counts as done even though its row cannot be
    // parsed. The parse error replaces the success message, no row is returned, and the provider
    // asks for the stock list again.
    void anUnreadableReplyRowIsStillASave() {
        makeBill();
        QVERIFY(scriptBody(kToken, kAdd,
                           savedReply({{"id", 9002}, {"purchase_price", "ask the supplier"}})));
        const StockAddResult result = save(false, {{"product_name", "Masala Tea"}});
        QVERIFY(result.saved);
        QVERIFY(!result.row);
        QCOMPARE(m_notices->snacks(), QStringList({"stock.purchase_price: not a number"}));
        // The lists learn of the product from the server, and the bill stays.
        QTRY_COMPARE(seen(kToken, kStock).size(), 2u);
        // The server records a request before the provider has applied its reply, so the rows are
        // compared only once loading has ended.
        QTRY_VERIFY(!m_provider->stockListLoading());
        QCOMPARE(m_provider->stockList().size(), 3);
        checkBill();
    }

    void aSaveThatFailed_data() {
        QTest::addColumn<QString>("kind");
        // Written as log() reports it, kind first: an empty reply is shown as a notice, a refusal
        // as a snack.
        QTest::addColumn<QString>("shown");
        QTest::newRow("empty reply") << "empty"
                                     << "notice:Empty response from server";
        QTest::newRow("refused") << "refused"
                                 << "snack:SKU already in use";
        QTest::newRow("refused without a message") << "silent"
                                                   << "snack:Unknown error";
    }

    void aSaveThatFailed() {
        QFETCH(QString, kind);
        QFETCH(QString, shown);
        Script s;
        s.empty = kind == QLatin1String("empty");
        if (kind == QLatin1String("refused")) {
            s.body = {{"status", false}, {"message", "SKU already in use"}};
        } else if (kind == QLatin1String("silent")) {
            s.body = {{"status", false}};
        }
        QVERIFY(script(kToken, kAdd, s));
        const StockAddResult result = save(false, {{"product_name", "Masala Tea"}});
        QVERIFY(!result.saved);
        QVERIFY(!result.row);
        // Comparing the whole log also rules out a second message for the same failure.
        QCOMPARE(m_notices->log(), QStringList({shown}));
        // The loading display has to close on failure too, or the screen would stay blocked.
        QCOMPARE(m_loading.closed, 1);
        QCOMPARE(m_provider->stockList().size(), 3);
    }

    // An id counts only inside a map, alone or in a list. There 7 and "7" both give 7, while a
    // bare 7, a bare "7" or the list [7] gives none.
    void menuLabelIds_data() {
        QTest::addColumn<QString>("label");
        QTest::addColumn<qint64>("id");  // -1: none
        QTest::newRow("list of maps, id as text") << "[{\"id\":\"7\"}]" << qint64(7);
        QTest::newRow("map") << "{\"id\":7}" << qint64(7);
        QTest::newRow("number") << "7" << qint64(-1);
        QTest::newRow("text") << "\"7\"" << qint64(-1);
        QTest::newRow("empty list") << "[]" << qint64(-1);
        QTest::newRow("list of numbers") << "[7]" << qint64(-1);
        QTest::newRow("id not a number") << "{\"id\":\"seven\"}" << qint64(-1);
    }

    void menuLabelIds() {
        QFETCH(QString, label);
        QFETCH(qint64, id);
        const auto resolved =
            business::ProductSaveGroup::resolveLabelId(ordered_json::parse(label.toStdString()));
        QCOMPARE(resolved.value_or(-1), id);
    }

    // A blank row is refused while the last row is still blank, so the second call adds nothing
    // and uses up no number. The four accepted rows get imei_0 to imei_3; removeRow(1) takes out
    // imei_1 by its position, and the counter ends at 4.
    void serialRows() {
        m_provider->addRow();
        m_provider->addRow();
        QCOMPARE(m_provider->imeiSerials().size(), 1);
        m_provider->addRow(QStringLiteral("  3566 "));
        QCOMPARE(m_provider->imeiSerials().last().number, QStringLiteral("3566"));
        m_provider->addRow();
        m_provider->removeRow(1);
        m_provider->addRow(QStringLiteral("9"));
        QStringList keys;
        for (const ImeiEntry &entry : m_provider->imeiSerials()) {
            keys << entry.key;
        }
        // Removal renumbers nothing; the counter only grows.
        QCOMPARE(keys, QStringList({"imei_0", "imei_2", "imei_3"}));
        QCOMPARE(m_provider->imeiRowCounter(), 4);
    }

    void savedBatchesReachEveryRowOfTheItem() {
        const StockRow rice = row(301);
        // Marks one unit as taken by the bill before the save, to see that updating the batch
        // keeps it.
        rice->batches[0].selectedQty = 1;
        const qint64 batchId = rice->batches[0].batch_id.value_or(-1);
        QVERIFY(scriptBody(kToken, kMeta, batchesSaved(batchId)));
        // The batch list sent is empty, so there is no new batch to look for in the reply.
        const ordered_json payload = {
            {"stock_id", "301"}, {"tracking_type", "batch"}, {"batches", ordered_json::array()}};
        Outcome<StockRow> saved;
        m_provider->BatchStockAdd(&m_screen, payload, rice, saved.completion());
        QVERIFY(saved.wait());
        QCOMPARE(*saved.value, rice);
        QCOMPARE(rice->batches.size(), 2);
        QCOMPARE(rice->batches[1].batch_id.value_or(-1), 8801);
        // The line the bill took from the first batch stays.
        QCOMPARE(rice->batches[0].selectedQty.value_or(-1), 1);
        const ordered_json sent = seen(kToken, kMeta);
        QCOMPARE(sent.size(), 1u);
        // A batch save sends the payload unchanged as its body, unlike StockAdd, which flattens it
        // into form fields.
        QCOMPARE(commontest::dump(sent[0]["body"]), commontest::dump(payload));
        QCOMPARE(m_notices->snacks(), QStringList({"Batches saved"}));
    }

    // A new batch sent is in the reply, under its number or as one more batch; a success
    // without it saves nothing on the bill and says so.
    void aReplyWithoutTheNewBatchIsAFailure_data() {
        QTest::addColumn<QString>("sentNumber");  // "" sends the batch without a number
        QTest::addColumn<bool>("kept");
        // The reply says R-2, so batch numbers match regardless of case.
        QTest::newRow("kept under its number") << "r-2" << true;
        QTest::newRow("kept without a number") << "" << true;
        // The reply does hold one batch more than the row, but a number that was sent has to be
        // found by that number; the count decides only when none was sent.
        QTest::newRow("another number came back") << "R-9" << false;
    }
    void aReplyWithoutTheNewBatchIsAFailure() {
        QFETCH(QString, sentNumber);
        QFETCH(bool, kept);
        const StockRow rice = row(301);
        const qsizetype before = rice->batches.size();
        const qint64 batchId = rice->batches[0].batch_id.value_or(-1);
        QVERIFY(scriptBody(kToken, kMeta, batchesSaved(batchId)));
        // Without a batch_id the entry counts as new.
        ordered_json fresh = {{"qty", 9}};
        if (!sentNumber.isEmpty()) {
            fresh["batch_number"] = sentNumber.toStdString();
        }
        const ordered_json payload = {{"stock_id", "301"},
                                      {"tracking_type", "batch"},
                                      {"batches", ordered_json::array({fresh})}};
        Outcome<StockRow> saved;
        m_provider->BatchStockAdd(&m_screen, payload, rice, saved.completion());
        QVERIFY(saved.wait());
        // A failure still completes, with a null row, although the reply's status is true.
        QCOMPARE(bool(*saved.value), kept);
        QCOMPARE(rice->batches.size(), kept ? 2 : before);
        QCOMPARE(m_notices->snacks(),
                 kept ? QStringList({"Batches saved"})
                      : QStringList({"The new batch was not saved by the server. Check the "
                                     "item's batches before adding it again."}));
    }

    // With no new batch kept, what the reply lacks of a sent one is the same failure.
    void aReplyWithoutAnyNewBatchIsAFailure() {
        const StockRow rice = row(301);
        const qsizetype before = rice->batches.size();
        const qint64 batchId = rice->batches[0].batch_id.value_or(-1);
        // array() keeps this a list of one. Plain braces around a single object can be read as the
        // object itself.
        const ordered_json only = ordered_json::array(
            {{{"batch_id", batchId}, {"batch_number", "R-1"}, {"qty_remaining", 4}}});
        QVERIFY(scriptBody(kToken, kMeta,
                           {{"status", true},
                            {"message", "Product saved"},
                            {"data", {{"stock", {{"batches", only}}}}}}));
        const ordered_json payload = {
            {"stock_id", "301"},
            {"tracking_type", "batch"},
            {"batches", ordered_json::array({{{"batch_number", "NEW"}, {"qty", 3}}})}};
        Outcome<StockRow> saved;
        m_provider->BatchStockAdd(&m_screen, payload, rice, saved.completion());
        QVERIFY(saved.wait());
        QVERIFY(!*saved.value);
        // The row is left as it was, so the user can check the item before trying again.
        QCOMPARE(rice->batches.size(), before);
    }
};

// The waits need an event loop but no display, so a QCoreApplication is enough. The include after
// it is required because a class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(ProductSaveTest)
#include "test_product_save.moc"
