/*
 * Checks the edits a RestaurantProvider makes to the floor tables and kitchen sessions it already
 * holds. Before each test, init builds a new provider and fills both lists from JSON fixtures, so
 * a test may change them freely. A test then makes its local edits and looks at the held records,
 * the client ids remembered for sent lines and the number of changed signals. The kitchen bills
 * are reached through bill(), which searches the sessions anew at each call.
 */
#include <QSignalSpy>
#include <QTest>

#include <chrono>

#include "models/support/ModelCases.h"
#include "state/restaurant/RestaurantProvider.h"

using nlohmann::ordered_json;

namespace {

// Microseconds, because the ids given to added lines are on this scale. A test reads it before and
// after the call, so the id is checked against a range and not a fixed value.
qint64 microsNow() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace

// The local patches over the floor and the kitchen view as the fixtures hold them.
class RestaurantPatchesTest : public QObject {
    Q_OBJECT

    std::unique_ptr<RestaurantProvider> m_restaurant;

    // Walks sessions, then tables, and returns the first bill of that guest, or null when the
    // guest is not held or has no bill. The pointer leads into the provider's own lists, so look
    // the bill up again after an edit that may move or drop it.
    const KitchenBill *bill(qint64 guestId) const {
        for (const KitchenDisplayDatum &session : m_restaurant->kitchenSessions()) {
            for (const KitchenDisplayTable &table : session.tables) {
                if (table.guest && table.guest->id == guestId && table.guest->bill) {
                    return &*table.guest->bill;
                }
            }
        }
        return nullptr;
    }

private Q_SLOTS:
    void init() {
        m_restaurant = std::make_unique<RestaurantProvider>();
        const auto tables = cases::loadFixture("restaurant/tablelist.json");
        const auto kitchen = cases::loadFixture("restaurant/kitchen_display.json");
        QVERIFY(tables && kitchen);
        // Both accessors give a reference to the provider's own list, so these assignments set its
        // state directly, without a load.
        m_restaurant->tables() = RestroTableListModel::fromJson(*tables).value().data;
        m_restaurant->kitchenSessions() = KitchenDisplayListModel::fromJson(*kitchen).value().data;
    }

    // Guest 51 starts with five items, so the three added lines land at 5, 6 and 7. The first id
    // is the negated clock and the next ones count down: a clock of 1000 would give -1000, -1001
    // and -1002.
    void sentItemsGetNegativeIdsFromTheClock() {
        QSignalSpy changed(m_restaurant.get(), &RestaurantProvider::changed);
        const qint64 before = microsNow();
        // One full line, one with a client id alone, and one whose client id is the number 3,
        // which is remembered below as the text "3".
        QVERIFY(m_restaurant->AddSentItemsLocal(
            51, {ordered_json{{"client_item_id", "c1"},
                              {"product_name", "Soup"},
                              {"qty", 2},
                              {"rate", 120.0},
                              {"unit_id", "3"}},
                 ordered_json{{"client_item_id", "c2"}}, ordered_json{{"client_item_id", 3}}}));
        const qint64 after = microsNow();
        // One signal for the whole batch, not one for each line.
        QCOMPARE(changed.count(), 1);
        const QList<KitchenItem> &items = bill(51)->items;
        QCOMPARE(items.size(), 8);
        const qint64 t = -*items[5].id;
        QVERIFY(t >= before && t <= after);
        QCOMPARE(*items[6].id, -t - 1);
        QCOMPARE(*items[7].id, -t - 2);
        // The sent line names no status and gets "1". Quantity and rate turn into text that keeps
        // the form of the number, 2 as "2" and 120.0 as "120.0", while the text unit "3" turns
        // into the number 3.
        QCOMPARE(items[5].kitchen_status, QStringLiteral("1"));
        QCOMPARE(items[5].product_name, QStringLiteral("Soup"));
        QCOMPARE(items[5].qty, QStringLiteral("2"));
        QCOMPARE(items[5].rate, QStringLiteral("120.0"));
        QCOMPARE(cases::difference(items[5].unit_id, ordered_json(3)), QString());
        // The creation time comes from the same clock reading as the id, cut from microseconds to
        // milliseconds: 5000123 would give 5000.
        QCOMPARE(items[5].createdAt->toQDateTime().toMSecsSinceEpoch(), t / 1000);
        QCOMPARE(m_restaurant->sentClientItemIds(), QSet<QString>({"c1", "c2", "3"}));
    }

    // A repeated client id still answers true but adds nothing and sends no signal. The spy is
    // made after the first add, so it counts the repeat alone.
    void eachClientLineIsAddedOnce() {
        const ordered_json line{{"client_item_id", "c1"}};
        QVERIFY(m_restaurant->AddSentItemsLocal(51, {line}));
        QSignalSpy changed(m_restaurant.get(), &RestaurantProvider::changed);
        QVERIFY(m_restaurant->AddSentItemsLocal(51, {line}));
        QCOMPARE(changed.count(), 0);
        QCOMPARE(bill(51)->items.size(), 6);
        // Without a client id a line is added every time.
        QVERIFY(m_restaurant->AddSentItemsLocal(51, {ordered_json::object()}));
        QVERIFY(m_restaurant->AddSentItemsLocal(51, {ordered_json::object()}));
        QCOMPARE(bill(51)->items.size(), 8);
    }

