/*
 * Checks how restaurant replies are read from JSON into records and written back. Whole fixtures
 * are round-tripped first; then tables of cases each change one place in a fixture and expect
 * either an error naming that place or a certain written value. The _data functions fill those
 * tables and runCase works through them for the model given as its template argument. The
 * remaining tests read fixtures directly, for values that the written JSON does not show.
 */
#include <QTest>

#include "models/RestaurantModels.h"
#include "models/support/ModelCases.h"
#include "models/support/ReplyFixtures.h"

using cases::failsAt;
using cases::readsAs;
using namespace replyfixtures;
using rules::Json;

class RestaurantRecordsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Every key written back in order; the kitchen view drops the ticket batch keys and
    // writes the invoice date as the day alone.
    void fixturesWriteBack() {
        cases::checkRoundTrip<RestroTableListModel>("restaurant/tablelist.json");
        cases::checkRoundTrip<KitchenDisplayListModel>("restaurant/kitchen_display.json");
    }

    // A row gives its name, the JSON pointer of the place to change and the JSON text put there. A
    // failsAt row ends with the path the error must name, so "/data/1/capacity" set to a text must
    // fail at data[1].capacity. A readsAs row ends with the place to look at after writing and the
    // text expected there.
    void tableListCases_data() {
        cases::addColumns();
        failsAt("capacity as a text", "/data/1/capacity", R"("4")", "data[1].capacity");
        // Whole-number fields are strict about the form: 4.0 is refused although its value is
        // whole.
        failsAt("capacity as a fraction", "/data/0/capacity", "4.0", "data[0].capacity");
        failsAt("merge group as a text", "/data/2/merge_group_id", R"("7")",
                "data[2].merge_group_id");
        // Amounts are texts. The number 504.0 is refused, while "99.50" below comes back with its
        // last zero.
        failsAt("amount as a number", "/data/0/guests/0/bill/total_amount", "504.0",
                "data[0].guests[0].bill.total_amount");
        failsAt("guest not an object", "/data/0/guests/1", R"("52")", "data[0].guests[1]");
        failsAt("date not a date", "/data/0/createdAt", R"("yesterday")", "data[0].createdAt");
        // A missing list and a null one both read as empty, and both are written as [], so the key
        // appears even when it was not sent.
        readsAs("guests missing", "/data/0/guests", "<absent>", "/data/0/guests", "[]");
        readsAs("guests null", "/data/0/guests", "null", "/data/0/guests", "[]");
        // Unlike the guest list, a null bill stays null when written.
        readsAs("bill null", "/data/0/guests/0/bill", "null", "/data/0/guests/0/bill", "null");
        readsAs("amount as a text", "/data/0/guests/0/bill/total_amount", R"("99.50")",
                "/data/0/guests/0/bill/total_amount", R"("99.50")");
        // The time and the offset are dropped: 23:30 at +05:30 on the 7th is written as the 7th.
        readsAs("invoice date as a date-time", "/data/0/guests/0/bill/invoice_date",
                R"("2025-03-07T23:30:00.000+05:30")", "/data/0/guests/0/bill/invoice_date",
                R"("2025-03-07")");
        // Times are written with at least three decimals: none becomes .000 and .5 becomes .500,
        // while the six digits of .123456 are kept. A Z stays, and a time without a zone is
        // written without one.
        readsAs("time in UTC", "/data/0/createdAt", R"("2025-03-07T10:15:00Z")",
                "/data/0/createdAt", R"("2025-03-07T10:15:00.000Z")");
        readsAs("local time", "/data/0/createdAt", R"("2025-03-07T10:15:00.5")",
                "/data/0/createdAt", R"("2025-03-07T10:15:00.500")");
        readsAs("microseconds kept", "/data/0/createdAt", R"("2025-03-07T10:15:00.123456Z")",
                "/data/0/createdAt", R"("2025-03-07T10:15:00.123456Z")");
    }
    void tableListCases() { cases::runCase<RestroTableListModel>("restaurant/tablelist.json"); }

    void kitchenViewCases_data() {
        cases::addColumns();
        // The kitchen view takes this key in whatever JSON form it comes and writes it back
        // unchanged, whereas the table list above refuses a text here.
        readsAs("merge group as a text kept", "/data/0/tables/0/merge_group_id", R"("7")",
                "/data/0/tables/0/merge_group_id", R"("7")");
        readsAs("merge group as a list kept", "/data/0/tables/0/merge_group_id", "[1,2]",
                "/data/0/tables/0/merge_group_id", "[1,2]");
        readsAs("guest null", "/data/0/tables/0/guest", "null", "/data/0/tables/0/guest", "null");
        // The note is read but not written, so the key is expected to be gone. Its kind is still
        // checked, as the failing row for the third item shows.
        readsAs("no ticket note written",
                "/data/0/tables/0/guest/bill/items/0/kot_batch_description", R"("no onion")",
                "/data/0/tables/0/guest/bill/items/0/kot_batch_description", "<absent>");
        readsAs("closed_at kept as sent", "/data/0/closed_at", R"({"at":1})", "/data/0/closed_at",
                R"({"at":1})");
        // The error path runs through nested objects and list positions, so it names the one item
        // at fault.
        failsAt("status as a number", "/data/0/tables/1/guest/bill/items/0/kitchen_status", "3",
                "data[0].tables[1].guest.bill.items[0].kitchen_status");
        failsAt("ticket note as a number",
                "/data/0/tables/0/guest/bill/items/2/kot_batch_description", "5",
                "data[0].tables[0].guest.bill.items[2].kot_batch_description");
        failsAt("success as a text", "/success", R"("true")", "success");
    }
    void kitchenViewCases() {
        cases::runCase<KitchenDisplayListModel>("restaurant/kitchen_display.json");
    }

    // The ticket batch keys are not written back, so a round trip could not show that they were
    // read. This looks at the record itself.
    void kitchenItemKeepsTicketNote() {
        const auto reply = cases::loadFixture("restaurant/kitchen_display.json");
        QVERIFY(reply);
        const auto read = KitchenDisplayListModel::fromJson(*reply);
        QVERIFY2(read, qPrintable(read.errorText()));
        const KitchenItem &item = read->data[0].tables[0].guest->bill->items[0];
        QCOMPARE(item.kot_batch_description, QStringLiteral("less spicy"));
        QCOMPARE(item.kot_batch_code, QStringLiteral("KOT-301"));
        // A table without a guest is still listed, with an empty optional.
        QCOMPARE(read->data[0].tables[3].guest.has_value(), false);
    }

    // Label dates are held as text, not as parsed times, so different shapes pass side by side,
    // even "17". The second label has no updatedAt, and its optional stays empty.
    void menuLabelDates() {
        const auto reply = cases::loadFixture("restaurant/menu_labels.json");
        QVERIFY(reply);
        const auto read = MenuListModel::fromMap(*reply);
        QVERIFY2(read, qPrintable(read.errorText()));
        QCOMPARE(read->data.size(), 2);
        QCOMPARE(read->data[0].createdAt, QStringLiteral("2025-03-07 10:15:00"));
        QCOMPARE(read->data[0].updatedAt, QStringLiteral("2025-03-07T10:15:00.000Z"));
        QCOMPARE(read->data[0].products[0].createdAt, QStringLiteral("17"));
        QCOMPARE(read->data[1].createdAt, QStringLiteral("17"));
        QCOMPARE(read->data[1].updatedAt.has_value(), false);
        QCOMPARE(read->data[1].label_name, QStringLiteral("Breads"));
        QCOMPARE(read->data[1].status, false);

        // Changed in a copy, since the reply is read again below. One wrong kind in the second
        // label fails the whole list and does not just drop that label.
        Json broken = *reply;
        broken["data"][1]["sort_order"] = "2";
        QVERIFY(!MenuListModel::fromMap(broken));
        // A single label can also be read by itself, from its element of the list.
        const auto single = MenuListDatum::fromMap((*reply)["data"][0]);
        QVERIFY(single);
        QCOMPARE(single->id, 61);
    }
};

QTEST_GUILESS_MAIN(RestaurantRecordsTest)
#include "test_restaurant_records.moc"
