/*
 * Drives a RestaurantProvider against a test server and checks both ends of a write: the request
 * the server recorded under kToken and the notice a second socket receives. initTestCase connects
 * the app's own socket and a peer that joins both business rooms, and the peer's pos_update
 * handler fills m_heard. Before each test, init clears the server's records and the local
 * counters, selects the business and builds a new provider whose screen callbacks just record
 * their calls. A test starts an operation, waits on an Outcome for its completion, then compares
 * provider state, recorded requests and heard notices.
 */
#include <QDate>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

#include "core/preferences/PrefStore.h"
#include "core/preferences/PrefUtils.h"
#include "core/realtime/SocketIoClient.h"
#include "core/realtime/SocketManager.h"
#include "core/text/ShopClock.h"
#include "shared/BusinessTestSupport.h"
#include "shared/CommonTestSupport.h"
#include "shared/RestaurantTestSupport.h"
#include "state/AddBusinesProvider.h"
#include "state/restaurant/RestaurantProvider.h"

using commontest::Outcome;
using nlohmann::ordered_json;

namespace {

// The server's recordings and scripted replies are looked up by this token, so the preferences and
// the app's own socket must carry the same one.
const QString kToken = QStringLiteral("restaurant-writes-test");
// The peer signs in under a token of its own, so whatever is addressed to kToken, such as the
// dropped link in aNoticeWaitsForTheLink, names the device under test and not the listener.
const QString kPeerToken = QStringLiteral("restaurant-writes-peer");
// The business record's own id differs from its business_id, which every request names.
const QString kBusiness = QStringLiteral("9302");
// If an operation took the wrong id from the selected business, 17 would appear where the expected
// bodies and notices have 9302, and the comparison would fail.
constexpr qint64 kRecordId = 17;
// The two settlement tests run under this business. The peer joins its room as well, so their
// notices, or their silence, can be observed.
const QString kSettleBusiness = QStringLiteral("4601");

// ordered_json keeps insertion order, so comparing dumped texts checks key order and value kinds
// too: 4601 and "4601" give different texts.
QString dumped(const ordered_json &value) {
    return QString::fromStdString(value.dump());
}

// Writes to the app-wide container, which outlives a single test. The walk-in settlement depends
// on it: WalkinSettleBill is given no business, yet its request carries business_id=4601.
void selectBusiness(qint64 recordId, qint64 businessId) {
    MybusinessDatum business;
    business.id = recordId;
    business.business_id = businessId;
    appContainer().read(addBusinesProvider)->setSelectedBusiness(business);
}

}  // namespace

