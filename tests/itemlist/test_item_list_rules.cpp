/*
 * Checks the list's search, filter, layout and stock rules on rows built from JSON, and the batch,
 * serial and quantity rules on the cart of a business state. The picker tests take a row from the
 * state, step it through the state or a picker and read the result from that same shared row. A
 * new state is built and its cart loaded again before each test and each data row, so no quantity
 * carries over. Many checks go by position in a row's units, batches or serials, so the order in
 * the test data matters.
 */
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

#include "catalogue/itemlist/rules/BatchPickerRules.h"
#include "catalogue/itemlist/rules/ItemListRules.h"
#include "catalogue/itemlist/rules/QuantityRules.h"
#include "catalogue/itemlist/rules/SerialPickerRules.h"
#include "core/container/ProviderContainer.h"
#include "core/preferences/PrefStore.h"
#include "core/preferences/PrefUtils.h"
#include "shared/BillCartTestSupport.h"

using namespace itemlist;
using business::BillCartGroup;
using nlohmann::ordered_json;

namespace {

// The server keeps scripts and seen requests by token, so this program needs one that the widget
// tests do not use.
const QString kToken = QStringLiteral("item-list-rules-test");

// JSON that cannot be read gives an empty item and a warning, not a failure. A test that fails on
// blank fields may therefore have its cause in this warning.
StockListDatum itemFrom(const ordered_json &json) {
    auto read = StockListDatum::fromJson(json);
    if (!read) {
        qWarning() << "row not read:" << read.error().text();
        return {};
    }
    return std::move(read).value();
}

// Each call makes a row of its own behind a shared pointer, so a change made through one list is
// seen in each list that holds the pointer.
StockRow rowFrom(const ordered_json &json) {
    return std::make_shared<StockListDatum>(itemFrom(json));
}

// A null expiry leaves the key out of the JSON altogether, which is how these tests make an
// undated batch.
ordered_json datedBatch(qint64 id, const char *expiry) {
    ordered_json batch{
        {"batch_id", id}, {"batch_number", "B" + std::to_string(id)}, {"qty_remaining", 30}};
    if (expiry != nullptr) {
        batch["expiry_date"] = expiry;
    }
    return batch;
}

}  // namespace

