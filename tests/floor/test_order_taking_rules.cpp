/*
 * Checks the order-taking rules of the restro namespace as plain functions, with no window, server
 * or stored state. Menu rows, units and sent kitchen lines are built by three small helpers and
 * then adjusted in place by the tests. Pending plates sit in a GuestOrder keyed by row and unit,
 * and a StockIndex over the menu rows turns those keys back into names, prices and flags. Sent
 * lines carry their own quantity, status and rate as text. The later tests combine both sources
 * into statuses, totals, bottom actions and the JSON records for the kitchen.
 */
#include <QTest>

#include "models/RestaurantModels.h"
#include "restaurant/rules/FloorRules.h"
#include "restaurant/rules/KotOrder.h"
#include "restaurant/rules/OrderTaking.h"
#include "restaurant/rules/RunningOrders.h"

using restro::OrderLineKey;

namespace {

// Returns a shared row, so a test can go on changing it through the pointer after it has been put
// in a list. Labels, units, barcode and GST are left unset, and a test fills in what its rule
// reads.
StockRow menuRow(qint64 stockId, std::optional<qint64> productId, const QString &name,
                 const QString &price) {
    auto row = std::make_shared<StockListDatum>();
    row->stock_id = stockId;
    row->productId = productId;
    row->product_name = name;
    row->CustomsalePrice = price;
    return row;
}

// allowSale stays optional because an absent value is a case of its own: unitsAndGrid expects 1
// and absent to be sellable and 2 not to be.
Unit menuUnit(qint64 id, const QString &name, std::optional<qint64> allowSale, double price) {
    Unit unit;
    unit.unitId = id;
    unit.unitName = name;
    unit.allow_sale = allowSale;
    unit.salePrice = Decimal::fromDouble(price);
    return unit;
}

// Quantity, status and rate are text, so the rules have to parse them. The rate is 100 unless a
// test overwrites it, and no unit or GST percent is set. The default name matches the dish in
// orderStatus, where sent and pending plates are joined by name.
KitchenItem sentLine(qint64 id, qint64 stockId, const QString &qty, const QString &status,
                     const QString &name = QStringLiteral("Paneer Tikka")) {
    KitchenItem line;
    line.id = id;
    line.stock_id = stockId;
    line.qty = qty;
    line.kitchen_status = status;
    line.product_name = name;
    line.rate = QStringLiteral("100");
    return line;
}

}  // namespace

