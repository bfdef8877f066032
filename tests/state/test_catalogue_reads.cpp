/*
 * Checks how AddBusinesProvider reads stock pages, serials, product suggestions, units and product
 * deletions, with replies scripted per route. Most stock tests queue pages with scriptPage(), read
 * them with loadStock() and then look at the list, its page number and its flags. A bill lives
 * inside the stock rows themselves, as quantities, prices and chosen batches or units, so several
 * tests keep handles to rows and check that a reload updates those same rows. Scripted replies are
 * used up in the order they were queued, so scripting order must match request order.
 */
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "core/preferences/PrefStore.h"
#include "core/preferences/PrefUtils.h"
#include "shared/CatalogueTestSupport.h"

using namespace cataloguetest;
using commontest::Done;
using commontest::Outcome;
using commontest::ScreenRecorder;

namespace {

const QString kToken = QStringLiteral("catalogue-reads-test");
// Names the route both for scripting replies and for reading back the requests that were sent.
const QString kStock = QStringLiteral("stock_list");

// The returned handle refers to the row in the list, so writing through it edits the provider's
// row. It is null when no row has the id.
StockRow rowWithId(const QList<StockRow> &rows, qint64 id) {
    for (const StockRow &row : rows) {
        if (row->stock_id == id) {
            return row;
        }
    }
    return nullptr;
}

// Keeps list order, so comparisons with it check the sequence as well as the contents. A row
// without an id shows as -1 instead of being skipped.
QList<qint64> idsOf(const QList<StockRow> &rows) {
    QList<qint64> ids;
    for (const StockRow &row : rows) {
        ids << row->stock_id.value_or(-1);
    }
    return ids;
}

// Counts rows, not batches or units: a row with a chosen batch adds one.
int billLines(const QList<StockRow> &rows) {
    int lines = 0;
    for (const StockRow &row : rows) {
        lines += business::isBillLine(*row) ? 1 : 0;
    }
    return lines;
}

}  // namespace

class CatalogueReadsTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<AddBusinesProvider> m_provider;
    std::unique_ptr<ScreenRecorder> m_notices;
    // Counts loading indicators opened and closed by the provider it is attached to; init() clears
    // it and attaches it to each new provider.
    LoadingCounter m_loading;
    QObject m_screen;

    // True only if the completion came exactly once and with the expected value. loadStock(true,
    // false) therefore succeeds when loading more reports false, which is how refusals are tested.
    bool loadStock(bool loadMore, std::optional<bool> expected = true) {
        Outcome<bool> loaded;
        m_provider->getStock_list(loadMore, QStringLiteral("1"), QStringLiteral("42"), nullptr,
                                  loaded.completion());
        return loaded.wait() && loaded.calls == 1 && loaded.value == expected;
    }

    // Queues one page for the next unanswered stock request. Two calls in a row serve the first
    // and second request, and delayMs holds back just the page it is given with.
    bool scriptPage(const ordered_json &rows, int delayMs = 0) {
        return scriptBody(kToken, kStock, stockPage(rows), delayMs);
    }

    // A bill of three lines on rows 1 (typed price), 2 (a batch line) and 3 (the box
    // unit), and row 4 in the bill too, for a reload that drops it.
    void makeBill() {
        // Rows 1 to 3 must be loaded, and row 2 needs a second batch and row 3 a second unit,
        // since these are used without a check.
        const StockRow one = rowWithId(m_provider->stockList(), 1);
        one->qtyController = QStringLiteral("3");
        one->isSelected = true;
        one->CustomsalePrice = QStringLiteral("45.50");
        const StockRow two = rowWithId(m_provider->stockList(), 2);
        two->qtyController = QStringLiteral("2");
        // The second batch is chosen, not the first, so a reload that falls back to the first
        // entry is caught. The same holds for the second unit of row 3.
        two->batches[1].selectedQty = 2;
        two->batches[1].selectedUnitName = QStringLiteral("pc");
        two->batches[1].selectedPrice = Decimal::parse(std::string_view("50"));
        const StockRow three = rowWithId(m_provider->stockList(), 3);
        three->qtyController = QStringLiteral("1");
        three->units[1].selected = true;
        three->CustomsalePrice = QStringLiteral("480");
        // Guarded because the business refresh test loads three rows, leaving no row 4 to add.
        if (const StockRow four = rowWithId(m_provider->stockList(), 4)) {
            four->qtyController = QStringLiteral("2");
        }
    }

    void checkBill(const StockRow &one, const StockRow &two, const StockRow &three) {
        // Compares handles, not values: a reload that replaced a row with an equal copy would fail
        // here, since handles held elsewhere would then point to a row outside the list.
        QCOMPARE(rowWithId(m_provider->stockList(), 1), one);
        QCOMPARE(rowWithId(m_provider->stockList(), 2), two);
        QCOMPARE(rowWithId(m_provider->stockList(), 3), three);
        QCOMPARE(one->qtyController, QStringLiteral("3"));
        QCOMPARE(one->CustomsalePrice.value_or(QString()), QStringLiteral("45.50"));
        QCOMPARE(two->qtyController, QStringLiteral("2"));
        QCOMPARE(two->batches.size(), 2);
        QCOMPARE(two->batches[1].batch_id.value_or(-1), 22);
        QCOMPARE(two->batches[1].selectedQty.value_or(-1), 2);
        // The choice must stay on its own batch, so the first one is checked to be still unset.
        QVERIFY(!two->batches[0].selectedQty);
        QCOMPARE(three->qtyController, QStringLiteral("1"));
        QVERIFY(!three->units[0].selected);
        QVERIFY(three->units[1].selected);
        QCOMPARE(three->CustomsalePrice.value_or(QString()), QStringLiteral("480"));
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        PrefStore::init(m_dir.filePath("preferences.json"));
        PrefUtils::setToken(kToken);
    }

    void init() {
        reset(kToken);
        businesstest::reset(kToken);
        // The preferences file is shared by the tests of this class, so a business stored by an
        // earlier test would otherwise still be there for the next provider.
        PrefStore::remove(QStringLiteral("lastSelectedBusinessId"));
        m_provider = std::make_unique<AddBusinesProvider>();
        m_notices = std::make_unique<ScreenRecorder>();
        m_loading = {};
        // Attached after the provider is built, and before a test can start a request, so no
        // indicator is missed.
        m_loading.attach(*m_provider);
    }

    void cleanup() {
        m_notices.reset();
        m_provider.reset();
    }

    // The request limit is 1000. A first page of 1000 rows leaves more to ask for; the empty
    // second page ends that but keeps the page number at 2. The third call reports false and the
    // server still has seen two requests.
    void aFullPageAsksForMoreUntilAnEmptyOne() {
        QVERIFY(scriptPage(stockRows(1, 1000)));
        QVERIFY(scriptPage(ordered_json::array()));
        QVERIFY(loadStock(false));
        QCOMPARE(m_provider->stockList().size(), 1000);
        QCOMPARE(m_provider->stockListPage(), 1);
        QVERIFY(m_provider->stockListHasMore());
        // The two lists share their rows.
        QCOMPARE(m_provider->displayedStockList(), m_provider->stockList());

        QVERIFY(loadStock(true));
        QVERIFY(!m_provider->stockListHasMore());
        QCOMPARE(m_provider->stockListPage(), 2);
        QCOMPARE(m_provider->stockList().size(), 1000);
        QVERIFY(!m_provider->stockListLoading());
        QVERIFY(!m_provider->stockListLoadingMore());

        // Nothing left: refused without a request.
        QVERIFY(loadStock(true, false));
        const ordered_json sent = seen(kToken, kStock);
        QCOMPARE(sent.size(), 2u);
        // Compares the whole query text, so parameter order counts, and unused filters are sent as
        // bare names without an equals sign.
        QCOMPARE(queryOf(sent[0]),
                 QStringLiteral("limit=1000&shop_id=42&product_id&variant_id&search&tracking_type&"
                                "low_stock&pos_type=1&page=1"));
        QVERIFY(queryOf(sent[1]).endsWith(QLatin1String("&page=2")));
    }

    // A row with a value its record refuses is left out and the page shows the rest; a
    // reply that cannot be read at all, or a refusal, marks the list failed for a Retry.
    void aBadRowCostsOnlyItselfAndAnUnreadablePageFails() {
        ordered_json rows = stockRows(1, 4);
        // Text where a number is expected spoils the second row, id 2, so ids 1, 3 and 4 remain
        // and the load still reports true.
        rows[1]["stock_id"] = "two";
        QVERIFY(scriptPage(rows));
        QVERIFY(loadStock(false));
        QCOMPARE(idsOf(m_provider->stockList()), QList<qint64>({1, 3, 4}));
        QVERIFY(!m_provider->stockListFailed());

        // Here the damage is in the page envelope, not in a row: the rows are good, but the load
        // fails as a whole and the list ends up empty.
        ordered_json broken = stockPage(stockRows(1, 3));
        broken["data"]["pagination"] = "none";
        QVERIFY(scriptBody(kToken, kStock, broken));
        QVERIFY(loadStock(false, false));
        QVERIFY(m_provider->stockListFailed());
        QVERIFY(m_provider->stockList().isEmpty());
        QVERIFY(scriptBody(kToken, kStock, {{"status", false}, {"message", "busy"}}));
        QVERIFY(loadStock(false, false));
        QVERIFY(m_provider->stockListFailed());
        // A later good page must clear the failed mark set by the two replies before it.
        QVERIFY(scriptPage(stockRows(1, 2)));
        QVERIFY(loadStock(false));
        QVERIFY(!m_provider->stockListFailed());
    }

    // After the refusal the page number is 1 again, not 2, and the 1000 rows and the "more" flag
    // stay. The same page can then be asked for again without leaving a gap.
    void aRefusedLoadMoreStepsThePageBack() {
        QVERIFY(scriptPage(stockRows(1, 1000)));
        QVERIFY(scriptBody(kToken, kStock, {{"status", false}, {"message", "busy"}}));
        QVERIFY(loadStock(false));
        QVERIFY(loadStock(true, false));
        QCOMPARE(m_provider->stockListPage(), 1);
        QCOMPARE(m_provider->stockList().size(), 1000);
        QVERIFY(m_provider->stockListHasMore());
        QVERIFY(!m_provider->stockListLoadingMore());
    }

    void aStalePageChangesNothing() {
        QVERIFY(scriptPage(stockRows(1, 5), 400));
        QVERIFY(scriptPage(stockRows(100, 2)));
        Outcome<bool> stale;
        // The wait below needs this count to know the first request has arrived. If the second one
        // overtook it, it would take the delayed page and the test would check the wrong reply.
        const std::size_t asked = seen(kToken, kStock).size();
        m_provider->getStock_list(false, QStringLiteral("1"), QStringLiteral("42"), nullptr,
                                  stale.completion());
        // The slow page is the one the server took first.
        QTRY_COMPARE_WITH_TIMEOUT(seen(kToken, kStock).size(), asked + 1, 10000);
        QVERIFY(loadStock(false));
        QCOMPARE(idsOf(m_provider->stockList()), QList<qint64>({100, 101}));
        // The slow reply with rows 1 to 5 comes after rows 100 and 101 are shown. Its completion
        // reports false and the newer list stays.
        QVERIFY(stale.wait());
        QCOMPARE(stale.value, false);
        QCOMPARE(idsOf(m_provider->stockList()), QList<qint64>({100, 101}));
        QCOMPARE(m_provider->stockListPage(), 1);
        QVERIFY(!m_provider->stockListLoading());
    }

    void aReloadKeepsTheBillAndDropsWhatLeft() {
        ordered_json rows = stockRows(1, 5);
        // makeBill() writes to the second batch of row 2, so this row is built with batches;
        // checkBill() later expects two of them, the second with id 22.
        rows[1] = stockRow(2, QStringLiteral("10"), true);
        QVERIFY(scriptPage(rows));
        QVERIFY(loadStock(false));
        makeBill();
        const StockRow one = rowWithId(m_provider->stockList(), 1);
        const StockRow two = rowWithId(m_provider->stockList(), 2);
        const StockRow three = rowWithId(m_provider->stockList(), 3);
        const StockRow four = rowWithId(m_provider->stockList(), 4);

        // The server no longer has row 4, and the stock of the others moved.
        ordered_json again = ordered_json::array(
            {stockRow(5, "7"), stockRow(3, "7"), stockRow(2, "7", true), stockRow(1, "7")});
        // The 200 ms delay leaves time to look at the list while the reload is still running.
        QVERIFY(scriptPage(again, 200));
        Outcome<bool> reloaded;
        m_provider->getStock_list(false, QStringLiteral("1"), QStringLiteral("42"), nullptr,
                                  reloaded.completion());
        // While the page is read the bill stays in the lists.
        QCOMPARE(billLines(m_provider->stockList()), 4);
        QVERIFY(reloaded.wait());
        QCOMPARE(reloaded.value, true);

        QCOMPARE(idsOf(m_provider->stockList()), QList<qint64>({5, 3, 2, 1}));
        QCOMPARE(m_provider->displayedStockList(), m_provider->stockList());
        checkBill(one, two, three);
        QCOMPARE(one->qty_on_hand.value_or(QString()), QStringLiteral("7"));
        QCOMPARE(billLines(m_provider->stockList()), 3);
        // Row 4 had a quantity in the bill, so it is not dropped silently: the provider hands over
        // the same row as gone. takeCartRowsGone() returns it once and empties the list.
        QCOMPARE(m_provider->cartRowsGone(), QList<StockRow>({four}));
        QCOMPARE(m_provider->takeCartRowsGone().size(), 1);
        QVERIFY(m_provider->cartRowsGone().isEmpty());
    }

    void aBillLineOnALaterPageWaitsForIt() {
        QVERIFY(scriptPage(stockRows(1, 1000)));
        QVERIFY(loadStock(false));
        // Picks row 500, which is on the first page now and will be on the second after the
        // reload.
        const StockRow line = rowWithId(m_provider->stockList(), 1500 - 1000);
        line->qtyController = QStringLiteral("4");

        // Reloaded, the item has moved to the second page.
        QVERIFY(scriptPage(stockRows(1, 1001, {500})));
        ordered_json second = stockRows(1002, 9);
        second.push_back(stockRow(500, QStringLiteral("3")));
        QVERIFY(scriptPage(second));
        QVERIFY(loadStock(false));
        QCOMPARE(m_provider->stockList().size(), 1001);
        QCOMPARE(m_provider->stockList().last(), line);
        QVERIFY(loadStock(true));
        // The second page brings ids 1002 to 1010 and row 500, ten rows on top of 1000. A result
        // of 1011 would mean the waiting line was listed twice.
        QCOMPARE(m_provider->stockList().size(), 1010);
        QCOMPARE(rowWithId(m_provider->stockList(), 500), line);
        QCOMPARE(m_provider->stockList().last(), line);
        QCOMPARE(line->qtyController, QStringLiteral("4"));
        // Stock falls to 3 while the bill asks for 4; the reload updates the stock and leaves the
        // typed quantity alone.
        QCOMPARE(line->qty_on_hand.value_or(QString()), QStringLiteral("3"));
        QVERIFY(m_provider->cartRowsGone().isEmpty());
    }

    void aBillOfThreeLinesSurvivesABusinessRefresh() {
        Outcome<bool> businesses;
        // Loading the businesses has to leave one selected, because the refresh below takes its
        // shop id from that selection.
        m_provider->MyBusineesList(&m_screen, false, {}, businesses.completion());
        QVERIFY(businesses.wait());
        QVERIFY(!m_provider->selectedBusinessId().isEmpty());
        ordered_json rows = stockRows(1, 3);
        rows[1] = stockRow(2, QStringLiteral("10"), true);
        QVERIFY(scriptPage(rows));
        QVERIFY(loadStock(false));
        makeBill();
        const StockRow one = rowWithId(m_provider->stockList(), 1);
        const StockRow two = rowWithId(m_provider->stockList(), 2);
        const StockRow three = rowWithId(m_provider->stockList(), 3);

        QVERIFY(scriptPage(rows));
        Done refreshed;
        m_provider->refreshCurrentBusinessData(&m_screen, refreshed.completion());
        QVERIFY(refreshed.wait());
        const ordered_json sent = seen(kToken, kStock);
        QCOMPARE(sent.size(), 2u);
        // The trailing ampersand closes the value, so a longer id that starts with the same
        // digits, such as 421 for 42, does not match.
        QVERIFY(queryOf(sent[1]).contains(QLatin1String("shop_id=") +
                                          m_provider->selectedBusinessId() + u'&'));
        checkBill(one, two, three);
    }

    void serialsComeFromTheRowWhenItHasThem() {
        QVERIFY(loadStock(false));  // the fixture: 415 carries two serials, 520 none
        ordered_json serial{{"id", 9}, {"imei_number", "3566"}};
        // Queued before the first call although that one must not use it: row 415 answers from its
        // own serials, so the reply is still there for row 520.
        QVERIFY(
            scriptBody(kToken, QStringLiteral("imei_list"),
                       {{"status", true}, {"data", {{"data", ordered_json::array({serial})}}}}));
        Done fromRow;
        m_provider->Getstock_imei_list(QStringLiteral("415"), nullptr, fromRow.completion());
        QVERIFY(fromRow.wait());
        QCOMPARE(m_provider->serialList().size(), 2);
        QVERIFY(seen(kToken, QStringLiteral("imei_list")).empty());

        Done asked;
        m_provider->Getstock_imei_list(QStringLiteral("520"), nullptr, asked.completion());
        QVERIFY(asked.wait());
        const ordered_json sent = seen(kToken, QStringLiteral("imei_list"));
        QCOMPARE(sent.size(), 1u);
        QCOMPARE(queryOf(sent[0]), QStringLiteral("stock_id=520"));
        QCOMPARE(m_provider->serialList().size(), 1);
        // The fetched serial is also stored on the row, not just in the provider's serial list.
        QCOMPARE(rowWithId(m_provider->stockList(), 520)->imei.size(), 1);
        QVERIFY(!m_provider->serialListLoading());
    }

    // Length is judged without surrounding blanks: "ab " has three characters but counts as two
    // and sends nothing. " tea" passes with three letters, and the keyword is sent with its
    // leading blank.
    void suggestionsNeedThreeCharacters() {
        Outcome<bool> tooShort;
        m_provider->Product_autocomplete(QStringLiteral("ab "), nullptr, tooShort.completion());
        QVERIFY(tooShort.wait());
        QCOMPARE(tooShort.value, false);
        QVERIFY(seen(kToken, QStringLiteral("autocomplete")).empty());

        Outcome<bool> asked;
        m_provider->Product_autocomplete(QStringLiteral(" tea"), nullptr, asked.completion());
        QVERIFY(asked.wait());
        QCOMPARE(asked.value, true);
        QVERIFY(!m_provider->productSuggestions().isEmpty());
        const ordered_json sent = seen(kToken, QStringLiteral("autocomplete"));
        QCOMPARE(sent.size(), 1u);
        QCOMPARE(sent[0]["query"].value("keyword", std::string()), std::string(" tea"));
    }

    void businessUnitsAreTheMappedOnes() {
        Outcome<bool> loaded;
        m_provider->getunit_list(nullptr, loaded.completion());
        QVERIFY(loaded.wait());
        QCOMPARE(loaded.value, true);
        QCOMPARE(m_provider->allUnits().size(), 4);
        // Of the four units, two have a mapping, 311 and 312, and these alone form the business
        // units, in that order.
        QCOMPARE(m_provider->businessUnits().size(), 2);
        QCOMPARE(m_provider->businessUnits()[0].mapping_id.value_or(-1), 311);
        QCOMPARE(m_provider->businessUnits()[1].mapping_id.value_or(-1), 312);
        QVERIFY(!m_provider->unitListLoading());
    }

    void aRefusedDeleteShowsMsgAndKeepsTheProducts() {
        Outcome<bool> products;
        m_provider->getproduct_list(QStringLiteral("42"), nullptr, products.completion());
        QVERIFY(products.wait());
        const qsizetype held = m_provider->productList().size();
        QVERIFY(held > 0);
        // The reason arrives under "msg" here, where the stock refusals above use "message"; the
        // notice must still show its text.
        QVERIFY(scriptBody(kToken, QStringLiteral("product_delete"),
                           {{"status", false}, {"msg", "Product is used in bills"}}));
        Outcome<bool> deleted;
        m_provider->Product_Delete(QStringLiteral("42"), &m_screen, QStringLiteral("2201"), {},
                                   deleted.completion());
        QVERIFY(deleted.wait());
        QCOMPARE(deleted.value, false);
        QCOMPARE(m_notices->log().last(), QStringLiteral("notice:Product is used in bills"));
        // One opened and one closed: the indicator must also be taken down when the server
        // refuses, or the screen would stay blocked.
        QCOMPARE(m_loading.opened, 1);
        QCOMPARE(m_loading.closed, 1);
        QCOMPARE(m_provider->productList().size(), held);
        // The one request is the load at the start of the test, so a refused delete does not
        // reload the products.
        QCOMPARE(seen(kToken, QStringLiteral("product_list")).size(), 1u);
        const ordered_json sent = seen(kToken, QStringLiteral("product_delete"));
        // The variant part is sent even when no variant is given, with an empty value.
        QCOMPARE(businesstest::partsOf(sent[0]), QStringList({"product_id=2201", "variant_id="}));
    }
};

QTEST_GUILESS_MAIN(CatalogueReadsTest)
#include "test_catalogue_reads.moc"