// The item list's rules, and the pickers' rules on the cart of the business state (rows
// loaded from the test server's catalogue route).
class ItemListRulesTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // A state of its own, not the one in the app container, so a cart filled here is gone after
    // the test.
    std::unique_ptr<AddBusinesProvider> m_state;

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        // Before setToken, so that the token is written to the temporary file.
        PrefStore::init(m_dir.filePath("preferences.json"));
        PrefUtils::setToken(kToken);
    }

    // Qt Test runs this before each data row too. The server is reset first because loadCart reads
    // the cart from it, and the bill mode is set on the state once the cart is there.
    void init() {
        cataloguetest::reset(kToken);
        m_state = std::make_unique<AddBusinesProvider>();
        QVERIFY(carttest::loadCart(*m_state, kToken));
        m_state->setBillMode(1);
    }

    void cleanup() { m_state.reset(); }

    // Each line aims at one field of the item in the test below. Case is ignored both ways:
    // "basMATI" finds "Basmati Rice" and "br-5" finds "BR-5". The barcode is a JSON number and is
    // matched by its digits, 89012345 being the start of 8901234567890. Outer spaces are cut
    // first, so three spaces become an empty search, which lists everything.
    void searchLooksAtNameVariantBarcodeHsnAndSku_data() {
        QTest::addColumn<QString>("search");
        QTest::addColumn<bool>("listed");
        QTest::newRow("name, any case") << "basMATI" << true;
        QTest::newRow("variant") << "5 kg" << true;
        QTest::newRow("barcode sent as a number") << "89012345" << true;
        QTest::newRow("hsn") << "1006" << true;
        QTest::newRow("sku") << "br-5" << true;
        QTest::newRow("trimmed") << "  rice  " << true;
        QTest::newRow("blank lists all") << "   " << true;
        // The description is "Aromatic", so this search would list the item if that field were
        // looked at.
        QTest::newRow("description is not searched") << "aromatic" << false;
        QTest::newRow("no field has it") << "soap" << false;
    }
    void searchLooksAtNameVariantBarcodeHsnAndSku() {
        QFETCH(QString, search);
        QFETCH(bool, listed);
        const StockListDatum rice = itemFrom({{"stock_id", 1},
                                              {"product_name", "Basmati Rice"},
                                              {"variant_name", "5 kg"},
                                              {"barcode", 8901234567890LL},
                                              {"hsn", "1006"},
                                              {"sku", "BR-5"},
                                              {"description", "Aromatic"}});
        // The rule for one item and the index over a list get the same query and must agree, so a
        // field added to one has to be added to the other.
        QCOMPARE(itemMatches(rice, {StockType::StockAdd, kAllMenuLabels, search}), listed);
        ItemSearchIndex index;
        const QList<StockRow> rows{std::make_shared<StockListDatum>(rice)};
        QCOMPARE(index.filter(rows, {StockType::StockAdd, kAllMenuLabels, search}).size(),
                 listed ? 1 : 0);
    }

    // The index sees a row renamed in place once the change is reported (a product save
    // folds into the same row, and the state tells its screens).
    void theSearchIndexFollowsRowsChangedInPlace() {
        ItemSearchIndex index;
        const QList<StockRow> rows{rowFrom({{"stock_id", 1}, {"product_name", "Tea"}}),
                                   rowFrom({{"stock_id", 2}, {"product_name", "Coffee"}})};
        const ItemQuery green{StockType::StockAdd, kAllMenuLabels, QStringLiteral("green")};
        // This first search makes the index read "Tea" and "Coffee". Without it the rename below
        // would be read fresh and prove nothing.
        QCOMPARE(index.filter(rows, green).size(), 0);
        rows.at(0)->product_name = QStringLiteral("Green Tea");
        // The list holds the same pointers as before the rename, so the change cannot be seen from
        // them; this call is what reports it.
        index.rowsChanged();
        QCOMPARE(index.filter(rows, green).size(), 1);
        // The second row now matches by its barcode while its name is still "Coffee", so the index
        // has to follow more than the name.
        rows.at(1)->barcode = rules::Json("GREEN-1");
        index.rowsChanged();
        QCOMPARE(index.filter(rows, green).size(), 2);
        // Another list at the same places.
        const QList<StockRow> other{rowFrom({{"stock_id", 3}, {"product_name", "Greens"}})};
        // No rowsChanged comes before this one: a different row at place 0 has to be noticed by
        // the index itself.
        QCOMPARE(index.filter(other, green).size(), 1);
    }

    // The index lists what the rule lists, in order, whatever the texts hold (other scripts,
    // long or non-text barcodes, missing rows) and however the list changes between keys.
    void theSearchIndexListsWhatTheRuleLists() {
        // Each row brings one difficulty: letters outside ASCII that need case folding, a null
        // pointer in the middle, a barcode of 23 characters, a barcode that is a fraction and one
        // that is a boolean. The null also moves later rows, so a place in the list and a stock_id
        // are not the same thing.
        QList<StockRow> rows{
            rowFrom({{"stock_id", 1}, {"product_name", "Chai Masala"}, {"barcode", "8901"}}),
            rowFrom({{"stock_id", 2}, {"product_name", "ÇAY Bardağı"}, {"sku", "çay-2"}}),
            rowFrom({{"stock_id", 3}, {"product_name", "ΣΟΦΙΑ"}, {"hsn", "0902"}}),
            nullptr,
            rowFrom({{"stock_id", 5}, {"product_name", "दाल मखनी"}, {"variant_name", "1 kg"}}),
            rowFrom({{"stock_id", 6},
                     {"product_name", "Long code"},
                     {"barcode", "ABCDEFGHIJKLMNOPQRSTU-1"}}),
            rowFrom({{"stock_id", 7}, {"product_name", "Weighed"}, {"barcode", 12.5}}),
            rowFrom({{"stock_id", 8}, {"product_name", "Odd?Name"}, {"barcode", true}}),
        };
        // The line break and the question mark are characters an index might use as marks of its
        // own. They must match only what the rule matches: "?" is found in "Odd?Name".
        const QStringList searches = {"a",    "ç", "çay",  "σοφ",  "दाल",  "1 kg", "ghijklmnop",
                                      "12.5", "?", "true", "e\nw", "8901", "zz",   " ma "};
        // Reads through each pointer, so the null row must be left out of the result by both the
        // index and the rule.
        const auto ids = [](const QList<StockRow> &shown) {
            QList<qint64> out;
            for (const StockRow &row : shown) {
                out << row->stock_id.value_or(0);
            }
            return out;
        };
        // One index serves all the steps below, so each step also tests what it kept from the list
        // before.
        ItemSearchIndex index;
        // filteredList is the measure here, and the ids are compared in order, not just counted. A
        // failed check ends only this lambda, so the later steps still run; the message names the
        // step and the search.
        const auto agree = [&](const char *step) {
            for (const QString &search : searches) {
                const ItemQuery query{StockType::StockAdd, kAllMenuLabels, search};
                QVERIFY2(ids(index.filter(rows, query)) == ids(filteredList(rows, query)),
                         qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(step), search)));
            }
        };
        agree("first keys");
        rows.at(0)->barcode = rules::Json("8902");  // the same short string's place
        // The length stays the same and only the first letter changes, so a comparison of lengths
        // would not show the change.
        rows.at(5)->barcode = rules::Json("ZBCDEFGHIJKLMNOPQRSTU-1");
        rows.at(2)->product_name = QStringLiteral("Masala Dosa");
        // One report covers all three edits above.
        index.rowsChanged();
        agree("rows changed in place");
        // "8902" is not among the searches of agree, so the new barcode is checked by itself. Row
        // 3 has the HSN 0902, which does not contain 8902, so only row 1 is left.
        QCOMPARE(ids(index.filter(rows, {StockType::StockAdd, kAllMenuLabels, "8902"})),
                 (QList<qint64>{1}));
        // Dropping place 1 moves each later row up by one, and nothing is reported: the index has
        // to see from the list itself that its places have shifted. The rows left are 1, 3, the
        // null, 5, 6 and 7.
        rows.removeLast();
        rows.removeAt(1);
        agree("rows dropped");
        // Again without a report: a list that grew must show its new row at the next key.
        rows.append(rowFrom({{"stock_id", 9}, {"product_name", "Masala Chai"}}));
        agree("a row added");
    }

    // The sticker choice lists stocked products by batch or none, no kitchen items; the
    // menu filter holds while the search changes.
    void modeAndMenuFilterNarrowTheList() {
        // Rows 1 and 2 are the ones the sticker choice keeps; each of the others breaks one
        // condition. Row 1 also has its tracking type with spaces and a capital, which still
        // counts as none.
        const QList<StockRow> rows = {
            rowFrom({{"stock_id", 1},
                     {"product_name", "Tea"},
                     {"product_type", 1},
                     {"tracking_type", " None "},
                     {"label", {{{"id", 7}}}}}),
            rowFrom({{"stock_id", 2},
                     {"product_name", "Tea bag"},
                     {"product_type", 1},
                     {"tracking_type", "batch"}}),
            rowFrom({{"stock_id", 3},
                     {"product_name", "Tea set"},
                     {"product_type", 1},
                     {"tracking_type", "imei_serial"}}),
            rowFrom({{"stock_id", 4},
                     {"product_name", "Tea service"},
                     {"product_type", 2},
                     {"tracking_type", "none"}}),
            rowFrom({{"stock_id", 5},
                     {"product_name", "Tea cup"},
                     {"product_type", 1},
                     {"tracking_type", "none"},
                     {"iskot_allow", 1},
                     {"label", {{{"id", 7}}, {{"id", 8}}}}}),
        };
        const auto ids = [](const QList<StockRow> &shown) {
            QList<qint64> out;
            for (const StockRow &row : shown) {
                out << row->stock_id.value_or(0);
            }
            return out;
        };
        // Row 3 goes for its serials, row 4 for product type 2 and row 5 for iskot_allow, although
        // its tracking is none.
        QCOMPARE(ids(filteredList(rows, {StockType::GenerateBarcode, kAllMenuLabels, QString()})),
                 (QList<qint64>{1, 2}));
        // Label 7 is on rows 1 and 5. Row 5 also has label 8, so one matching label among several
        // is enough.
        QCOMPARE(ids(filteredList(
                     rows, {StockType::StockAdd, QStringLiteral("7"), QStringLiteral("tea")})),
                 (QList<qint64>{1, 5}));
        // The search narrows within the menu: "cup" leaves only row 5 of the two.
        QCOMPARE(ids(filteredList(
                     rows, {StockType::StockAdd, QStringLiteral("7"), QStringLiteral("cup")})),
                 (QList<qint64>{5}));
        // In the edit mode with all menus nothing but the search applies, so all five rows stay,
        // the service and the serial item too.
        QCOMPARE(
            ids(filteredList(rows, {StockType::StockEdit, kAllMenuLabels, QStringLiteral("tea")}))
                .size(),
            5);
    }

    // The numbers fit one column for each full 130 of width, held between 3 and 8. 519 holds 3
    // full ones and 520 holds 4; 300 would give 2 and is raised to 3, and 1600 would give 12 and
    // is cut to 8.
    void gridColumnsFollowTheWidth_data() {
        QTest::addColumn<qreal>("width");
        QTest::addColumn<int>("columns");
        QTest::newRow("narrow holds 3") << 300.0 << 3;
        QTest::newRow("519") << 519.0 << 3;
        QTest::newRow("520") << 520.0 << 4;
        QTest::newRow("780") << 780.0 << 6;
        QTest::newRow("wide holds 8") << 1600.0 << 8;
    }
    void gridColumnsFollowTheWidth() {
        QFETCH(qreal, width);
        QFETCH(int, columns);
        QCOMPARE(gridColumns(width), columns);
        // The tiles share what is left after gaps of 4 between them, with no gap at the outer
        // edges. At 520 that is (520 - 3 * 4) / 4 = 127.
        QCOMPARE(gridTileWidth(width), (width - (columns - 1) * 4) / columns);
    }

    // An item is low only when what is on hand is below is_low_stock: 4.5 is below 5, but 5 is
    // not.
    void lowStockComparesIsLowStockWithOnHand_data() {
        QTest::addColumn<QString>("patch");
        QTest::addColumn<bool>("low");
        QTest::newRow("below the mark") << R"({"is_low_stock": 5, "qty_on_hand": "4.5"})" << true;
        QTest::newRow("at the mark") << R"({"is_low_stock": 5, "qty_on_hand": "5"})" << false;
        // Text that is no number makes the item low at a mark of 1, as if nothing were on hand.
        QTest::newRow("on hand not a number")
            << R"({"is_low_stock": 1, "qty_on_hand": "n/a"})" << true;
        QTest::newRow("low_stock_alert is not the rule")
            << R"({"low_stock_alert": 9, "qty_on_hand": "2"})" << false;
        QTest::newRow("service") << R"({"is_low_stock": 5, "qty_on_hand": "0", "product_type": 2})"
                                 << false;
        QTest::newRow("not managed")
            << R"({"is_low_stock": 5, "qty_on_hand": "0", "is_inventory_manage": 2})" << false;
    }
    void lowStockComparesIsLowStockWithOnHand() {
        QFETCH(QString, patch);
        QFETCH(bool, low);
        ordered_json row{{"stock_id", 1}, {"product_type", 1}};
        // The patch adds its keys to the base row and overwrites those already there, which is how
        // the service case turns product_type 1 into 2.
        row.merge_patch(ordered_json::parse(patch.toStdString()));
        QCOMPARE(showLowStock(itemFrom(row)), low);
    }

    void stockFigureAndUnitSuffix() {
        const StockListDatum plain = itemFrom({{"product_type", 1},
                                               {"tracking_type", "none"},
                                               {"qty_on_hand", "7.6"},
                                               {"unit_type", "kg"}});
        // The figure is rounded to a whole number, so 7.6 reads 8.
        QCOMPARE(stockFigure(plain), std::optional<QString>(QStringLiteral("8")));
        QCOMPARE(unitSuffix(plain), QStringLiteral("/kg"));
        const StockListDatum unmanaged = itemFrom({{"product_type", 1},
                                                   {"tracking_type", "none"},
                                                   {"qty_on_hand", "7"},
                                                   {"is_inventory_manage", 2}});
        // An item without managed inventory gives no figure at all, not 0. The unit suffix is
        // empty for another reason: this item has no unit_type.
        QVERIFY(!stockFigure(unmanaged));
        QCOMPARE(unitSuffix(unmanaged), QString());
        const StockListDatum serials = itemFrom({{"product_type", 1},
                                                 {"tracking_type", "imei_serial"},
                                                 {"imei", {{{"id", 1}}, {{"id", 2}}}}});
        // A serial item is counted by its serials, and an entry without a status counts as in
        // stock. In the next item that leaves ids 1 and 3, as id 2 is sold.
        QCOMPARE(stockFigure(serials), std::optional<QString>(QStringLiteral("2")));
        // Units sold are no stock.
        const StockListDatum someSold = itemFrom({{"product_type", 1},
                                                  {"tracking_type", "imei_serial"},
                                                  {"imei",
                                                   {{{"id", 1}, {"status", "available"}},
                                                    {{"id", 2}, {"status", "sold"}},
                                                    {{"id", 3}}}}});
        QCOMPARE(stockFigure(someSold), std::optional<QString>(QStringLiteral("2")));
        // A batch item gives no figure from qty_on_hand alone, here 9 with no batches listed.
        QVERIFY(!stockFigure(
            itemFrom({{"product_type", 1}, {"tracking_type", "batch"}, {"qty_on_hand", "9"}})));
    }

    void batchesAreOrderedByExpiryUndatedLast() {
        const StockListDatum row = itemFrom(
            {{"batches",
              {datedBatch(1, "2025-03-01"), datedBatch(2, nullptr), datedBatch(3, "2024-12-31")}}});
        // sortedBatches gives pointers to the row's own batches, so the row has to live, and its
        // batches stay unchanged, for as long as they are used.
        QList<qint64> order;
        for (const Batch *batch : sortedBatches(row)) {
            order << batch->batch_id.value_or(0);
        }
        QCOMPARE(order, (QList<qint64>{3, 1, 2}));
        QCOMPARE(row.batches.first().batch_id, 1);  // the row keeps its order
        QCOMPARE(expiryLabel(row.batches.first()), QStringLiteral("01 Mar 2025"));
        // Without a date the label is empty text.
        QCOMPARE(expiryLabel(row.batches.at(1)), QString());
    }

    // The first state that applies wins: a batch flagged both expired and expiring soon reads as
    // expired. The number of days is shown only when it is known.
    void batchStatusChips_data() {
        QTest::addColumn<QString>("batch");
        QTest::addColumn<QString>("chip");
        QTest::newRow("expired") << R"({"is_expired": 1, "is_expiring_soon": 1})"
                                 << "✕ Expired";
        QTest::newRow("expiring with days") << R"({"is_expiring_soon": 1, "days_to_expiry": 5})"
                                            << "⚠ 5d left";
        QTest::newRow("expiring without days") << R"({"is_expiring_soon": 1})"
                                               << "⚠ Expiring soon";
        // Without either flag the batch is good; the days to expiry are not shown then.
        QTest::newRow("good") << R"({"days_to_expiry": 90})"
                              << "✓ Good";
    }
    void batchStatusChips() {
        QFETCH(QString, batch);
        QFETCH(QString, chip);
        // The batch is read as part of an item, so its flags go through the same parsing as those
        // of any other row here.
        const StockListDatum row =
            itemFrom({{"batches", {ordered_json::parse(batch.toStdString())}}});
        QCOMPARE(statusChipText(row.batches.first()), chip);
    }

    void sellingUnitAndChips() {
        const StockListDatum row = itemFrom({{"unit_type", "pcs"},
                                             {"units",
                                              {carttest::cartUnit(1, "Pcs", 1, 10, 8, false),
                                               carttest::cartUnit(2, "Box", 12, 110, 90, true)}}});
        QCOMPARE(initialSellingUnit(row), &row.units.at(1));  // the base unit without a selection
        // A copy, so that row stays without a selection. The result points into the item that was
        // asked, so it is compared with the address of that item's own unit, not with one of row.
        StockListDatum chosen = row;
        chosen.units[0].selected = true;
        QCOMPARE(initialSellingUnit(chosen), &chosen.units.at(0));
        StockListDatum noBase =
            itemFrom({{"units", {carttest::cartUnit(3, "Kg", 1, 1, 1, false)}}});
        // With neither a selected nor a base unit the first one is taken, and with no units the
        // result is null, so callers have to check it.
        QCOMPARE(initialSellingUnit(noBase), &noBase.units.at(0));
        QVERIFY(initialSellingUnit(itemFrom({{"unit_type", "pcs"}})) == nullptr);
        // With no unit to name, the text falls back to the item's unit_type.
        QCOMPARE(sellingUnitText(row, nullptr), QStringLiteral("pcs"));
        // A conversion of 1 shows the name alone; from 12 on the label adds what the unit holds,
        // counted in the unit text passed in.
        QCOMPARE(unitChipLabel(row.units.at(0), QStringLiteral("Pcs")), QStringLiteral("Pcs"));
        QCOMPARE(unitChipLabel(row.units.at(1), QStringLiteral("Pcs")),
                 QStringLiteral("Box =12Pcs"));
        // A carton of twelve reads in the pieces it holds, not in itself.
        const StockListDatum carton =
            itemFrom({{"unit_type", "pcs"},
                      {"units",
                       {carttest::cartUnit(1, "pcs", 1, 10, 8, true),
                        carttest::cartUnit(2, "ctn", 12, 110, 90, false)}}});
        QCOMPARE(baseUnitText(carton), QStringLiteral("pcs"));
        QCOMPARE(unitChipLabel(carton.units.at(1), baseUnitText(carton)),
                 QStringLiteral("ctn =12pcs"));
        // Without units the base text is the item's unit_type.
        QCOMPARE(baseUnitText(itemFrom({{"unit_type", "kg"}})), QStringLiteral("kg"));
        // The conversion is left unset here, and the label then shows the name alone as well.
        Unit missing;
        missing.unitShortName = QStringLiteral("Pk");
        QCOMPARE(unitChipLabel(missing, QStringLiteral("Pcs")), QStringLiteral("Pk"));
    }

    // A conversion of 12 with 30 left offers 2; plus stops there and the amount follows.
    void aPackOfTwelveCapsAtWhatTheBatchCanGive() {
        const StockRow rice = carttest::cartRow(*m_state, 103);
        QVERIFY(rice);
        // The row is changed before pack is taken, because pack points into the units list and
        // would dangle if the list were copied or grew.
        rice->units[1].conversionQty = 12;
        rice->batches[0].qty_remaining = 30;
        const Unit *pack = &rice->units.at(1);
        QCOMPARE(totalAmount(*rice), Decimal());
        // Four steps are tried and two count: 30 / 12 allows 2 whole packs, and the 6 pieces left
        // over make none.
        for (int i = 0; i < 4; ++i) {
            m_state->changeBatchQty(rice->batches[0], 1, pack, *rice);
        }
        QCOMPARE(rice->batches[0].selectedQty, 2);
        QCOMPARE(totalQty(*rice), 2);
        QCOMPARE(rice->qtyController, QStringLiteral("2"));
        // The pack carries its own price in the row's units, none in the batch: 110 x 12.
        QCOMPARE(totalAmount(*rice), Decimal::fromWhole(2 * 110 * 12));
        // An expired batch takes no step.
        m_state->changeBatchQty(rice->batches[2], 1, nullptr, *rice);
        QVERIFY(!rice->batches[2].selectedQty);
    }

    // A unit change converts what was stepped, or clears what does not make a whole
    // unit, so one line never mixes units.
    void changingTheUnitKeepsOneUnitOnTheLine() {
        // piece and pack point into the row's units, so that list must not be changed while they
        // are in use.
        const StockRow rice = carttest::cartRow(*m_state, 103);
        const Unit *piece = &rice->units.at(0);
        const Unit *pack = &rice->units.at(1);  // 3 pieces
        for (int i = 0; i < 6; ++i) {
            m_state->changeBatchQty(rice->batches[0], 1, piece, *rice);  // 6 of 7
        }
        for (int i = 0; i < 2; ++i) {
            m_state->changeBatchQty(rice->batches[1], 1, piece, *rice);  // 2 of 5
        }
        // Notes for each batch the index of the unit it was stepped in. The same list goes into
        // both conversions below, so it has to be kept with the row from one unit change to the
        // next.
        QList<qsizetype> stepped = steppedUnitIndices(*rice, 0);
        QCOMPARE(convertSteppedBatches(*m_state, *rice, 1, stepped), 1);
        // Six pieces make 2 packs of 3. The 2 pieces of the other batch make no whole pack, so
        // that batch is cleared, not rounded.
        QCOMPARE(rice->batches[0].selectedQty, 2);
        QCOMPARE(rice->batches[0].selectedUnitName, QStringLiteral("pack"));
        QCOMPARE(rice->batches[0].selectedPrice,
                 BillCartGroup::priceForBatch(rice->batches[0], pack));
        // The row's quantity is the sum of its batches, here 2 and nothing.
        QVERIFY(!rice->batches[1].selectedQty);
        QCOMPARE(rice->qtyController, QStringLiteral("2"));
        // And back: 2 packs are 6 pieces again.
        QCOMPARE(convertSteppedBatches(*m_state, *rice, 0, stepped), 0);
        QCOMPARE(rice->batches[0].selectedQty, 6);
        QCOMPARE(rice->batches[0].selectedUnitName, QStringLiteral("pc"));
        // The cleared batch does not come back with the pieces: the bill holds 6 at 110, which is
        // 660, and not 8.
        QCOMPARE(m_state->subtotal(), Decimal::fromWhole(6 * 110));

        // The unit passed in becomes the selected one of the row, and the mark of the other is
        // off, so one unit at most is marked here.
        addBatchesToBill(*m_state, *rice, pack);
        QVERIFY(rice->units[1].selected && !rice->units[0].selected);
    }

    // A sold unit is not offered again, unless it is ticked or the bill being edited was
    // sold with it; a custom entry always is.
    void onlySerialsInStockAreOffered_data() {
        // The expected values are places in the serial list, not ids. Place 1 is sold and never
        // offered. Place 2 is sold but ticked. Place 3 was sold on bill 77, so it is offered only
        // while that bill is edited. Place 4 has id 0, a custom entry.
        QTest::addColumn<QString>("editedBill");
        QTest::addColumn<QList<qsizetype>>("listed");
        QTest::newRow("a new bill") << QString() << QList<qsizetype>{0, 2, 4};
        QTest::newRow("bill 77 edited") << QStringLiteral("77") << QList<qsizetype>{0, 2, 3, 4};
        QTest::newRow("another bill edited") << QStringLiteral("78") << QList<qsizetype>{0, 2, 4};
    }
    void onlySerialsInStockAreOffered() {
        QFETCH(QString, editedBill);
        QFETCH(QList<qsizetype>, listed);
        StockListDatum row = itemFrom(
            {{"imei",
              {{{"id", 1}, {"imei_number", "S1"}, {"status", "available"}},
               {{"id", 2}, {"imei_number", "S2"}, {"status", "sold"}, {"sold_in_bill_id", 76}},
               {{"id", 3}, {"imei_number", "S3"}, {"status", "sold"}},
               {{"id", 4}, {"imei_number", "S4"}, {"status", "Sold"}, {"sold_in_bill_id", 77}},
               {{"id", 0}}}}});
        // Ticked after parsing, so that this sold serial is kept for its tick alone; it names no
        // bill.
        row.imei[2].isSelected = true;
        QCOMPARE(listedSerials(row, QString(), editedBill), listed);
    }

    void serialSearchIgnoresCaseAndKeepsBlanks() {
        const StockListDatum row = itemFrom({{"imei",
                                              {{{"id", 1}, {"imei_number", "ABC123"}},
                                               {{"id", 2}, {"imei_number", "xabc"}},
                                               {{"id", 3}, {"imei_number", "A-B-C"}},
                                               {{"id", 0}}}}});
        // The text has to stand in one piece: "A-B-C" is not found, as its hyphens are not
        // skipped. The blank entry is listed only when the search is empty.
        QCOMPARE(listedSerials(row, QStringLiteral("abc")), (QList<qsizetype>{0, 1}));
        QCOMPARE(listedSerials(row, QString()).size(), 4);
        QCOMPARE(listedSerials(row, QStringLiteral(" abc")), QList<qsizetype>{});  // not trimmed
    }

    // Three stock serials and a custom X1: quantity 4, X1 first; a blank ticked custom
    // entry is refused; deleting an unticked custom entry leaves the quantity alone.
    void serialPickerTicksCustomEntriesAndApplies() {
        const StockRow phone = carttest::cartRow(*m_state, 106);
        // The cart's phone starts with two serials; this makes a third stock one. Its id is not 0,
        // which is what tells it from a custom entry.
        ImeiDatum third;
        third.id = 63;
        third.imei_number = QStringLiteral("3566-3");
        third.cutomimeino = *third.imei_number;
        phone->imei.append(third);
        SerialPicker picker(*m_state, phone);
        // Each toggle goes through the picker, so the quantity on the row follows the ticks.
        // Setting isSelected directly would not do that.
        for (qsizetype i = 0; i < phone->imei.size(); ++i) {
            picker.toggleSelection(i);
        }
        QCOMPARE(phone->qtyController, QStringLiteral("3"));

        // A custom entry goes in at place 0, already ticked, and moves the stock serials down by
        // one. Places used further down have to be read with that shift.
        picker.addCustomEntry();
        QCOMPARE(phone->qtyController, QStringLiteral("4"));
        QCOMPARE(m_state->serialList().size(), 4);
        SerialPicker::Applied refused = picker.apply();
        QVERIFY(!refused.ok);
        QCOMPARE(refused.message,
                 QStringLiteral("Please enter IMEI/Serial No for all custom entries"));
        // A refused apply leaves the quantity as it was, so the user can fill in the number and
        // apply again.
        QCOMPARE(phone->qtyController, QStringLiteral("4"));

        // The spaces around the number are cut when it is applied. The numbers come in list order,
        // which puts the custom one first.
        picker.setShownText(0, QStringLiteral(" X1 "));
        const SerialPicker::Applied applied = picker.apply();
        QVERIFY(applied.ok);
        QCOMPARE(applied.numbers, (QStringList{"X1", "3566-1", "3566-2", "3566-3"}));
        QCOMPARE(phone->qtyController, QStringLiteral("4"));
        QCOMPARE(phone->imei.first().imei_number, QStringLiteral("X1"));

        // Untick a stock serial, then add a custom entry, untick and delete it.
        QCOMPARE(phone->imei.at(1).imei_number, QStringLiteral("3566-1"));
        // After the custom entry, place 1 is the first stock serial, as the check above makes
        // sure.
        picker.toggleSelection(1);
        QCOMPARE(phone->qtyController, QStringLiteral("3"));
        picker.addCustomEntry();
        QCOMPARE(phone->qtyController, QStringLiteral("4"));
        // The new blank is unticked first, which already takes the quantity from 4 to 3. Deleting
        // it then must not lower the quantity a second time.
        picker.toggleSelection(0);
        QCOMPARE(phone->qtyController, QStringLiteral("3"));
        picker.deleteCustomEntry(0);
        QCOMPARE(phone->qtyController, QStringLiteral("3"));
        QCOMPARE(phone->imei.size(), 4);
        // A ticked one gave its place back.
        picker.addCustomEntry();
        picker.deleteCustomEntry(0);
        QCOMPARE(phone->qtyController, QStringLiteral("3"));
        // Stock serials cannot be deleted.
        picker.deleteCustomEntry(1);
        // Place 1 is a stock serial again, so the call does nothing and four entries stay: X1 and
        // the three stock ones.
        QCOMPARE(phone->imei.size(), 4);
    }

    // On a saved bill opened for edit, unticking one of its serials takes one phone off the
    // line: the save sends the other serial and one phone back to stock.
    void untickingASerialOfAnEditedLineLowersItsQuantity() {
        // Scripted before getgetbill asks for the bill.
        QVERIFY(carttest::scriptSave(kToken, QStringLiteral("getbill"),
                                     carttest::twoSerialPhoneBill()));
        commontest::Outcome<bool> loaded;
        // The bill comes back asynchronously, so the outcome is waited for before billDetails is
        // read. prefillInvoiceForEdit then puts its quantities and serials on the cart.
        m_state->getgetbill(QStringLiteral("4410"), nullptr, loaded.completion());
        QVERIFY(loaded.wait() && loaded.value == true && m_state->billDetails());
        m_state->prefillInvoiceForEdit(*m_state->billDetails());

        const StockRow phone = carttest::cartRow(*m_state, 106);
        // Found by id, because the place of a serial in the list is not fixed; the picker itself
        // wants the place, which the subtraction below gives.
        const auto at = std::find_if(phone->imei.cbegin(), phone->imei.cend(),
                                     [](const ImeiDatum &s) { return s.id == 65; });
        QVERIFY(at != phone->imei.cend() && at->isSelected);
        SerialPicker picker(*m_state, phone);
        picker.toggleSelection(at - phone->imei.cbegin());
        QCOMPARE(phone->qtyController, QStringLiteral("1"));
        const SerialPicker::Applied applied = picker.apply();
        QVERIFY(applied.ok);
        QCOMPARE(applied.numbers, QStringList{"3566-2"});

        const QList<ordered_json> products = m_state->productsForApi();
        QCOMPARE(products.size(), 1);
        // Compared as JSON text, so the order of the keys and the kind of each value count as
        // well.
        QCOMPARE(QString::fromStdString(products[0]["imei_items"].dump()),
                 QStringLiteral(R"([{"imei_id":62,"imei_number":"3566-2"}])"));
        // The change against the saved bill, not the new quantity: 1 phone now less 2 before gives
        // -1, one going back to stock.
        QCOMPARE(QString::fromStdString(products[0]["stock_reduce_qty"].dump()),
                 QStringLiteral("-1"));
    }

    // Plus on a serial item's stepper adds a blank entry only when every unit is ticked.
    void serialStepperPlusAddsABlankOnlyWhenAllAreTicked() {
        // One of the two serials is still free at the first plus, so no entry is added. The second
        // plus finds both ticked and puts a ticked blank in front.
        const StockRow phone = carttest::cartRow(*m_state, 106);
        phone->imei[0].isSelected = true;
        serialStepperPlus(*m_state, phone);
        QCOMPARE(phone->imei.size(), 2);
        phone->imei[1].isSelected = true;
        serialStepperPlus(*m_state, phone);
        QCOMPARE(phone->imei.size(), 3);
        QCOMPARE(phone->imei.first().id, 0);
        QVERIFY(phone->imei.first().isSelected);
        // Only the blank was counted: the other two ticks were set on the entries directly, past
        // the code that keeps the quantity.
        QCOMPARE(phone->qtyController, QStringLiteral("1"));
    }

    // The text is applied twice, as typing and then as submitting. An empty field counts as 0
    // while it is being typed in, so the bill follows at once, and becomes 1 only on submit. A
    // typed 0 is taken as meant and stays.
    void typedAndSubmittedQuantities_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("afterTyping");
        QTest::addColumn<QString>("afterSubmit");
        QTest::newRow("a number") << "3"
                                  << "3"
                                  << "3";
        QTest::newRow("cleared") << ""
                                 << "0"
                                 << "1";
        QTest::newRow("zero: submit changes nothing") << "0"
                                                      << "0"
                                                      << "0";
    }
    void typedAndSubmittedQuantities() {
        QFETCH(QString, typed);
        QFETCH(QString, afterTyping);
        QFETCH(QString, afterSubmit);
        const StockRow soap = carttest::cartRow(*m_state, 102);
        // Typing comes first because submitting builds on what it left: the row for "0" checks
        // that the submit leaves that 0 alone.
        applyTypedQuantity(*m_state, *soap, typed);
        QCOMPARE(soap->qtyController, afterTyping);
        applySubmittedQuantity(*m_state, *soap, typed);
        QCOMPARE(soap->qtyController, afterSubmit);
        // The bill follows the text at 118 a piece: 3 give 354, 1 gives 118 and 0 gives nothing.
        QCOMPARE(m_state->subtotal(), Decimal::fromWhole(118 * afterSubmit.toLongLong()));
    }

    // The batch page hands back the row: chosen quantities follow the batch ids, held to
    // what is left in the selected unit; a batch with none left loses its quantity.
    void batchQuantitiesCarryOverToTheSavedRow() {
        const StockRow rice = carttest::cartRow(*m_state, 103);
        // The carried quantities are held to what is left in the selected unit, so the pack has to
        // be marked before the call.
        rice->units[1].selected = true;  // packs of 3
        const Unit *pack = &rice->units.at(1);
        m_state->changeBatchQty(rice->batches[0], 1, pack, *rice);
        m_state->changeBatchQty(rice->batches[0], 1, pack, *rice);  // 2 of 2
        m_state->changeBatchQty(rice->batches[1], 1, pack, *rice);  // 1 of 1
        // A copy of the item, so the changes below do not reach the cart's row until
        // carryBatchQuantities is called.
        StockListDatum saved = *rice;
        saved.batches[0].qty_remaining = 4;  // one pack left
        saved.batches[1].qty_remaining = 0;
        saved.batches.append(saved.batches[2]);
        // Without an id there is nothing to match this batch by, so it comes over with no
        // quantity.
        saved.batches.last().batch_id.reset();
        carryBatchQuantities(*m_state, *rice, saved);
        // The row takes over the saved batches, the added one included. Of batch 0, 4 pieces allow
        // one pack of 3, so its 2 packs become 1; batch 1 has nothing left and loses its own. The
        // row's quantity is then 1.
        QCOMPARE(rice->batches.size(), 4);
        QCOMPARE(rice->batches[0].selectedQty, 1);
        QCOMPARE(rice->batches[0].selectedUnitName, QStringLiteral("pack"));
        QVERIFY(!rice->batches[1].selectedQty);
        QVERIFY(!rice->batches[3].selectedQty);
        QCOMPARE(rice->qtyController, QStringLiteral("1"));

        // An entry's key is made from the batch id, 1031 here. The last batch has no id and still
        // gets a key with the same prefix, so each entry can be told by its key.
        const QList<BatchEntry> entries = mapBatchesToBatchEntries(rice->batches);
        QCOMPARE(entries.size(), 4);
        QCOMPARE(entries.first().key, QStringLiteral("batch_1031"));
        QCOMPARE(entries.first().originalBatchId, 1031);
        QVERIFY(entries.last().key.startsWith(QLatin1String("batch_")));
        QVERIFY(mapBatchesToBatchEntries({}).isEmpty());
    }
};

QTEST_MAIN(ItemListRulesTest)
#include "test_item_list_rules.moc"