// The class has no fields, so the tests share nothing and can run singly. A failed QCOMPARE or
// QVERIFY returns from its slot at once, which is why list sizes are checked before the lists are
// indexed.
class OrderTakingRulesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // "PAN" in a name, a variant, a barcode, an HSN and a SKU, in any case; the category
    // chip applies with the search.
    void menuFilter() {
        QList<StockRow> rows;
        rows << menuRow(1, 11, QStringLiteral("Paneer Tikka"), QStringLiteral("220"));
        rows << menuRow(2, 12, QStringLiteral("Dal"), QStringLiteral("90"));
        rows.last()->variant_name = QStringLiteral("Tadka pan");
        rows << menuRow(3, 13, QStringLiteral("Roti"), QStringLiteral("20"));
        rows.last()->barcode = "89PAN01";
        rows << menuRow(4, 14, QStringLiteral("Lassi"), QStringLiteral("60"));
        rows.last()->hsn = QStringLiteral("pan99");
        rows << menuRow(5, 15, QStringLiteral("Kulfi"), QStringLiteral("50"));
        rows.last()->sku = QStringLiteral("SKU-Pan");
        rows << menuRow(6, 16, QStringLiteral("Water"), QStringLiteral("20"));
        // The barcode holds a number here and text on row 3. The search for "3456" below must find
        // this row, so a number is matched by its digits, and a part of them is enough.
        rows.last()->barcode = 123456;
        StockLabel starters;
        starters.id = 7;
        // The label's id is a number while the chip is passed to the filter as the text "7", so
        // the filter has to match the two across types.
        rows[0]->label << starters;
        rows[2]->label << starters;

        // Reduces the rows to their stock ids in the order kept, so the comparisons check the
        // order as well as the choice. Every row here has a stock id, which the dereference needs.
        auto ids = [](const QList<StockRow> &kept) {
            QList<qint64> out;
            for (const StockRow &r : kept) {
                out << *r->stock_id;
            }
            return out;
        };
        // The spaces around the search must be dropped: " PAN " with them would not be found in
        // "89PAN01". The chip "all" sets no category limit.
        QCOMPARE(ids(restro::filteredList(rows, QStringLiteral("all"), QStringLiteral(" PAN "))),
                 (QList<qint64>{1, 2, 3, 4, 5}));
        // Rows 2, 4 and 5 match the text but lack label 7, so both conditions have to hold.
        QCOMPARE(ids(restro::filteredList(rows, QStringLiteral("7"), QStringLiteral("pan"))),
                 (QList<qint64>{1, 3}));
        // An empty search lets every row through, which leaves the chip alone to decide.
        QCOMPARE(ids(restro::filteredList(rows, QStringLiteral("7"), QString())),
                 (QList<qint64>{1, 3}));
        QCOMPARE(ids(restro::filteredList(rows, QStringLiteral("all"), QStringLiteral("3456"))),
                 (QList<qint64>{6}));
        QVERIFY(restro::filteredList(rows, QStringLiteral("8"), QString()).isEmpty());
    }

    // Three rows of one product_id make one group, where the first of them stands.
    void groups() {
        QList<StockRow> rows{
            menuRow(1, 50, QStringLiteral("Pizza"), QStringLiteral("200")),
            menuRow(2, 60, QStringLiteral("Dal"), QStringLiteral("90")),
            menuRow(3, 50, QStringLiteral("Pizza"), QStringLiteral("250")),
            menuRow(4, std::nullopt, QStringLiteral("Tea"), QStringLiteral("10")),
            menuRow(5, 50, QStringLiteral("Pizza"), QStringLiteral("300")),
            menuRow(6, std::nullopt, QStringLiteral("Tea "), QStringLiteral("10"))};
        const QList<QList<StockRow>> groups = restro::groupMenuItems(rows);
        QCOMPARE(groups.size(), 3);
        QCOMPARE(groups[0].size(), 3);
        // Rows keep their menu order inside a group: 1, 3, 5, so the third is stock 5.
        QCOMPARE(*groups[0][2]->stock_id, 5);
        // Dal stays second although two more Pizza rows come after it, since a later row joins its
        // group without moving it.
        QCOMPARE(*groups[1][0]->stock_id, 2);
        QCOMPARE(groups[2].size(), 2);  // by name when there is no product id, trimmed
        // Three rows give 70 + 120 = 190. The single Dal below stays at 70, so the 40 a row is
        // added when there is a choice to list, not for a lone row.
        QCOMPARE(restro::menuCardEstimate(groups[0]), 70 + 40 * 3);
        QCOMPARE(restro::menuCardEstimate(groups[1]), 70);
    }

    // Half, Full (allow_sale absent) and Bulk (2): two sellable rows; the grid columns.
    void unitsAndGrid() {
        StockRow row = menuRow(42, 420, QStringLiteral("Biryani"), QStringLiteral("300"));
        row->units << menuUnit(7, QStringLiteral("half"), 1, 180)
                   << menuUnit(8, QStringLiteral("full"), std::nullopt, 320)
                   << menuUnit(9, QStringLiteral("bulk"), 2, 2000);
        const QList<Unit> sellable = restro::sellableUnits(*row);
        QCOMPARE(sellable.size(), 2);
        // Bulk is skipped and the order kept, so index 1 is the unit named "full"; the label
        // capitalises it.
        QCOMPARE(restro::unitLabel(sellable[1]), QStringLiteral("Full"));
        QVERIFY(restro::hasMultipleUnits(*row));
        // A lone row with several units is measured by its sellable units: 70 + 80 = 150, with
        // nothing added for bulk.
        QCOMPARE(restro::menuCardEstimate({row}), 70 + 40 * 2);
        // The pair 42/7 reads back as row 42 with unit 7; a row 150000 without units is a row.
        const restro::StockIndex index(
            {row, menuRow(150000, 1, QStringLiteral("Kheer"), QStringLiteral("80"))});
        // The label joins the dish with the capitalised unit in brackets; a key without a unit, as
        // for Kheer below, gives the bare name.
        QCOMPARE(restro::resolveOrderLineKey(OrderLineKey{42, 7}, index)->label,
                 QStringLiteral("Biryani (Half)"));
        // The pair is not folded into one number: 4200007 is another item altogether.
        QVERIFY(!(OrderLineKey{42, 7} == OrderLineKey{4200007, std::nullopt}));
        // 42 × 100000 + 7 is 4200007, so a key folded that way would wrongly find Biryani (Half).
        // As no row has this id, the result must be empty.
        QVERIFY(!restro::resolveOrderLineKey(OrderLineKey{4200007, std::nullopt}, index));
        QCOMPARE(restro::resolveOrderLineKey(OrderLineKey{150000, std::nullopt}, index)->label,
                 QStringLiteral("Kheer"));
        QCOMPARE(restro::menuGridColumns(1100), 3);
        QCOMPARE(restro::menuGridColumns(350), 1);
        // A width too small for one card still gives one column, so the count cannot reach zero.
        QCOMPARE(restro::menuGridColumns(100), 1);
    }

    // Two lines of one dish ("1" qty "1" and "2" qty "2.0") are one "In Kitchen x3" with
    // both ids; a cancelled line does not count in the kitchen; statuses and options.
    void kitchenTallies() {
        const QList<KitchenItem> sent{sentLine(17, 12, QStringLiteral("1"), QStringLiteral("1")),
                                      sentLine(18, 12, QStringLiteral("2.0"), QStringLiteral("2")),
                                      sentLine(19, 12, QStringLiteral("1"), QStringLiteral("5")),
                                      sentLine(20, 13, QStringLiteral("0.4"), QStringLiteral("3"))};
        const restro::KitchenTally tally = restro::sentStatusForMenuItem(12, sent);
        QCOMPARE(tally.size(), 2);
        QCOMPARE(tally[0].first, QStringLiteral("In Kitchen"));
        QCOMPARE(tally[0].second.qty, 3);
        QCOMPARE(tally[0].second.ids, (QList<qint64>{17, 18}));
        QCOMPARE(restro::inKitchenQty(tally), 3);
        QVERIFY(restro::sentStatusForMenuItem(13, sent).isEmpty());  // 0.4 rounds to nothing
        QVERIFY(restro::sentStatusForMenuItem(0, sent).isEmpty());

        // Options are pairs of a shown text and the status code to send. "4" is the code that
        // orderStatus reads back as "Served".
        QCOMPARE(restro::nextKitchenStatusOptions(QStringLiteral("Ready")).size(), 1);
        QCOMPARE(restro::nextKitchenStatusOptions(QStringLiteral("Ready"))[0].second,
                 QStringLiteral("4"));
        QCOMPARE(restro::nextKitchenStatusOptions(QStringLiteral("In Kitchen"))[1].first,
                 QStringLiteral("Cancel Item"));
        // Served and cancelled lines have no further step, and a line not sent has no kitchen
        // record to move.
        for (const char *none : {"Served", "Cancelled", "Not Sent"}) {
            QVERIFY(restro::nextKitchenStatusOptions(QString::fromLatin1(none)).isEmpty());
        }
        QCOMPARE(restro::statusColorFor(QStringLiteral("Not Sent")), QStringLiteral("#3D5CFF"));
        QCOMPARE(restro::statusColorFor(QStringLiteral("other")), QStringLiteral("#FF8D28"));

        // A unit's tally counts lines of that unit only, by a number or a text.
        QList<KitchenItem> units = sent;
        units[0].unit_id = 7;
        units[1].unit_id = "7";
        QCOMPARE(restro::inKitchenQty(restro::sentStatusForUnit(12, 7, units)), 3);
        // Without a stock id the answer is empty, even though lines of unit 7 exist.
        QVERIFY(restro::sentStatusForUnit(std::nullopt, 7, units).isEmpty());
    }

    // The order status: sent lines first, then "Not Sent" for pending ones of the same name.
    void orderStatus() {
        StockRow dish = menuRow(12, 612, QStringLiteral("Paneer Tikka"), QStringLiteral("220"));
        const restro::StockIndex index({dish});
        restro::GuestOrder order;
        order.insert(OrderLineKey{12, std::nullopt}, 2);
        const QList<KitchenItem> sent{sentLine(17, 12, QStringLiteral("1"), QStringLiteral("4")),
                                      sentLine(-5, 12, QStringLiteral("1"), QStringLiteral("1"))};
        const restro::OrderStatus status = restro::orderStatusFor(sent, order, index);
        // The two sent lines and the pending plates share a name, so they make one entry; their
        // differing statuses stay apart as badges inside it.
        QCOMPARE(status.size(), 1);
        QCOMPARE(status[0].first, QStringLiteral("Paneer Tikka"));
        const restro::KitchenTally &badges = status[0].second;
        QCOMPARE(badges.size(), 3);
        QCOMPARE(badges[0].first, QStringLiteral("Served"));
        // A negative line id is passed on unchanged.
        QCOMPARE(badges[1].second.ids, (QList<qint64>{-5}));
        QCOMPARE(badges[2].first, QStringLiteral("Not Sent"));
        QCOMPARE(badges[2].second.qty, 2);
        // Pending plates have no kitchen line yet, so there are no ids to change a status on.
        QVERIFY(badges[2].second.ids.isEmpty());
        QVERIFY(restro::orderStatusFor({}, {}, index).isEmpty());
    }

    // 2 pending plus a sent "1.5" make 4 plates; the 1.5 is billed as 1.5; a cancelled line
    // adds nothing; rupees rounded.
    void countAndTotal() {
        StockRow dish = menuRow(12, 612, QStringLiteral("Paneer Tikka"), QStringLiteral("110.25"));
        const restro::StockIndex index({dish});
        restro::GuestOrder order;
        order.insert(OrderLineKey{12, std::nullopt}, 2);
        order.insert(OrderLineKey{99, std::nullopt}, 1);  // gone from the menu: counted, no price
        // Dish 77 is not in the index: a sent line is priced from its own rate and needs no menu
        // row.
        QList<KitchenItem> sent{sentLine(17, 77, QStringLiteral("1.5"), QStringLiteral("2")),
                                sentLine(18, 77, QStringLiteral("3"), QStringLiteral("cancelled"))};
        sent[0].rate = QStringLiteral("40.10");
        const restro::OrderSummary summary = restro::orderSummary(order, sent, index);
        // 2 pending, 1 for the dish gone from the menu, and 1.5 rounded up to 2 make 5; the
        // cancelled 3 is left out. Rounding touches the count, not the amount.
        QCOMPARE(summary.count, 2 + 1 + 2);
        QCOMPARE(summary.total.toString(), QStringLiteral("280.65"));  // 220.50 + 60.15
        QVERIFY(summary.hasSent);
        QCOMPARE(restro::wholeRupeeText(summary.total), QStringLiteral("₹281"));
    }

    // The pane's total is what the table bill will ask: each line with its GST at paise, a
    // sent line at its own percent, else its dish's, a pending line at its dish's. Two
    // plates at 260 with 5 % are 546, not 520.
    void billTotalCarriesEachLinesGst() {
        StockRow dish = menuRow(12, 612, QStringLiteral("Paneer Tikka"), QStringLiteral("260"));
        // Lassi gets no percent on its menu row, so its tax below can come from nowhere but the
        // sent line.
        dish->gst_percent = Decimal::fromWhole(5);
        StockRow lassi = menuRow(14, 614, QStringLiteral("Lassi"), QStringLiteral("149.99"));
        const restro::StockIndex index({dish, lassi});
        restro::GuestOrder pending;
        pending.insert(OrderLineKey{12, std::nullopt}, 2);
        QCOMPARE(restro::orderSummary(pending, {}, index).billTotal.toString(),
                 QStringLiteral("546.00"));
        // The same order without tax: total stays at the menu prices, while billTotal adds the
        // 26.00 of GST.
        QCOMPARE(restro::orderSummary(pending, {}, index).total.toString(),
                 QStringLiteral("520.00"));

        // The cancelled line would add 4 × 100 plus 5 %, or 420.00, if it were billed.
        QList<KitchenItem> sent{sentLine(17, 12, QStringLiteral("2"), QStringLiteral("2")),
                                sentLine(18, 14, QStringLiteral("1"), QStringLiteral("2")),
                                sentLine(19, 12, QStringLiteral("4"), QStringLiteral("cancelled"))};
        sent[0].rate = QStringLiteral("260");  // no percent of its own: the dish's 5 %
        sent[1].rate = QStringLiteral("149.99");
        sent[1].gst_pct = QStringLiteral("5");  // 7.4995 of tax is 7.50
        const restro::OrderSummary summary = restro::orderSummary({}, sent, index);
        QCOMPARE(summary.billTotal.toString(), QStringLiteral("703.49"));  // 546.00 + 157.49
        // 703.49 goes down while 280.65 in countAndTotal goes up, so the text rounds to the
        // nearest rupee.
        QCOMPARE(restro::wholeRupeeText(summary.billTotal), QStringLiteral("₹703"));
    }

    // A guest chip names the seats and, once anything is pending, the plates pending.
    void guestSwitchText() {
        TableGuest guest;
        guest.guest_label = QStringLiteral("Guest - A");
        guest.seats = 2;
        restro::GuestOrder pending;
        QCOMPARE(restro::guestSwitchText(guest, pending), QStringLiteral("Guest - A · 2p"));
        pending.insert(OrderLineKey{12, std::nullopt}, 2);
        pending.insert(OrderLineKey{14, 7}, 1);
        // The bracket adds up plates over all keys, 2 + 1 = 3, rather than counting the two lines.
        QCOMPARE(restro::guestSwitchText(guest, pending), QStringLiteral("Guest - A · 2p (3)"));
        // A guest with nothing filled in falls back to the name "Guest" and one seat.
        QCOMPARE(restro::guestSwitchText(TableGuest{}, {}), QStringLiteral("Guest · 1p"));
    }

    // The bottom actions over pending, sending, sent and billed.
    void bottomActions_data() {
        // QFETCH looks columns up by these names, and each row must give its values in this order.
        // The last column encodes the result as the slot's name, then "|" and the banner if there
        // is one.
        QTest::addColumn<bool>("p");
        QTest::addColumn<bool>("k");
        QTest::addColumn<bool>("s");
        QTest::addColumn<bool>("b");
        QTest::addColumn<bool>("settlement");
        QTest::addColumn<QString>("shown");
        QTest::newRow("nothing") << false << false << false << false << false << "";
        QTest::newRow("pending") << true << false << false << false << false << "kot";
        // While a send runs, the kitchen slot stays although the pending order is already empty.
        QTest::newRow("sending, order cleared")
            << false << true << false << false << false << "kot";
        // Pending lines come before billing: the bill is offered once they have gone to the
        // kitchen.
        QTest::newRow("pending and sent") << true << false << true << false << false << "kot";
        QTest::newRow("sent") << false << false << true << false << false << "bill";
        QTest::newRow("sent, requested")
            << false << false << true << true << false << "|Bill sent to counter";
        QTest::newRow("requested, nothing sent")
            << false << false << false << true << false << "|Bill sent to counter";
        QTest::newRow("in settlement")
            << false << false << true << true << true << "|Already sent to settlement";
        // Pending lines hide the banner of a requested bill, whereas a running send, in the next
        // row, shows it beside the kitchen slot.
        QTest::newRow("pending when requested") << true << false << true << true << false << "kot";
        QTest::newRow("sending when requested")
            << false << true << true << true << false << "kot|Bill sent to counter";
    }
    void bottomActions() {
        QFETCH(bool, p);
        QFETCH(bool, k);
        QFETCH(bool, s);
        QFETCH(bool, b);
        QFETCH(bool, settlement);
        QFETCH(QString, shown);
        const restro::BottomActions a = restro::bottomActions(p, k, s, b, settlement);
        QString got = a.kitchenSlot   ? QStringLiteral("kot")
                      : a.billingSlot ? QStringLiteral("bill")
                                      : QString();
        // The bar is added with a banner alone, so an expected text without it also checks that no
        // banner is shown.
        if (!a.banner.isEmpty()) {
            got += QLatin1Char('|') + a.banner;
        }
        QCOMPARE(got, shown);
    }

    // The kitchen order's records: key order, integers and reals, a line that no longer
    // resolves, different client ids per send; the printable lines.
    void kotRecords() {
        StockRow dish = menuRow(12, 612, QStringLiteral("Paneer Tikka"), QStringLiteral("220"));
        dish->iskot_allow = 1;
        dish->units << menuUnit(5, QStringLiteral("full_plate"), 1, 220)
                    << menuUnit(6, QStringLiteral("plate_half"), 1, 120);
        dish->units[1].unitShortName = QStringLiteral("HP");
        StockRow water = menuRow(14, 614, QStringLiteral("Water"), QStringLiteral("20"));
        water->variant_name = QStringLiteral("1L");
        water->iskot_allow = 0;
        const restro::StockIndex index({dish, water});
        restro::GuestOrder order;
        order.insert(OrderLineKey{12, 6}, 2);
        order.insert(OrderLineKey{14, std::nullopt}, 1);
        // No menu row has id 77. The line must still yield a record, with rate 0.0, an empty name
        // and no kitchen flag, instead of being dropped.
        order.insert(OrderLineKey{77, std::nullopt}, 3);
        const QList<rules::Json> items = restro::kotItems(order, index);
        QCOMPARE(items.size(), 3);
        // The random id is masked so that the rest can be compared as exact text, field order and
        // number form included. The rate is the unit's 120, not the dish's 220, and 2 × 120 gives
        // 240.0.
        QCOMPARE(QString::fromStdString(rules::dump(items[0]))
                     .replace(QRegularExpression(QStringLiteral("\"client_item_id\":\"[^\"]+\"")),
                              QStringLiteral("\"client_item_id\":\"*\"")),
                 QStringLiteral("{\"client_item_id\":\"*\",\"stock_id\":12,\"unit_id\":6,"
                                "\"unit_short_name\":\"HP\",\"unit_name\":\"plate_half\","
                                "\"status\":\"2\",\"rate\":120.0,\"total_amount\":240.0,"
                                "\"product_name\":\"Paneer Tikka\",\"qty\":2.0,"
                                "\"iskot_allow\":1}"));
        QVERIFY(items[1]["unit_id"] == 0);
        QVERIFY(items[1]["variant_name"] == "1L");
        QVERIFY(items[2]["stock_id"] == 77);
        QVERIFY(items[2]["unit_id"] == 0);
        // The rate must be a real even at zero, so that it is written as 0.0 and not as the
        // integer 0.
        QVERIFY(items[2]["rate"].is_number_float());
        QCOMPARE(items[2]["rate"].get<double>(), 0.0);
        QVERIFY(items[2]["product_name"] == "");
        QVERIFY(items[2]["iskot_allow"] == 0);
        QVERIFY(!items[2].contains("variant_name"));
        // Text that is not a UUID would parse to a null id, whose version is not Random, so this
        // checks the format too.
        const QUuid id(QString::fromStdString(items[0]["client_item_id"].get<std::string>()));
        QCOMPARE(id.version(), QUuid::Random);
        // Without a KotLineIds to remember them, every call makes fresh ids.
        QVERIFY(restro::kotItems(order, index)[0]["client_item_id"] != items[0]["client_item_id"]);
        QVERIFY(items[0]["client_item_id"] != items[1]["client_item_id"]);
        // A send repeated after a lost reply carries the ids of the first; a line whose
        // quantity changed meanwhile is a new line.
        restro::KotLineIds ids;
        // The first call fills ids and the second reads them back, so the caller has to keep the
        // same object from one attempt to the next.
        const QList<rules::Json> first = restro::kotItems(order, index, &ids);
        const QList<rules::Json> again = restro::kotItems(order, index, &ids);
        for (qsizetype i = 0; i < first.size(); ++i) {
            QVERIFY(again[i]["client_item_id"] == first[i]["client_item_id"]);
        }
        // Changed on a copy, because order is needed again with its 2 plates for the printable
        // lines.
        restro::GuestOrder more = order;
        more[OrderLineKey{12, 6}] = 3;
        const QList<rules::Json> changed = restro::kotItems(more, index, &ids);
        QVERIFY(changed[0]["client_item_id"] != first[0]["client_item_id"]);
        QVERIFY(changed[1]["client_item_id"] == first[1]["client_item_id"]);

        // Amounts in paise with no binary noise: 3 x 1162.80 goes as 3488.4.
        StockRow thali = menuRow(15, 615, QStringLiteral("Thali"), QStringLiteral("1162.80"));
        restro::GuestOrder three;
        three.insert(OrderLineKey{15, std::nullopt}, 3);
        const rules::Json thaliLine = restro::kotItems(three, restro::StockIndex({thali}))[0];
        QCOMPARE(QString::fromStdString(rules::dump(thaliLine["rate"])), QStringLiteral("1162.8"));
        QCOMPARE(QString::fromStdString(rules::dump(thaliLine["total_amount"])),
                 QStringLiteral("3488.4"));

        const restro::GuestOrder printable = restro::kotPrintableOrder(order, index);
        QCOMPARE(printable.keys(), (QList<OrderLineKey>{OrderLineKey{12, 6}}));
        // A row with a product id and no stock id has no stock id for the ticket.
        StockRow bare = menuRow(0, 90, QStringLiteral("Bare"), QStringLiteral("10"));
        bare->stock_id.reset();
        // Printing is allowed here, so the flag cannot be what empties the result below.
        bare->iskot_allow = 1;
        restro::GuestOrder bareOrder;
        bareOrder.insert(OrderLineKey{90, std::nullopt}, 1);
        QVERIFY(restro::kotPrintableOrder(bareOrder, restro::StockIndex({bare})).isEmpty());
    }
};

// Runs the tests under a QCoreApplication, which is enough as no widget is created. The moc file
// is included after it because the Q_OBJECT class is declared in this source and not in a header.
QTEST_GUILESS_MAIN(OrderTakingRulesTest)
#include "test_order_taking_rules.moc"
