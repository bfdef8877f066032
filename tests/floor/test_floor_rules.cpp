/*
 * Checks the floor's pure rules on tables, stock rows and kitchen lines built in memory, with no
 * server, widget or saved state. Most tests come as a pair: a slot ending in _data fills named
 * rows, and Qt Test then runs the slot of the same name once per row, which fetches the columns
 * and compares the rule's answer with them. The helpers at the top build the records, setting
 * little beyond what the rules under test read. No slot leaves anything behind for the next, so
 * they can run in any order.
 */
#include <QTest>

#include "models/RestaurantModels.h"
#include "restaurant/rules/FloorRules.h"
#include "restaurant/rules/OrderLines.h"

using nlohmann::ordered_json;
using restro::OrderLineKey;

namespace {

// Builds a stock row behind a shared pointer; the units are pairs of id and price. A row without
// units is what a plainly priced dish looks like to the rules.
StockRow floorRow(qint64 stockId, const QString &name, const QString &price,
                  QList<std::pair<qint64, double>> units = {}) {
    auto row = std::make_shared<StockListDatum>();
    row->stock_id = stockId;
    row->product_name = name;
    row->CustomsalePrice = price;
    for (const auto &[id, unitPrice] : units) {
        Unit unit;
        unit.unitId = id;
        // The short name comes from the id, so unit 5 is "u5" and the expected labels, which
        // capitalise it, read "Dal (U5)".
        unit.unitShortName = QStringLiteral("u") + QString::number(id);
        unit.salePrice = Decimal::fromDouble(unitPrice);
        row->units << unit;
    }
    return row;
}

// A table with no group stands alone. With no name given, table_name stays unset instead of empty,
// which the nameless-table row relies on.
RestrotableDatum floorTable(qint64 id, std::optional<qint64> group, const char *name = nullptr,
                            QList<const char *> guests = {}) {
    RestrotableDatum table;
    table.id = id;
    table.merge_group_id = group;
    if (name != nullptr) {
        table.table_name = QString::fromLatin1(name);
    }
    // Guest ids follow from the table's id and are raised before use: the guests of table 2 become
    // 201, 202 and so on, distinct between tables up to 99 guests each.
    qint64 guestId = id * 100;
    for (const char *label : guests) {
        TableGuest guest;
        guest.id = ++guestId;
        // A null label leaves the guest unlabelled, which is not the same as a blank label such as
        // "  ".
        if (label != nullptr) {
            guest.guest_label = QString::fromUtf8(label);
        }
        table.guests << guest;
    }
    return table;
}

// Keeps the order of the tables, so a comparison checks the sorting as well as the members. A
// table without an id would show up as -1.
QList<qint64> idsOf(const QList<RestrotableDatum> &tables) {
    QList<qint64> ids;
    for (const RestrotableDatum &t : tables) {
        ids << t.id.value_or(-1);
    }
    return ids;
}

}  // namespace