// The restaurant's writes against the test server's restaurant routes: the request each one
// sends, what it keeps, and the notice a second device of the business hears.
class RestaurantWritesTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<SocketIoClient> m_peer;
    std::unique_ptr<RestaurantProvider> m_restaurant;
    // Filled from the peer's handler, which runs on the event loop, so it grows just while a test
    // is waiting.
    QList<ordered_json> m_heard;
    QObject m_screen;
    // showLoading raises m_opened and the closer it returns raises m_closed. Equal counts mean
    // that each dialog opened so far was closed again.
    int m_opened = 0;
    int m_closed = 0;
    QStringList m_finalized;  // "orderId amount"
    QStringList m_counterPrints;
    QStringList m_settledViews;

    // Waits for the server's acknowledgement, so that no test starts before the peer is in the
    // room. The value is read after wait() has succeeded, and a refused or unanswered join gives
    // false.
    static bool join(SocketIoClient &socket, const QString &businessId) {
        Outcome<SocketAckReply> joined;
        socket.emitWithAck(QStringLiteral("join_business"),
                           ordered_json{{"businessid", businessId.toStdString()}}, nullptr,
                           joined.completion());
        return joined.wait() && joined.value->ok;
    }

    // Gives a null JSON value when nothing was recorded for the route, which callers can tell from
    // a recorded request with is_object().
    static ordered_json lastSeen(const QString &route) {
        const ordered_json seen = restauranttest::seen(kToken, route);
        return seen.empty() ? ordered_json() : seen.back();
    }

    // The notices heard so far as JSON texts, once count of them came.
    QStringList heard(int count) {
        // A timeout gives an empty list, so the caller's comparison fails. The result isn't cut to
        // count: a surplus notice arriving during the short wait below makes the list longer than
        // expected and fails an exact comparison too.
        if (!QTest::qWaitFor([&] { return m_heard.size() >= count; }, 8000)) {
            return {};
        }
        QTest::qWait(100);  // nothing more is to follow: a bounded look
        QStringList texts;
        for (const ordered_json &notice : std::as_const(m_heard)) {
            texts << dumped(notice);
        }
        return texts;
    }

    // Builds the four leading keys in the order the notices carry them; a test appends the
    // remaining keys after these, again in order. The session id is read from the current
    // provider, so this must be called while the provider that sent the notice is alive.
    ordered_json common(const char *action) const {
        return ordered_json{{"user_id", "u-5"},
                            {"device_session_id", m_restaurant->deviceSessionId().toStdString()},
                            {"action", action},
                            {"businessid", kBusiness.toStdString()}};
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        // The store is pointed at the temporary directory before the token is written, so the
        // token goes into this run's own preferences file.
        PrefStore::init(m_dir.filePath("preferences.json"));
        PrefUtils::setToken(kToken);
        SocketManager::instance().setAuthToken(kToken);
        SocketIoClient *own = SocketManager::instance().socket();
        own->connect();
        QVERIFY(QTest::qWaitFor([own] { return own->connected(); }, 5000));

        SocketIoOptions options;
        // The peer's credentials come from a callable, and the app's own socket got its token
        // before connect(), so both links have their identity ready when they open.
        options.auth = [] { return ordered_json{{"token", kPeerToken.toStdString()}}; };
        m_peer =
            std::make_unique<SocketIoClient>(qEnvironmentVariable("TANDIRO_TEST_SERVER"), options);
        m_peer->connect();
        QVERIFY(QTest::qWaitFor([this] { return m_peer->connected(); }, 5000));
        QVERIFY(join(*m_peer, kBusiness));
        QVERIFY(join(*m_peer, kSettleBusiness));
        m_peer->on(QStringLiteral("pos_update"), this,
                   [this](const ordered_json &args, const SocketAck &) {
                       // The payload is the first element of the event's argument array; an event
                       // without arguments is ignored instead of being indexed.
                       if (args.is_array() && !args.empty()) {
                           m_heard << args[0];
                       }
                   });
    }

    // The handler writes to m_heard, which is declared after m_peer and so would be destroyed
    // before it. Releasing the peer here ends the handler while the list still exists.
    void cleanupTestCase() { m_peer.reset(); }

    void init() {
        restauranttest::reset(kToken);
        // Settlements are recorded apart from the restaurant routes and need their own reset;
        // otherwise the walk-in test could count requests from an earlier run.
        call(HttpMethod::post, QStringLiteral("test/settle/reset"),
             ordered_json{{"token", kToken.toStdString()}});
        // Restores the default selection, because the settlement tests switch it to
        // kSettleBusiness and the container keeps that choice.
        selectBusiness(kRecordId, kBusiness.toLongLong());
        m_heard.clear();
        m_finalized.clear();
        m_counterPrints.clear();
        m_settledViews.clear();
        m_opened = m_closed = 0;
        // A new provider for each test means that loaded labels, tables, the merge group and the
        // busy flags don't carry over from the one before.
        m_restaurant = std::make_unique<RestaurantProvider>();
        RestaurantProvider::Screens screens;
        screens.showLoading = [this](QObject *) -> std::function<void()> {
            ++m_opened;
            return [this] { ++m_closed; };
        };
        screens.openFinalizedBill = [this](QObject *, const QString &order, const QString &amount) {
            m_finalized << order + " " + amount;
        };
        screens.printCounterBill = [this](QObject *, const QString &business,
                                          const QString &order) {
            m_counterPrints << business + " " + order;
        };
        screens.openSettledBill = [this](QObject *, const QString &order, const QString &amount) {
            m_settledViews << order + " " + amount;
        };
        m_restaurant->setScreens(std::move(screens));
        RestaurantProvider::NoticeIdentity identity;
        // These fixed identities are what common() and the expected notices contain: "u-5" as
        // user_id and "link-dev" as device_id.
        identity.userId = [] { return QStringLiteral("u-5"); };
        identity.deviceId = [] { return ordered_json("link-dev"); };
        m_restaurant->setNoticeIdentity(std::move(identity));
    }

    void cleanup() { m_restaurant.reset(); }

    // Stands among the private slots, but since it takes parameters and returns a value, Qt Test
    // doesn't run it as a test function.
    static ordered_json call(HttpMethod method, const QString &path, const ordered_json &params) {
        return commontest::call(method, path, params);
    }

    // Every operation's request as the server received it, field by field.
    void requests() {
        // Five labels have to be loaded before the rows run, because the created label's
        // sort_order follows from how many are known: 5 loaded gives "6" in the "label created"
        // row.
        QVERIFY(call(HttpMethod::post, QStringLiteral("test/restaurant/floor"),
                     ordered_json{{"token", kToken.toStdString()},
                                  {"labels", "restaurant/menu_labels_five.json"}})
                    .value("status", false));
        Outcome<bool> loaded;
        m_restaurant->Foodmenu_labels(kBusiness, &m_screen, loaded.completion());
        QVERIFY(loaded.wait() && *loaded.value);
        QCOMPARE(m_restaurant->menuLabels().size(), 5);

        using Run = std::function<void(Completion<bool>)>;
        RestaurantProvider *r = m_restaurant.get();
        QObject *s = &m_screen;
        // Wraps the finalize call so that it fits the table: its FinalizeResult is reduced to the
        // bool the rows wait for. The inner lambda copies both strings, as it runs after this call
        // has returned. Party "0" with an empty name sends party_id "0" and no party_name, while
        // an empty party with the name "Asha" sends party_id "0" plus party_name.
        const auto finalize = [r, s](const QString &partyId, const QString &name) {
            return [=](Completion<bool> done) {
                r->Kitchensettlebill(
                    QString(), kBusiness, s, QString(), QString(), 51, QString(), false, partyId,
                    QString(), name, QString(), QStringLiteral("45"), QString(),
                    [done](const RestaurantProvider::FinalizeResult &result) { done(result.ok); });
            };
        };
        // route is the name a request is recorded under and url the path it must have had. They
        // can differ: deleting a table is recorded as "table/delete" but goes to /api/pos/table/3.
        struct Row {
            const char *name;
            Run run;
            const char *route;
            QString url;
            QString sent;  // the raw JSON body, or the multipart fields
        };
        // The rows share one provider and run in this order, so state left by one row is there for
        // the next. "label created" relies on the five labels still being loaded when its turn
        // comes.
        const QList<Row> rows{
            {"guest without id",
             [=](Completion<bool> d) {
                 r->RestroAddGuest(kBusiness, s, "2", "Guest 3", "1", {}, d);
             },
             "session/open", "/api/pos/session/open",
             R"({"business_id":"9302","table_id":"1","guest_count":"2","guest_label":"Guest 3"})"},
            {"guest with an empty id",
             [=](Completion<bool> d) {
                 // An empty id is treated like no id: the body equals that of the row above, with
                 // no "id" key.
                 r->RestroAddGuest(kBusiness, s, "2", "Guest 3", "1", "", d);
             },
             "session/open", "/api/pos/session/open",
             R"({"business_id":"9302","table_id":"1","guest_count":"2","guest_label":"Guest 3"})"},
            {"guest renamed",
             [=](Completion<bool> d) {
                 // With a real id the same route renames the guest instead, and the id is appended
                 // as the last key.
                 r->RestroAddGuest(kBusiness, s, "3", "Asha", "1", "51", d);
             },
             "session/open", "/api/pos/session/open",
             R"({"business_id":"9302","table_id":"1","guest_count":"3","guest_label":"Asha","id":"51"})"},
            {"guest deleted",
             [=](Completion<bool> d) { r->RestroDeleteGuest(kBusiness, s, "45/x", d); },
             "guestdelete", "/api/pos/guestdelete/45%2Fx", "{}"},
            {"new table",
             [=](Completion<bool> d) {
                 // A new table sends no id part. The name and code are given separately and happen
                 // to be equal here.
                 r->RestroTableCreate(kBusiness, "4", s, "Table - C", "Table - C", {}, d);
             },
             "upsert", "/api/pos/upsert",
             "business_id=9302|table_name=Table - C|is_active=0|capacity=4|table_code=Table - "
             "C|floor=0"},
            {"table edited",
             [=](Completion<bool> d) {
                 // With an id, the part comes between is_active and capacity. A capacity of "0" is
                 // still sent, not dropped as if it were unset.
                 r->RestroTableCreate(kBusiness, "0", s, "Patio", "Patio", "2", d);
             },
             "upsert", "/api/pos/upsert",
             "business_id=9302|table_name=Patio|is_active=0|id=2|capacity=0|table_code=Patio|floor="
             "0"},
            {"table deleted",
             [=](Completion<bool> d) { r->RestroDeleteTable(kBusiness, s, "3", d); },
             "table/delete", "/api/pos/table/3", R"({"business_id":"9302"})"},
            {"merge",
             [=](Completion<bool> d) {
                 // The merged tables travel as one comma-joined string, so the list "3", "7"
                 // becomes "3,7".
                 r->RestroTableMerge(kBusiness, s, "1", {"3", "7"}, d);
             },
             "merge", "/api/pos/table/merge",
             R"({"business_id":"9302","merge_table_id":"3,7","current_table_id":"1"})"},
            {"finalize with party 0", finalize("0", ""), "finalize",
             "/api/pos/kot/session/45/finalize",
             R"({"item_id":"45","business_id":"9302","paid":false,"party_id":"0"})"},
            {"finalize without party", finalize("", "Asha"), "finalize",
             "/api/pos/kot/session/45/finalize",
             R"({"item_id":"45","business_id":"9302","paid":false,"party_id":"0","party_name":"Asha"})"},
            {"label created",
             [=](Completion<bool> d) {
                 // Product ids keep the caller's order, 405 before 404, and are sent as numbers,
                 // while sort_order is sent as text.
                 r->MenulablesCreate(kBusiness, s, "Soup", {405, 404}, d);
             },
             "menu_labels/create", "/api/menu_labels",
             R"({"business_id":"9302","label_name":"Soup","sort_order":"6","status":true,"product_ids":[405,404]})"},
            {"label updated",
             [=](Completion<bool> d) { r->MenulablesUpdate(s, "Soups", "62", {401}, "2", d); },
             "menu_labels/update", "/api/menu_labels/62",
             R"({"label_name":"Soups","sort_order":"2","status":true,"product_ids":[401]})"},
            {"labels reordered",
             [=](Completion<bool> d) {
                 r->MenulablesReorder(kBusiness, s, {63, 61, 62}, d);
             },
             "menu_labels/reorder", "/api/menu_labels/reorder",
             R"({"business_id":"9302","ordered_ids":[63,61,62]})"},
        };
        for (const Row &row : rows) {
            // The counter runs on across the rows, so each row is judged by the difference from
            // this starting value.
            const int before = m_opened;
            Outcome<bool> done;
            row.run(done.completion());
            QVERIFY2(done.wait() && *done.value, row.name);
            // The latest record is taken because several rows share a route: session/open is used
            // by the first three, and an older entry would describe another row.
            const ordered_json seen = lastSeen(QString::fromLatin1(row.route));
            QVERIFY2(seen.is_object(), row.name);
            // The address is compared in its encoded form: guest id "45/x" must arrive as 45%2Fx,
            // a single path segment, and not be split at the slash.
            QCOMPARE(commontest::text(seen["url"]), row.url);
            QString sent;
            // Multipart requests are compared as their fields joined by "|", others by their raw
            // text. Both forms keep the order in which the values were sent.
            if (seen["parts"].is_array()) {
                sent = businesstest::partsOf(seen).join(QLatin1Char('|'));
            } else {
                sent = commontest::text(seen["raw"]);
            }
            QCOMPARE(sent, row.sent);
            QCOMPARE(m_closed, m_opened);
            // The finalize has no loading dialog; the others one each.
            QCOMPARE(m_opened - before, QString::fromLatin1(row.route) == "finalize" ? 0 : 1);
        }
        QVERIFY(!m_restaurant->isAddingGuest() && !m_restaurant->isSavingTable() &&
                !m_restaurant->isDeletingTable() && !m_restaurant->isFinalizing());
    }

    // What the accepted writes keep: the guest, the merge group, the created label and the
    // labels in their returned order (no sort order counting as 0).
    void acceptedWritesKeepTheirResults() {
        Outcome<bool> guest;
        m_restaurant->RestroAddGuest(kBusiness, &m_screen, "2", "Guest 9", "1", {},
                                     guest.completion());
        // The flag must be set as soon as the call returns. It is read before the wait below,
        // which lets the reply in.
        QVERIFY(m_restaurant->isAddingGuest());
        QVERIFY(guest.wait() && *guest.value);
        QVERIFY(m_restaurant->lastAddedGuest());
        // The ids come from the server's reply, as the request had none; the label and the seat
        // count match what was sent.
        QCOMPARE(m_restaurant->lastAddedGuest()->id, 901);
        QCOMPARE(m_restaurant->lastAddedGuest()->session_id, 1601);
        QCOMPARE(m_restaurant->lastAddedGuest()->guest_label, QStringLiteral("Guest 9"));
        QCOMPARE(m_restaurant->lastAddedGuest()->seats, 2);

        Outcome<bool> merged;
        m_restaurant->RestroTableMerge(kBusiness, &m_screen, "1", {"2"}, merged.completion());
        // The group id is unknown until the reply brings it, so it is still unset while the
        // request is under way.
        QVERIFY(!m_restaurant->mergeGroupId());
        QVERIFY(merged.wait() && *merged.value);
        QCOMPARE(m_restaurant->mergeGroupId(), 9);

        Outcome<bool> created;
        m_restaurant->MenulablesCreate(kBusiness, &m_screen, "Soup", {}, created.completion());
        QVERIFY(created.wait() && *created.value);
        QVERIFY(m_restaurant->lastCreatedLabel());
        QCOMPARE(m_restaurant->lastCreatedLabel()->label_name, QStringLiteral("Soup"));
        // Reloaded after the save: the server's three labels.
        QCOMPARE(m_restaurant->menuLabels().size(), 3);
        QVERIFY(!restauranttest::seen(kToken, "menu_labels").empty());

        // The reply lists B, A, None with sort orders 2, 1 and none. Counting the absent one as 0
        // gives None (0), A (1), B (2), which is the order checked below, and not the order of the
        // reply.
        const ordered_json reordered = ordered_json::parse(
            R"({"success":true,"data":[{"id":1,"label_name":"B","sort_order":2},
                {"id":2,"label_name":"A","sort_order":1},{"id":3,"label_name":"None"}]})");
        QVERIFY(restauranttest::script(kToken, "menu_labels/reorder", {.body = reordered}));
        Outcome<bool> order;
        m_restaurant->MenulablesReorder(kBusiness, &m_screen, {3, 2, 1}, order.completion());
        QVERIFY(order.wait() && *order.value);
        QStringList names;
        for (const MenuListDatum &label : m_restaurant->menuLabels()) {
            names << label.label_name.value_or(QString());
        }
        QCOMPARE(names, QStringList({"None", "A", "B"}));
    }

    // A success whose reply carries no message is a success: reloaded and told.
    void aSuccessWithoutMessageStillCounts() {
        // Each of the four routes is scripted to answer with nothing but the success flag, so an
        // operation that insisted on a message or a data field would report failure here.
        const ordered_json bare{{"success", true}};
        QVERIFY(restauranttest::script(kToken, "upsert", {.body = bare}));
        QVERIFY(restauranttest::script(kToken, "table/delete", {.body = bare}));
        QVERIFY(restauranttest::script(kToken, "guestdelete", {.body = bare}));
        QVERIFY(restauranttest::script(kToken, "merge", {.body = bare}));
        Outcome<bool> created, deleted, guest, merged;
        m_restaurant->RestroTableCreate(kBusiness, "4", &m_screen, "T9", "T9", {},
                                        created.completion());
        QVERIFY(created.wait() && *created.value);
        m_restaurant->RestroDeleteTable(kBusiness, &m_screen, "1", deleted.completion());
        QVERIFY(deleted.wait() && *deleted.value);
        m_restaurant->RestroDeleteGuest(kBusiness, &m_screen, "45", guest.completion());
        QVERIFY(guest.wait() && *guest.value);
        m_restaurant->RestroTableMerge(kBusiness, &m_screen, "1", {"2"}, merged.completion());
        QVERIFY(merged.wait() && *merged.value);
        // The bare reply names no group, so none is kept although the merge succeeded.
        QVERIFY(!m_restaurant->mergeGroupId());
        // The four writes cause three table list requests in total. Completion doesn't wait for
        // those reloads, so the count is polled until it is reached.
        QTRY_COMPARE(restauranttest::seen(kToken, "tablelist").size(), std::size_t(3));
        const QStringList notices = heard(4);
        QCOMPARE(notices.size(), 4);
        // Each write was awaited before the next began, so the notices arrive in call order.
        // Creating and deleting a table both announce themselves as "addguest", which is why the
        // first two look alike.
        QVERIFY(notices[0].contains(R"("action":"addguest")"));
        QVERIFY(notices[1].contains(R"("action":"addguest")"));
        QVERIFY(notices[2].contains(R"("action":"deleteguest")"));
        QVERIFY(notices[3].contains(R"("action":"mergetable")"));
    }

    // Refusals and unreadable replies answer false and tell nobody.
    void refusedWritesSendNoNotice() {
        const ordered_json refused{{"success", false}, {"message", "No such table"}};
        QVERIFY(restauranttest::script(kToken, "upsert", {.body = refused}));
        // The failures take different shapes: a readable reply with success false, a 500 with an
        // empty body and, for session/open, an array where an object is expected. Each must end in
        // a completion with false, not in a wait without end.
        QVERIFY(restauranttest::script(kToken, "merge", {.status = 500, .empty = true}));
        QVERIFY(restauranttest::script(kToken, "finalize", {.body = refused}));
        QVERIFY(restauranttest::script(kToken, "session/open", {.body = ordered_json::array()}));
        Outcome<bool> created, merged, guest;
        m_restaurant->RestroTableCreate(kBusiness, "4", &m_screen, "T9", "T9", {},
                                        created.completion());
        QVERIFY(created.wait() && !*created.value);
        m_restaurant->RestroTableMerge(kBusiness, &m_screen, "1", {"2"}, merged.completion());
        QVERIFY(merged.wait() && !*merged.value);
        m_restaurant->RestroAddGuest(kBusiness, &m_screen, "2", "G", "1", {}, guest.completion());
        QVERIFY(guest.wait() && !*guest.value);
        Outcome<RestaurantProvider::FinalizeResult> finalized;
        // This is a paid finalize, which on success would open the bill view; m_finalized staying
        // empty below shows that the refusal stopped it.
        m_restaurant->Kitchensettlebill({}, kBusiness, &m_screen, {}, {}, 51, {}, true, {}, {}, {},
                                        {}, "45", {}, finalized.completion());
        QVERIFY(finalized.wait());
        QVERIFY(!finalized.value->ok);
        QCOMPARE(finalized.value->message, QStringLiteral("No such table"));
        // The busy flags must drop after a failure as well, or the screen would keep showing the
        // operation as running.
        QVERIFY(!m_restaurant->isFinalizing() && !m_restaurant->isSavingTable());
        QCOMPARE(m_closed, m_opened);
        // A refusal without a message still says what failed.
        QVERIFY(restauranttest::script(kToken, "finalize", {.body = ordered_json{{"success", 0}}}));
        Outcome<RestaurantProvider::FinalizeResult> again;
        m_restaurant->Kitchensettlebill({}, kBusiness, &m_screen, {}, {}, 51, {}, true, {}, {}, {},
                                        {}, "45", {}, again.completion());
        QVERIFY(again.wait());
        QCOMPARE(again.value->message, QStringLiteral("Failed to settle bill"));
        QTest::qWait(300);  // no notice and no reload are to follow: a bounded look
        // m_heard is read directly because heard() waits for a number of notices to come and can't
        // show that none did.
        QVERIFY(m_heard.isEmpty());
        QVERIFY(m_finalized.isEmpty());
        QVERIFY(restauranttest::seen(kToken, "tablelist").empty());
    }

    // The notices as the other device hears them: keys in order, values of their kinds.
    void notices() {
        Outcome<bool> created;
        // An id makes this an edit of table 2, and it is announced with the same "addguest" action
        // as a new table.
        m_restaurant->RestroTableCreate(kBusiness, "4", &m_screen, "T9", "T9", "2",
                                        created.completion());
        QVERIFY(created.wait() && *created.value);
        Outcome<bool> merged;
        m_restaurant->RestroTableMerge(kBusiness, &m_screen, "1", {"3", "7"}, merged.completion());
        QVERIFY(merged.wait() && *merged.value);
        Outcome<bool> deleted;
        m_restaurant->RestroDeleteGuest(kBusiness, &m_screen, "45", deleted.completion());
        QVERIFY(deleted.wait() && *deleted.value);

        // device_id is appended last, after the fields particular to the action. The merge notice
        // names its tables twice: joined as "3,7" and as an array of strings.
        ordered_json addguest = common("addguest");
        addguest["device_id"] = "link-dev";
        ordered_json merge = common("mergetable");
        merge["current_table_id"] = "1";
        merge["merge_table_id"] = "3,7";
        merge["merge_table_ids"] = ordered_json::array({"3", "7"});
        merge["device_id"] = "link-dev";
        ordered_json guest = common("deleteguest");
        guest["guest_id"] = "45";
        guest["device_id"] = "link-dev";
        QCOMPARE(heard(3), QStringList({dumped(addguest), dumped(merge), dumped(guest)}));
    }

    // Paid at the table: the guest leaves the floor, the sale bills reload, "settlebill"
    // then "invoice_update" go out and the bill view opens paid in cash.
    void aPaidFinalize() {
        Outcome<bool> tables;
        // The tables must be loaded first, since the finalize removes the guest from the list held
        // in memory: table 0 goes from two guests to one without a further load in this test.
        m_restaurant->RestroTableList(kBusiness, &m_screen, false, tables.completion());
        QVERIFY(tables.wait() && *tables.value);
        QCOMPARE(m_restaurant->tables()[0].guests.size(), 2);
        Outcome<RestaurantProvider::FinalizeResult> done;
        // The call names guest 51, paid true, party "77" and session "45". The reply then supplies
        // the order id and amount that reach the bill view.
        m_restaurant->Kitchensettlebill({}, kBusiness, &m_screen, {}, {}, 51, {}, true, "77", {},
                                        {}, {}, "45", {}, done.completion());
        QVERIFY(m_restaurant->isFinalizing());
        QVERIFY(done.wait() && done.value->ok);
        QCOMPARE(m_restaurant->tables()[0].guests.size(), 1);
        QCOMPARE(m_finalized, QStringList({"ORD-45 504.00"}));
        QVERIFY(m_counterPrints.isEmpty());
        QVERIFY(commontest::text(lastSeen("finalize")["raw"])
                    .contains(R"("paid":true,"party_id":"77")"));

        ordered_json settle = common("settlebill");
        // The guest id is a number here, whereas "deleteguest" sends it as a string; the text
        // comparison would fail if the two kinds were mixed up.
        settle["guest_id"] = 51;
        settle["session_id"] = "45";
        settle["device_id"] = "link-dev";
        ordered_json invoice = common("invoice_update");
        invoice["order_id"] = "ORD-45";
        invoice["status"] = "1";
        QCOMPARE(heard(2), QStringList({dumped(settle), dumped(invoice)}));
    }

    // Asked for at the counter: only "settlebill", and the counter prints the bill.
    void aCounterFinalize() {
        Outcome<RestaurantProvider::FinalizeResult> done;
        // No guest id is given. The notice then carries guest_id as null, so the key stays present
        // for the receiver. Paid being false is what sends the bill to the counter printer instead
        // of the bill view.
        m_restaurant->Kitchensettlebill({}, kBusiness, &m_screen, {}, {}, std::nullopt, {}, false,
                                        {}, {}, {}, {}, "46", {}, done.completion());
        QVERIFY(done.wait() && done.value->ok);
        QCOMPARE(m_counterPrints, QStringList({"9302 ORD-46"}));
        QVERIFY(m_finalized.isEmpty());
        ordered_json settle = common("settlebill");
        settle["guest_id"] = nullptr;
        settle["session_id"] = "46";
        settle["device_id"] = "link-dev";
        QCOMPARE(heard(1), QStringList({dumped(settle)}));
    }

    // A table bill settled: "settlement_done" with the business as a number and the tables
    // reloaded; a settlement whose reply says nothing of what was received opens no bill
    // view.
    void aTableBillSettlement() {
        selectBusiness(kRecordId, kSettleBusiness.toLongLong());
        // The nested braces make an array holding one object: the innermost pairs start with
        // strings, so the library reads them as members of an object.
        const ordered_json payments = ordered_json::array({{{"payment_mode", 1}, {"amount", 100}}});
        Outcome<bool> settled;
        m_restaurant->SettleBill(4601, &m_screen, "ORD-4502", payments, Decimal::fromWhole(100),
                                 settled.completion());
        QVERIFY(settled.wait() && *settled.value);
        // The whole amount 100 reaches the view as text with two decimals.
        QCOMPARE(m_settledViews, QStringList({"ORD-4502 100.00"}));
        // Written out by hand because common() doesn't fit: the business is the number 4601, not
        // text, and neither the session id nor the device id is sent.
        const ordered_json done{{"user_id", "u-5"},
                                {"action", "settlement_done"},
                                {"businessid", 4601},
                                {"orderId", "ORD-4502"}};
        QCOMPARE(heard(1), QStringList({dumped(done)}));
        // The guest's seats are free: the floor of this device reloads its tables.
        QTRY_COMPARE(restauranttest::seen(kToken, "tablelist").size(), std::size_t(1));

        Outcome<bool> quiet;
        m_restaurant->SettleBill(4601, &m_screen, "ORD-4503-QUIET", payments,
                                 Decimal::fromWhole(100), quiet.completion());
        QVERIFY(quiet.wait() && *quiet.value);
        // The count stays at the 1 left by the first settlement, so the second opened nothing
        // although it completed with true.
        QCOMPARE(m_settledViews.size(), 1);
        QVERIFY(m_restaurant->receivedAmount().isEmpty());
    }

    // A walk-in bill over two payments: one field per key, the reference only where typed.
    void aWalkInSettlement() {
        selectBusiness(kRecordId, kSettleBusiness.toLongLong());
        const ordered_json payments = ordered_json::parse(
            R"([{"payment_mode_id":1,"amount":100},{"payment_mode_id":2,"amount":50.5,"utr":"UTR7"}])");
        Outcome<bool> settled;
        // The amount equals the sum of the two payments, 100 + 50.5 = 150.5. parse() returns
        // something that has to be dereferenced, which suits a literal known to be valid.
        m_restaurant->WalkinSettleBill(4521, &m_screen, payments, *Decimal::parse("150.5"),
                                       settled.completion());
        QVERIFY(settled.wait() && *settled.value);
        const ordered_json seen = call(HttpMethod::get, QStringLiteral("test/settle/seen"),
                                       ordered_json{{"token", kToken.toStdString()}});
        QCOMPARE(seen["walkin"].size(), std::size_t(1));
        QStringList names;
        for (const auto &[name, value] : seen["walkin"][0].items()) {
            names << QString::fromStdString(name) + "=" + commontest::text(value);
        }
        // Fields are compared in sending order. Payments are flattened with an index from 0, and
        // the first, which has no reference, gets no utr field at all. The date comes from
        // ShopClock, so the expectation uses the same clock and not the system date.
        QCOMPARE(
            names,
            QStringList(
                {"bill_id=4521", "payments[0][payment_mode_id]=1", "payments[0][amount]=100",
                 "payments[1][payment_mode_id]=2", "payments[1][amount]=50.5",
                 "payments[1][utr]=UTR7", "business_id=4601",
                 "payment_date=" + ShopClock::today().toString(QStringLiteral("yyyy-MM-dd"))}));
        QTest::qWait(200);  // no notice is to follow: a bounded look
        QVERIFY(m_heard.isEmpty());
    }

    // A notice sent while the link is down goes out once it is back.
    void aNoticeWaitsForTheLink() {
        SocketIoClient *own = SocketManager::instance().socket();
        bool down = false;
        // Listening starts before the link is dropped, so the disconnect can't slip by. The
        // handler refers to the local flag and must therefore be removed with off() before this
        // function returns.
        const quint64 listener =
            own->on(QStringLiteral("disconnect"), this,
                    [&down](const ordered_json &, const SocketAck &) { down = true; });
        call(HttpMethod::post, QStringLiteral("test/socket/drop"),
             ordered_json{{"token", kToken.toStdString()}, {"mode", "transport"}});
        QVERIFY(QTest::qWaitFor([&down] { return down; }, 5000));
        own->off(listener);
        // The merge has to start while the link is still down; were it already back, the notice
        // could go straight out and the test would show nothing about waiting.
        QVERIFY(!own->connected());
        Outcome<bool> merged;
        // The write itself goes over HTTP and succeeds without the socket, so its notice is raised
        // with no link to carry it.
        m_restaurant->RestroTableMerge(kBusiness, &m_screen, "1", {"2"}, merged.completion());
        QVERIFY(merged.wait() && *merged.value);
        QVERIFY(QTest::qWaitFor([own] { return own->connected(); }, 15000));
        // The peer's own connection stayed up, so exactly one notice should reach it: neither lost
        // during the gap nor repeated after the reconnect.
        const QStringList notices = heard(1);
        QCOMPARE(notices.size(), 1);
        QVERIFY(notices[0].contains(R"("action":"mergetable")"));
    }
};

// Runs with a core application and its event loop but no GUI. The moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(RestaurantWritesTest)
#include "test_restaurant_writes.moc"
