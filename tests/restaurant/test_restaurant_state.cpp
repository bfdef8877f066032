/*
 * Runs a RestaurantProvider against the test server and checks the requests it sends, the state it
 * keeps and the notices another device gets. initTestCase prepares the stored preferences, the
 * shared socket and a peer socket once; init then clears the server's record and builds a new
 * provider for each test. A test may script the next replies of a route, makes a call, waits on
 * its Outcome, and compares the server's record of requests with the expected ones. Notices reach
 * the peer socket separately and gather in m_heard, so they are waited for on their own.
 */
#include <QTemporaryDir>
#include <QTest>

#include "core/preferences/PrefStore.h"
#include "core/preferences/PrefUtils.h"
#include "core/realtime/SocketIoClient.h"
#include "core/realtime/SocketManager.h"
#include "shared/CommonTestSupport.h"
#include "shared/RestaurantTestSupport.h"
#include "state/restaurant/RestaurantProvider.h"

using commontest::Outcome;
using nlohmann::ordered_json;

namespace {

// The server's scripted replies and recorded requests are kept under this token, so reset, script
// and seen must be given the same one that the provider's calls carry. The peer has its own token
// and does not mix with them.
const QString kToken = QStringLiteral("restaurant-state-test");
const QString kPeerToken = QStringLiteral("restaurant-state-peer");
const QString kBusiness = QStringLiteral("9301");

// Holds a number, a text and a rate with a fraction, so the body check can see that 12, "2" and
// 120.0 each go out in the form given.
ordered_json kotItem(const char *clientId) {
    return ordered_json{
        {"client_item_id", clientId}, {"stock_id", 12}, {"qty", "2"}, {"rate", 120.0}};
}

}  // namespace

// The restaurant state against the test server's restaurant routes; a second socket client
// plays another device of the business and hears the notices sent.
class RestaurantStateTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Lives for the whole run, while the provider below is replaced for each test.
    std::unique_ptr<SocketIoClient> m_peer;
    std::unique_ptr<RestaurantProvider> m_restaurant;
    // The first argument of each pos_update the peer received, in order of arrival. Filled from
    // the peer's handler, so it grows only while the event loop runs.
    QList<ordered_json> m_heard;
    // Passed wherever a call wants a screen. A plain QObject is enough, because the showLoading
    // set in init does not use it.
    QObject m_screen;
    // Loading dialogs opened and closed in the current test. The two are equal once each dialog
    // has been closed exactly once.
    int m_opened = 0;
    int m_closed = 0;

    // Waits for the server's acknowledgement. The value is read only after wait() succeeds, so a
    // missing answer gives false and not a read of an empty value.
    static bool join(SocketIoClient &socket, const QString &businessId) {
        Outcome<SocketAckReply> joined;
        socket.emitWithAck(QStringLiteral("join_business"),
                           ordered_json{{"businessid", businessId.toStdString()}}, nullptr,
                           joined.completion());
        return joined.wait() && joined.value->ok;
    }

    // The body of the latest request on a route, as the server received it. With no request it
    // gives an empty text, since back() on an empty array is not allowed, and the caller's
    // comparison then fails in the normal way.
    static QString lastRaw(const QString &route) {
        const ordered_json seen = restauranttest::seen(kToken, route);
        return seen.empty() ? QString() : commontest::text(seen.back()["raw"]);
    }