// The class is declared in a .cpp file, so its Q_OBJECT code comes in through the .moc include at
// the end.
class FloorRulesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Lines are keyed by (item, unit): neither id can stand for the other.
    void orderLineKeys_data() {
        // Values are streamed in the order the columns are added here, so a new column needs a
        // value at the same place in each row below.
        QTest::addColumn<bool>("rowHasUnit5");
        QTest::addColumn<qint64>("item");
        QTest::addColumn<qint64>("unit");    // -1: a plain line
        QTest::addColumn<QString>("label");  // empty: does not resolve
        QTest::addColumn<double>("price");
        QTest::newRow("unit 5 of row 12") << true << qint64(12) << qint64(5) << "Dal (U5)" << 90.0;
        QTest::newRow("row 12 without unit 5") << false << qint64(12) << qint64(5) << "" << 0.0;
        // 12 * 100000 + 5 is 1200005, so a key that packed item and unit into one number would
        // take this dish for unit 5 of row 12. It has to come out as Chai at 30.
        QTest::newRow("item 1200005 stays itself")
            << true << qint64(1200005) << qint64(-1) << "Chai" << 30.0;
        // A plain line names the first unit, U7, yet costs the row's own 150 and not that unit's
        // 95.
        QTest::newRow("plain row 12 shows its default unit")
            << true << qint64(12) << qint64(-1) << "Dal (U7)" << 150.0;
        // Packed as above, 12 and 100007 would give 1300007, which reads back as unit 7 of item
        // 13. Kept as a pair they find the unit priced 400.
        QTest::newRow("a unit id of 100000 or more")
            << true << qint64(12) << qint64(100007) << "Dal (U100007)" << 400.0;
    }
    void orderLineKeys() {
        QFETCH(bool, rowHasUnit5);
        QFETCH(qint64, item);
        QFETCH(qint64, unit);
        QFETCH(QString, label);
        QFETCH(double, price);
        QList<std::pair<qint64, double>> units{{7, 95.0}, {100007, 400.0}};
        if (rowHasUnit5) {
            // Unit 5 goes in front and is then moved to second place, giving 7, 5, 100007. Unit 7
            // has to stay first, because the plain line's label is expected to name it.
            units.prepend({5, 90.0});
            units.move(0, 1);
        }
        const restro::StockIndex stock(
            {floorRow(12, QStringLiteral("Dal"), QStringLiteral("150")),
             floorRow(1200005, QStringLiteral("Chai"), QStringLiteral("30"))});
        // The index holds shared rows, so the units can be set on row 12 although the index itself
        // is const. The second row 12 is a throwaway that serves to build the Unit list.
        stock.find(12)->units = floorRow(12, {}, {}, units)->units;
        const OrderLineKey key{item, unit < 0 ? std::nullopt : std::optional<qint64>(unit)};
        const std::optional<restro::OrderLineInfo> info = restro::resolveOrderLineKey(key, stock);
        // An empty expected label means the key must not resolve: a unit the row does not have
        // gives no value instead of falling back to the plain dish.
        QCOMPARE(info.has_value(), !label.isEmpty());
        if (info) {
            QCOMPARE(info->label, label);
            QCOMPARE(info->price, price);
            QCOMPARE(info->stockId, std::optional<qint64>(item));
            // The answer repeats the key's unit. For a plain line it stays unset even though the
            // label names U7.
            QCOMPARE(info->unitId, key.unitId);
        }
        // The two lines that one integer key would confuse stay apart.
        restro::GuestOrder order;
        order.insert(OrderLineKey{1200005, std::nullopt}, 1);
        order.insert(OrderLineKey{12, 5}, 2);
        QCOMPARE(order.size(), 2);
    }

    void labelsAndNumbers_data() {
        // The short name is used first, then the name, then the word "Unit". Underscores turn into
        // spaces and the first letter of each word is raised; the other letters stay, so "PCS" is
        // not turned into "Pcs".
        QTest::addColumn<QString>("shortName");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("label");
        QTest::newRow("kg") << "kg"
                            << ""
                            << "Kg";
        QTest::newRow("underscores") << "plate_half"
                                     << ""
                                     << "Plate Half";
        QTest::newRow("capitals stay") << "PCS"
                                       << ""
                                       << "PCS";
        // Two spaces count as no short name, so the test is for blank text and not just for empty
        // text.
        QTest::newRow("blank short name") << "  "
                                          << "half_plate"
                                          << "Half Plate";
        QTest::newRow("both empty") << ""
                                    << ""
                                    << "Unit";
    }
    void labelsAndNumbers() {
        QFETCH(QString, shortName);
        QFETCH(QString, name);
        QFETCH(QString, label);
        Unit unit;
        unit.unitShortName = shortName;
        unit.unitName = name;
        QCOMPARE(restro::unitLabel(unit), label);
        // Without either text the formatter gives an empty string; the "Unit" fallback belongs to
        // unitLabel alone.
        QCOMPARE(restro::formatUnitLabel(std::nullopt, std::nullopt), QString());
    }

    void toDouble_data() {
        // The parser drops the rupee sign and the thousands commas, so "₹1,250.50" gives 1250.5,
        // but keeps a minus even behind the sign. Text without digits gives 0 and no error.
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        QTest::newRow("rupees") << QStringLiteral("₹1,250.50") << 1250.5;
        QTest::newRow("minus kept") << "-5" << -5.0;
        QTest::newRow("rupee and minus") << QStringLiteral("₹-12.5") << -12.5;
        QTest::newRow("no digits") << "abc" << 0.0;
        QTest::newRow("empty") << "" << 0.0;
    }
    void toDouble() {
        QFETCH(QString, text);
        QFETCH(double, value);
        QCOMPARE(restro::toDouble(text), value);
    }

    void groups_data() {
        QTest::addColumn<QList<RestrotableDatum>>("tables");
        QTest::addColumn<qint64>("asked");
        QTest::addColumn<QList<qint64>>("group");
        QTest::addColumn<QString>("name");
        // The tables are listed as 1, 3, 2 on purpose: the expected ids and the joined name come
        // out by ascending id, not in list order.
        const QList<RestrotableDatum> primary{floorTable(1, std::nullopt, "T1"),
                                              floorTable(3, 1, "T3"), floorTable(2, 1, "T2")};
        QTest::newRow("2 and 3 on 1")
            << primary << qint64(3) << QList<qint64>{1, 2, 3} << "T1 + T2 + T3";
        // No table in the list has id 40. Tables 5 and 9 belong together because they share that
        // group id, and table 6 stays out.
        QTest::newRow("5 and 9 share 40")
            << QList<RestrotableDatum>{floorTable(9, 40, "T9"), floorTable(5, 40, "T5"),
                                       floorTable(6, std::nullopt, "T6")}
            << qint64(9) << QList<qint64>{5, 9} << "T5 + T9";
        // Table 4 points to 8 and 8 points to 11. Asked for 11, the rule has to follow the links
        // back through 8 to reach 4, which never names 11 itself.
        QTest::newRow("a chain of three")
            << QList<RestrotableDatum>{floorTable(4, 8, "A"), floorTable(8, 11, "B"),
                                       floorTable(11, std::nullopt, "C")}
            << qint64(11) << QList<qint64>{4, 8, 11} << "A + B + C";
        // The missing name shows as the bare word "Table", without the id.
        QTest::newRow("a nameless table")
            << QList<RestrotableDatum>{floorTable(1, std::nullopt, "T1"), floorTable(2, 1)}
            << qint64(1) << QList<qint64>{1, 2} << "T1 + Table";
        QTest::newRow("not in the list") << primary << qint64(77) << QList<qint64>{77} << "T77";
    }
    void groups() {
        QFETCH(QList<RestrotableDatum>, tables);
        QFETCH(qint64, asked);
        QFETCH(QList<qint64>, group);
        QFETCH(QString, name);
        // This stand-alone table is used when the asked id is not in the list, as with 77;
        // otherwise the listed table replaces it. A table the list lacks is a group of one under
        // its own name.
        RestrotableDatum table = floorTable(asked, std::nullopt, "T77");
        for (const RestrotableDatum &t : tables) {
            if (t.id == asked) {
                table = t;
            }
        }
        QCOMPARE(idsOf(restro::groupMembers(tables, table)), group);
        QCOMPARE(restro::mergedDisplayName(tables, table), name);
    }

    // Display status and the merged figures.
    void statusAndFigures_data() {
        // The number of guests matters for status 2 alone: none is Available, one Occupied, three
        // Split. The rows for 5 and 1 seat two guests to show that their labels ignore them.
        QTest::addColumn<qint64>("status");
        QTest::addColumn<int>("guests");
        QTest::addColumn<QString>("shown");
        QTest::newRow("2, none") << qint64(2) << 0 << "Available";
        QTest::newRow("2, one") << qint64(2) << 1 << "Occupied";
        QTest::newRow("2, three") << qint64(2) << 3 << "Split";
        QTest::newRow("5 with guests") << qint64(5) << 2 << "Out of Service";
        QTest::newRow("1 with guests") << qint64(1) << 2 << "Available";
        QTest::newRow("3") << qint64(3) << 0 << "Reserved";
    }
    void statusAndFigures() {
        QFETCH(qint64, status);
        QFETCH(int, guests);
        QFETCH(QString, shown);
        RestrotableDatum table = floorTable(1, std::nullopt, "T1");
        table.status = status;
        // These guests carry no seats value, which the seat sum below counts as one seat each.
        for (int i = 0; i < guests; ++i) {
            table.guests << TableGuest{};
        }
        QCOMPARE(restro::statusLabel(restro::uiStatus(table)), shown);
        RestrotableDatum other = floorTable(2, 1, "T2");
        other.capacity = 4;
        TableGuest seated;
        seated.seats = 3;
        other.guests << seated;
        const QList<RestrotableDatum> group{table, other};
        // Table 1 has no capacity set and adds nothing, so the group's capacity is the 4 of table
        // 2.
        QCOMPARE(restro::mergedCapacity(group), qint64(4));
        // With three guests at table 1 this is 3 + 3 = 6: one seat for each guest without a
        // figure, and the three given for the guest of table 2.
        QCOMPARE(restro::mergedSeatsUsed(group), qint64(guests + 3));
        QCOMPARE(restro::mergedGuestRefs(group).size(), guests + 1);
    }

    void guestLabels_data() {
        // The next label is stepped from the last guest's label, so the order of the labels in a
        // row matters.
        QTest::addColumn<QList<const char *>>("labels");
        QTest::addColumn<QString>("next");
        using L = QList<const char *>;
        QTest::newRow("empty table") << L{} << "Guest - A";
        QTest::newRow("Z") << L{"Guest - Z"} << "Guest - AA";
        // Letters in lower case stay so when they carry over, whereas the mixed case of "Window"
        // below comes back in capitals.
        QTest::newRow("lower z") << L{"guest - z"} << "guest - aa";
        QTest::newRow("number") << L{"Guest 09"} << "Guest 10";
        // Without a dash or a number the whole word counts as the letters to step, so the final W
        // becomes X.
        QTest::newRow("word") << L{"Window"} << "WINDOX";
        QTest::newRow("blank last") << L{"Guest - A", "  "} << "Guest - A";
        // The last label has nothing to step, so the letter follows from the number of guests:
        // three are seated and the fourth letter is D.
        QTest::newRow("dash only") << L{"Guest - A", "Guest - B", "Guest -"} << "Guest - D";
        // The successor of A is B, which the first guest has, so the rule steps on to C.
        QTest::newRow("taken successor") << L{"Guest - B", "Guest - A"} << "Guest - C";
        // Twenty nines do not fit in a 64-bit integer, so the carry has to work on the digits as
        // text.
        QTest::newRow("huge number") << L{"T99999999999999999999"} << "T100000000000000000000";
    }
    void guestLabels() {
        QFETCH(QList<const char *>, labels);
        QFETCH(QString, next);
        QCOMPARE(restro::nextGuestLabel(floorTable(1, std::nullopt, "T1", labels)), next);
    }

    // With 26 guests and more the letters come round: the label is never one in use.
    void manyGuestsGetAFreeLabel() {
        // With 26 guests the letters in use are A to Y; with 27 they reach Z, with 51 AX and with
        // 60 BG. The counts lie on both sides of the point where single letters run out.
        for (const int count : {26, 27, 51, 60}) {
            RestrotableDatum table = floorTable(1, std::nullopt, "T1");
            QString letters = QStringLiteral("A");
            QSet<QString> used;
            for (int i = 0; i < count; ++i) {
                TableGuest guest;
                // The last label ends in neither a number nor letters.
                guest.guest_label = i + 1 == count ? QStringLiteral("Guest -")
                                                   : QStringLiteral("Guest - ") + letters;
                used.insert(*guest.guest_label);
                // Stepped after use, so the first guest gets A.
                letters = restro::nextAlphaLabel(letters);
                table.guests << guest;
            }
            const QString next = restro::nextGuestLabel(table);
            // The loop is not split into data rows, so the message carries the count that failed.
            QVERIFY2(!used.contains(next), qPrintable(QString::number(count) + next));
            QVERIFY(next.startsWith(QStringLiteral("Guest - ")));
        }
        // Letters carry like digits: AZ turns into BA, and when each place is Z the label grows by
        // one letter.
        QCOMPARE(restro::nextAlphaLabel(QStringLiteral("AZ")), QStringLiteral("BA"));
        QCOMPARE(restro::nextAlphaLabel(QStringLiteral("ZZ")), QStringLiteral("AAA"));
    }

    // Accepts either the digit or the word, ignoring case and surrounding spaces. Empty text and a
    // digit outside the known codes, such as 9, both fall back to "1".
    void kitchenCodes() {
        const QList<std::pair<const char *, const char *>> cases{
            {" 3 ", "3"},      {"Preparing", "2"}, {"COMPLETED", "4"},
            {"canceled", "5"}, {"", "1"},          {"9", "1"}};
        for (const auto &[raw, code] : cases) {
            QCOMPARE(restro::kitchenStatusCode(QString::fromLatin1(raw)),
                     QString::fromLatin1(code));
        }
    }

    // A sent line costs what it was sent at; the menu price only when it says nothing.
    void billItemPrice_data() {
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QString>("total");
        QTest::addColumn<QString>("qty");
        QTest::addColumn<double>("price");
        QTest::newRow("rate over a menu price of 120") << "90"
                                                       << ""
                                                       << "1" << 90.0;
        // Without a rate the price is worked back from the line's total: 250 / 2 = 125.
        QTest::newRow("total over qty") << ""
                                        << "250"
                                        << "2" << 125.0;
        // A quantity of zero must not divide; the whole total stands as the price.
        QTest::newRow("qty 0") << ""
                               << "250"
                               << "0" << 250.0;
        QTest::newRow("nothing of its own") << ""
                                            << ""
                                            << "2" << 120.0;
    }
    void billItemPrice() {
        QFETCH(QString, rate);
        QFETCH(QString, total);
        QFETCH(QString, qty);
        QFETCH(double, price);
        const restro::StockIndex stock(
            {floorRow(17, QStringLiteral("Tikka"), QStringLiteral("120"))});
        KitchenItem line;
        line.stock_id = 17;
        line.qty = qty;
        // An empty column leaves the field unset, so the line carries no rate of its own and the
        // next source of a price is tried.
        if (!rate.isEmpty()) {
            line.rate = rate;
        }
        if (!total.isEmpty()) {
            line.total_amount = total;
        }
        QCOMPARE(restro::billItemPrice(line, stock), price);
    }

    void grid() {
        // The 32 in these calls is width the cards do not get: 320 left for cards gives two
        // columns, 150 one and 500 three.
        QCOMPARE(restro::gridColumns(320 + 32), 2);
        QCOMPARE(restro::gridColumns(150 + 32), 1);
        QCOMPARE(restro::gridColumns(500 + 32), 3);
        QCOMPARE(restro::gridColumns(300 + 32), 2);  // below two columns but 300 wide
        // Uneven tables: 3 guests, none, 1, none, none.
        QList<int> estimates;
        for (const int guests : {3, 0, 1, 0, 0}) {
            estimates << restro::cardEstimate(guests);
        }
        // The estimate grows by 36 a guest, from 156 for one to 228 for three. An empty table's
        // card is estimated at 160, slightly more than a card with one guest.
        QCOMPARE(estimates, (QList<int>{228, 160, 156, 160, 160}));
        // Each card goes to the column that is shortest so far. After three cards the columns
        // stand at 228, 160 and 156, so the fourth goes to column 2, making it 316, and the fifth
        // to column 1 at 160.
        QCOMPARE(restro::placeCards(estimates, 3), (QList<int>{0, 1, 2, 2, 1}));
    }
};

// The rules need no widgets, so the test runs on a plain core application without a display.
QTEST_GUILESS_MAIN(FloorRulesTest)
#include "test_floor_rules.moc"