    // The kitchen flag falls back to 1 when it is absent or unreadable, yet the text "0" counts as
    // 0. A stock id may be a whole number or its text; 12.5 is not cut to 12 but leaves the field
    // empty.
    void sentNumbersAreReadLeniently_data() {
        QTest::addColumn<QString>("map");
        QTest::addColumn<qint64>("iskot");
        QTest::addColumn<qint64>("stock");  // -1: none
        QTest::newRow("kitchen flag absent") << R"({"stock_id":12})" << qint64(1) << qint64(12);
        QTest::newRow("kitchen flag text 0") << R"({"iskot_allow":"0"})" << qint64(0) << qint64(-1);
        QTest::newRow("kitchen flag not a number")
            << R"({"iskot_allow":"yes"})" << qint64(1) << qint64(-1);
        QTest::newRow("stock id text") << R"({"stock_id":"12"})" << qint64(1) << qint64(12);
        QTest::newRow("stock id fraction") << R"({"stock_id":12.5})" << qint64(1) << qint64(-1);
    }
    void sentNumbersAreReadLeniently() {
        QFETCH(QString, map);
        QFETCH(qint64, iskot);
        QFETCH(qint64, stock);
        QVERIFY(m_restaurant->AddSentItemsLocal(52, {ordered_json::parse(map.toStdString())}));
        const KitchenItem &item = bill(52)->items.last();
        QCOMPARE(item.iskot_allow, iskot);
        QCOMPARE(item.stock_id, stock < 0 ? std::optional<qint64>() : stock);
    }

    // A refused add must not remember its client id, or a later add of the same line would be
    // skipped as already sent.
    void aGuestNotHeldChangesNothing() {
        QSignalSpy changed(m_restaurant.get(), &RestaurantProvider::changed);
        QVERIFY(!m_restaurant->AddSentItemsLocal(77, {ordered_json{{"client_item_id", "c9"}}}));
        // A guest held without a bill.
        m_restaurant->kitchenSessions()[0].tables[0].guest->bill.reset();
        QVERIFY(!m_restaurant->AddSentItemsLocal(51, {ordered_json{{"client_item_id", "c9"}}}));
        QCOMPARE(changed.count(), 0);
        QVERIFY(m_restaurant->sentClientItemIds().isEmpty());
    }

    // The ids come as text and are matched across bills: the two named here reach an item of guest
    // 51 and one of guest 52, while the second item of guest 51 keeps "2".
    void kitchenStatusChangesTheNamedItems() {
        QSignalSpy changed(m_restaurant.get(), &RestaurantProvider::changed);
        m_restaurant->UpdateKitchenItemStatusLocal({"17", "22"}, QStringLiteral("3"));
        QCOMPARE(bill(51)->items[0].kitchen_status, QStringLiteral("3"));
        QCOMPARE(bill(51)->items[1].kitchen_status, QStringLiteral("2"));
        QCOMPARE(bill(52)->items[0].kitchen_status, QStringLiteral("3"));
        m_restaurant->UpdateKitchenItemStatusLocal({"999"}, QStringLiteral("4"));
        // The signal follows the call and not the items: the first call named two items, and two
        // calls give 2.
        QCOMPARE(changed.count(), 2);
    }

    void aSettledGuestLeavesEverySession() {
        // The guest listed in a second session too.
        KitchenDisplayDatum second = m_restaurant->kitchenSessions()[0];
        // A copy under another id, so guest 51 is now listed in two sessions and both must be
        // cleaned.
        second.id = 46;
        m_restaurant->kitchenSessions().append(second);
        m_restaurant->markGuestSettled(51);
        for (const KitchenDisplayDatum &session : m_restaurant->kitchenSessions()) {
            QCOMPARE(session.tables.size(), 3);
        }
        // The kitchen view loses the whole table entry of guest 51, whereas the floor table stays
        // and loses only that guest, leaving 52.
        QVERIFY(bill(51) == nullptr && bill(52) != nullptr);
        QCOMPARE(m_restaurant->tables()[0].guests.size(), 1);
        QCOMPARE(m_restaurant->tables()[0].guests[0].id, 52);
    }

    // Both tables now hold the same two guests. The removal stops at the first table with the
    // order, so the guest counts become 1 and 2. An unknown order sends no signal, and the count
    // stays at 1.
    void aSettledOrderLeavesTheFirstTableOnly() {
        // The same order seated at T2 as well.
        m_restaurant->tables()[1].guests = m_restaurant->tables()[0].guests;
        QSignalSpy changed(m_restaurant.get(), &RestaurantProvider::changed);
        m_restaurant->remove_table_guest(QStringLiteral("ORD-802"));
        QCOMPARE(m_restaurant->tables()[0].guests.size(), 1);
        QCOMPARE(m_restaurant->tables()[1].guests.size(), 2);
        QCOMPARE(changed.count(), 1);
        m_restaurant->remove_table_guest(QStringLiteral("ORD-000"));
        QCOMPARE(changed.count(), 1);
    }
};

// The moc file included after this line is needed because the Q_OBJECT class is defined in a .cpp;
// without it the test does not link.
QTEST_GUILESS_MAIN(RestaurantPatchesTest)
#include "test_restaurant_patches.moc"