private Q_SLOTS:
    // The order matters: the store has to exist before the token and device id are put in it, and
    // the shared socket gets its token before it connects.
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        PrefStore::init(m_dir.filePath("preferences.json"));
        PrefUtils::setToken(kToken);
        PrefUtils::setdeviceId(QStringLiteral("dev-7"));
        SocketManager::instance().setAuthToken(kToken);
        SocketIoClient *own = SocketManager::instance().socket();
        own->connect();
        // connect() only starts the connection. The wait runs the event loop for up to 5 seconds
        // until the socket is up.
        QVERIFY(QTest::qWaitFor([own] { return own->connected(); }, 5000));

        SocketIoOptions options;
        // A token of its own makes the peer a separate client, so it can play the other device.
        options.auth = [] { return ordered_json{{"token", kPeerToken.toStdString()}}; };
        m_peer =
            std::make_unique<SocketIoClient>(qEnvironmentVariable("TANDIRO_TEST_SERVER"), options);
        m_peer->connect();
        QVERIFY(QTest::qWaitFor([this] { return m_peer->connected(); }, 5000));
        // The peer has to be in the business before a test sends anything, or it would not hear
        // that business's notices.
        QVERIFY(join(*m_peer, kBusiness));
        m_peer->on(QStringLiteral("pos_update"), this,
                   [this](const ordered_json &args, const SocketAck &) {
                       // An event without arguments is passed over, because args[0] needs an
                       // element.
                       if (args.is_array() && !args.empty()) {
                           m_heard << args[0];
                       }
                   });
    }

    // The peer's handler writes to m_heard, so the peer is dropped while the test object is still
    // whole.
    void cleanupTestCase() { m_peer.reset(); }

    // Clears what the previous test left on the server and in the counters, so that checks such as
    // one request seen or one notice heard hold for the current test alone.
    void init() {
        restauranttest::reset(kToken);
        m_heard.clear();
        m_opened = m_closed = 0;
        m_restaurant = std::make_unique<RestaurantProvider>();
        RestaurantProvider::Screens screens;
        // Returns the function that closes the dialog. Opening counts at once and closing counts
        // when the provider runs that function, so a dialog left open shows as m_closed below
        // m_opened.
        screens.showLoading = [this](QObject *) -> std::function<void()> {
            ++m_opened;
            return [this] { ++m_closed; };
        };
        m_restaurant->setScreens(std::move(screens));
        // The device id here differs from the stored "dev-7", so a test can tell which source was
        // used: the kitchen order body carries "dev-7", while the notices and the status update
        // body carry "link-dev".
        RestaurantProvider::NoticeIdentity identity;
        identity.userId = [] { return QStringLiteral("u-5"); };
        identity.deviceId = [] { return ordered_json("link-dev"); };
        m_restaurant->setNoticeIdentity(std::move(identity));
    }

    void cleanup() { m_restaurant.reset(); }

    // QUuid turns malformed text into the null id, so the first check covers the format and the
    // second the version. The last line shows that the id belongs to the provider object: a second
    // provider on the same device has another one.
    void deviceSessionIdIsAVersion4Uuid() {
        const QUuid id(m_restaurant->deviceSessionId());
        QVERIFY(!id.isNull());
        QCOMPARE(id.version(), QUuid::Random);
        QVERIFY(RestaurantProvider().deviceSessionId() != m_restaurant->deviceSessionId());
    }

    // The three loads overlap. The loading flags are checked straight after the calls, before the
    // event loop can deliver a reply, so they must be set by the call itself.
    void loadsReadTheReplies() {
        Outcome<bool> tables, kitchen, menu;
        m_restaurant->RestroTableList(kBusiness, &m_screen, false, tables.completion());
        m_restaurant->KitchenDisplayList(kBusiness, false, kitchen.completion());
        QVERIFY(m_restaurant->isKitchenLoading());
        m_restaurant->Foodmenu_labels(kBusiness, &m_screen, menu.completion());
        QVERIFY(m_restaurant->isMenuLoading());
        QVERIFY(tables.wait() && *tables.value);
        QVERIFY(kitchen.wait() && *kitchen.value);
        QVERIFY(menu.wait() && *menu.value);
        QCOMPARE(m_restaurant->tables().size(), 3);
        QCOMPARE(m_restaurant->tables()[1].table_name, QStringLiteral("T2"));
        QCOMPARE(m_restaurant->kitchenSessions()[0].tables.size(), 4);
        QCOMPARE(m_restaurant->menuLabels().size(), 2);
        QVERIFY(!m_restaurant->isKitchenLoading() && !m_restaurant->isMenuLoading());
        // The business id travels as a query parameter of the table request.
        QCOMPARE(commontest::text(restauranttest::seen(
                     kToken, QStringLiteral("tablelist"))[0]["query"]["business_id"]),
                 kBusiness);

        // A reply of the wrong kinds fails as a whole and keeps what was held.
        ordered_json broken = ordered_json::parse(R"({"success":true,"data":[{"id":"45"}]})");
        QVERIFY(
            restauranttest::script(kToken, QStringLiteral("kitchen-display"), {.body = broken}));
        Outcome<bool> again;
        m_restaurant->KitchenDisplayList(kBusiness, true, again.completion());
        // wait() succeeding means only that the completion ran. The failed read is told by its
        // value, false.
        QVERIFY(again.wait());
        QCOMPARE(*again.value, false);
        QCOMPARE(m_restaurant->kitchenSessions().size(), 1);
    }

    void aTableLoadEmptiesTheFloorUnlessSilent() {
        Outcome<bool> first;
        m_restaurant->RestroTableList(kBusiness, &m_screen, false, first.completion());
        QVERIFY(first.wait() && *first.value);
        // The delay holds the reply back while the next lines look at the state between the
        // request and its answer.
        QVERIFY(restauranttest::script(kToken, QStringLiteral("tablelist"), {.delayMs = 300}));
        Outcome<bool> loud;
        m_restaurant->RestroTableList(kBusiness, &m_screen, false, loud.completion());
        QVERIFY(m_restaurant->tables().isEmpty());
        // The success of the first load does not linger: the flag falls as soon as the new call
        // starts.
        QVERIFY(!m_restaurant->lastCallSucceeded());
        QVERIFY(loud.wait() && *loud.value);
        QCOMPARE(m_restaurant->tables().size(), 3);

        // A failed silent load keeps the floor; a failed loud one leaves it empty.
        const ordered_json refused{{"success", false}, {"message", "No tables"}};
        // Two refusals, one for the silent load and one for the loud load after it.
        QVERIFY(restauranttest::script(kToken, QStringLiteral("tablelist"),
                                       {.body = refused, .times = 2}));
        Outcome<bool> silent;
        m_restaurant->RestroTableList(kBusiness, &m_screen, true, silent.completion());
        // Looked at twice: here to see that a silent load does not empty the list when it starts,
        // and again after the refusal to see that failing does not either.
        QCOMPARE(m_restaurant->tables().size(), 3);
        QVERIFY(silent.wait() && !*silent.value);
        QCOMPARE(m_restaurant->tables().size(), 3);
        Outcome<bool> failed;
        m_restaurant->RestroTableList(kBusiness, &m_screen, false, failed.completion());
        QVERIFY(failed.wait() && !*failed.value);
        QVERIFY(m_restaurant->tables().isEmpty());
    }

    // The body as sent: ids as whole numbers when they read as such, the note only when
    // there is one, the stored device id.
    void aKitchenOrderBody_data() {
        QTest::addColumn<QString>("business");
        QTest::addColumn<QString>("session");
        QTest::addColumn<QString>("note");
        QTest::addColumn<bool>("hasNote");
        QTest::addColumn<QString>("raw");
        // The expected body is compared as raw text, so the key order and the form of numbers
        // count: 120.0 sent as 120 would fail.
        const QString items = QStringLiteral(
            R"("items":[{"client_item_id":"c1","stock_id":12,"qty":"2","rate":120.0}])");
        // The note is given but empty, and the body has no description: an empty note counts as
        // none.
        QTest::newRow("whole ids") << "12"
                                   << "45"
                                   << "" << true
                                   << R"({"business_id":12,"party_id":0,"session_id":45,)"
                                      R"("device_id":"dev-7",)" +
                                          items + "}";
        // "S-9" does not read as a whole number and stays a quoted text, while "45" in the other
        // rows is sent as 45. Here the note is not given at all.
        QTest::newRow("text session") << "12"
                                      << "S-9"
                                      << "" << false
                                      << R"({"business_id":12,"party_id":0,"session_id":"S-9",)"
                                         R"("device_id":"dev-7",)" +
                                             items + "}";
        // The description comes last, after the items.
        QTest::newRow("with a note") << "12"
                                     << "45"
                                     << "less spicy" << true
                                     << R"({"business_id":12,"party_id":0,"session_id":45,)"
                                        R"("device_id":"dev-7",)" +
                                            items + R"(,"description":"less spicy"})";
    }
    void aKitchenOrderBody() {
        QFETCH(QString, business);
        QFETCH(QString, session);
        QFETCH(QString, note);
        QFETCH(bool, hasNote);
        QFETCH(QString, raw);
        Outcome<bool> sent;
        // Guest 51 is not in the expected body, where party_id is 0. The guest id travels in the
        // notice to the other devices instead.
        m_restaurant->RestroSendKOT(business, &m_screen,
                                    hasNote ? std::optional<QString>(note) : std::nullopt, 51,
                                    {kotItem("c1")}, session, sent.completion());
        // The flag is up as soon as the call returns and down again once the completion has run.
        QVERIFY(m_restaurant->isSendingKot());
        QVERIFY(sent.wait() && *sent.value);
        QVERIFY(!m_restaurant->isSendingKot());
        QCOMPARE(lastRaw(QStringLiteral("kot")), raw);
        QVERIFY(m_restaurant->lastKotReply());
        // The provider keeps the object from the reply, so the ticket number can be read after the
        // call.
        QCOMPARE(commontest::text((*m_restaurant->lastKotReply())["kot_number"]),
                 QStringLiteral("KOT-1"));
        QCOMPARE(m_opened, 1);
        QCOMPARE(m_closed, 1);
    }

    void aKitchenOrderIsHeardByTheOtherDevice() {
        Outcome<bool> sent;
        m_restaurant->RestroSendKOT(kBusiness, &m_screen, std::nullopt, 51,
                                    {kotItem("c1"), kotItem("c2")}, QStringLiteral("45"),
                                    sent.completion());
        QVERIFY(sent.wait() && *sent.value);
        // The notice goes round through the server and may arrive after the completion, so the
        // check is repeated until it holds or times out.
        QTRY_COMPARE(m_heard.size(), 1);
        // The relay writes numbers its own way (120.0 as 120); the body above kept them.
        ordered_json items = ordered_json::array({kotItem("c1"), kotItem("c2")});
        for (ordered_json &item : items) {
            item["rate"] = 120;
        }
        // Both sides are dumped to text and ordered_json keeps the order of insertion, so the
        // order of the keys here is part of the check. The business id is a text, the guest id a
        // number.
        const ordered_json expected{
            {"user_id", "u-5"},
            {"device_session_id", m_restaurant->deviceSessionId().toStdString()},
            {"action", "sendtokot"},
            {"businessid", "9301"},
            {"guest_id", 51},
            {"items", items},
            {"device_id", "link-dev"}};
        QCOMPARE(QString::fromStdString(m_heard[0].dump()),
                 QString::fromStdString(expected.dump()));
    }

    // A reply whose data is a list still counts as success, but there is no object to keep, so
    // lastKotReply stays empty.
    void aKitchenOrderReplyWithoutAnObject() {
        const ordered_json listed{{"success", true}, {"data", ordered_json::array({1})}};
        QVERIFY(restauranttest::script(kToken, QStringLiteral("kot"), {.body = listed}));
        Outcome<bool> sent;
        m_restaurant->RestroSendKOT(kBusiness, &m_screen, std::nullopt, 51, {kotItem("c1")},
                                    QStringLiteral("45"), sent.completion());
        QVERIFY(sent.wait() && *sent.value);
        QVERIFY(!m_restaurant->lastKotReply());

        // Refused: no notice, the dialog closed.
        const ordered_json refused{{"success", false}, {"message", "Kitchen closed"}};
        QVERIFY(restauranttest::script(kToken, QStringLiteral("kot"), {.body = refused}));
        Outcome<bool> again;
        m_restaurant->RestroSendKOT(kBusiness, &m_screen, std::nullopt, 51, {kotItem("c1")},
                                    QStringLiteral("45"), again.completion());
        QVERIFY(again.wait() && !*again.value);
        // Two calls were made, one answered and one refused, and both dialogs must be closed.
        QCOMPARE(m_closed, m_opened);
        // The one notice belongs to the first order. This check passes as soon as it arrives, so
        // the count is taken again after a short wait to catch one sent for the refused order.
        QTRY_COMPARE(m_heard.size(), 1);
        QTest::qWait(100);  // a second notice would show by now: a bounded look
        QCOMPARE(m_heard.size(), 1);
    }

    void anUnmergeSendsItsFieldsAndItsNotice() {
        Outcome<bool> done;
        // The two ids are joined as "2,3" for the form field. The notice carries them both ways,
        // as that text and as a list.
        m_restaurant->RestroTableUnmerge(
            kBusiness, &m_screen, {QStringLiteral("2"), QStringLiteral("3")}, done.completion());
        QVERIFY(done.wait() && *done.value);
        QVERIFY(m_restaurant->lastCallSucceeded());
        const ordered_json seen = restauranttest::seen(kToken, QStringLiteral("unmerge"));
        QCOMPARE(seen.size(), std::size_t(1));
        QStringList fields;
        // The request is sent as form parts. Putting them into a list as name=value checks their
        // order as well, and that there are no others.
        for (const ordered_json &part : seen[0]["parts"]) {
            fields << commontest::text(part["name"]) + "=" + commontest::text(part["value"]);
        }
        QCOMPARE(fields, QStringList({"business_id=9301", "merge_table_id=2,3"}));
        QTRY_COMPARE(m_heard.size(), 1);
        const ordered_json expected{
            {"user_id", "u-5"},
            {"device_session_id", m_restaurant->deviceSessionId().toStdString()},
            {"action", "unmergetable"},
            {"businessid", "9301"},
            {"merge_table_id", "2,3"},
            {"merge_table_ids", ordered_json::array({"2", "3"})},
            {"device_id", "link-dev"}};
        QCOMPARE(QString::fromStdString(m_heard[0].dump()),
                 QString::fromStdString(expected.dump()));
        QCOMPARE(m_closed, 1);
    }

    // The item ids go to the server as one text, "17,18", and to the other devices as a list. This
    // test starts no kitchen load itself, so the request and the session checked below come from
    // the status change.
    void aKitchenStatusChangeReloadsTheKitchen() {
        Outcome<bool> done;
        m_restaurant->UpdateKitchenItemStatus(kBusiness, &m_screen,
                                              {QStringLiteral("17"), QStringLiteral("18")},
                                              QStringLiteral("3"), done.completion());
        QVERIFY(done.wait() && *done.value);
        QCOMPARE(
            lastRaw(QStringLiteral("kot/bulk/update")),
            QStringLiteral(
                R"({"item_ids":"17,18","status":"3","business_id":"9301","device_id":"link-dev"})"));
        // The kitchen view was loaded before the answer came.
        QCOMPARE(restauranttest::seen(kToken, QStringLiteral("kitchen-display")).size(),
                 std::size_t(1));
        QCOMPARE(m_restaurant->kitchenSessions().size(), 1);
        QTRY_COMPARE(m_heard.size(), 1);
        // This notice differs from the others: it has no device_session_id, and it carries the
        // business id under both business_id and businessid.
        const ordered_json expected{
            {"user_id", "u-5"},      {"action", "updatekitchen_status"},
            {"business_id", "9301"}, {"device_id", "link-dev"},
            {"businessid", "9301"},  {"item_ids", ordered_json::array({"17", "18"})},
            {"status", "3"}};
        QCOMPARE(QString::fromStdString(m_heard[0].dump()),
                 QString::fromStdString(expected.dump()));
        QCOMPARE(m_closed, 1);
    }

    // The gateway hands a refused sign-in over as the empty text.
    void anEmptyTextReplyAnswersFalse() {
        // Status 401 with an empty body. The call must still complete with false and close its
        // dialog, or the caller would wait on.
        QVERIFY(restauranttest::script(kToken, QStringLiteral("kot/bulk/update"),
                                       {.status = 401, .empty = true}));
        Outcome<bool> done;
        m_restaurant->UpdateKitchenItemStatus(kBusiness, &m_screen, {QStringLiteral("17")},
                                              QStringLiteral("3"), done.completion());
        QVERIFY(done.wait());
        QCOMPARE(*done.value, false);
        QCOMPARE(m_opened, 1);
        QCOMPARE(m_closed, 1);
        // The kitchen is reloaded only after a successful change, so no such request may have been
        // seen.
        QVERIFY(restauranttest::seen(kToken, QStringLiteral("kitchen-display")).empty());
        QTest::qWait(100);  // no notice is to follow: a bounded look
        QVERIFY(m_heard.isEmpty());
    }
};

// No window is needed, but the sockets and the waits above need an event loop, which the core
// application made here provides.
QTEST_GUILESS_MAIN(RestaurantStateTest)
#include "test_restaurant_state.moc"
