/*
 * Checks what this device's business and restaurant state do when a pos_update notice arrives over
 * the socket. Before each row, init settles both connections, loads bills, floor and kitchen for
 * business 9201, then has the test server refuse further floor and kitchen loads. A row sends one
 * notice from the peer connection, waits until this device has counted it, moves the manual clock
 * by two seconds and compares a text list of effects. That list is drawn from the server's request
 * logs and from the state still held, so the baselines must be taken in init, before the notice is
 * sent.
 */
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

#include "core/preferences/PrefStore.h"
#include "core/preferences/PrefUtils.h"
#include "core/realtime/SocketIoClient.h"
#include "core/realtime/SocketManager.h"
#include "shared/BillsTestSupport.h"
#include "shared/BusinessTestSupport.h"
#include "shared/ManualTimers.h"
#include "shared/RestaurantTestSupport.h"
#include "state/AddBusinesProvider.h"
#include "state/restaurant/RestaurantProvider.h"

using commontest::Done;
using commontest::Outcome;
using nlohmann::ordered_json;

namespace {

// The server keeps this test's scripts and request logs under this token, so the preferences and
// this device's socket both carry it. The peer signs in with the other one.
const QString kToken = QStringLiteral("change-notices-test");
const QString kPeerToken = QStringLiteral("change-notices-peer");
// The rooms this device joins: the fixture's two businesses, one the account does not
// have, and the room of notices that name none.
const char *const kBusinessIds[] = {"9201", "9202", "9299", ""};

QString joinedEffects(const QStringList &effects) {
    return effects.join(QStringLiteral(" | "));
}

}  // namespace

// Notices come from a second device: a socket client of its own, relayed by the test
// server to this device's connection, which joined the businesses' rooms.
class ChangeNoticesTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<SocketIoClient> m_peer;
    std::unique_ptr<AddBusinesProvider> m_provider;
    std::unique_ptr<RestaurantProvider> m_restaurant;
    // Item id -> kitchen status as loaded.
    QHash<qint64, QString> m_loadedStatus;
    // Not owned: init hands the timers to m_provider, so this pointer is good only until cleanup
    // resets the provider.
    ManualTimers *m_timers = nullptr;
    QObject m_screen;
    bool m_mounted = true;
    // Runs on over the whole test and is not set back between rows, so deliver compares it with
    // its value before sending.
    int m_heard = 0;
    // Grows with every marker sent, so a late marker from an earlier row cannot pass for the
    // current one.
    int m_markers = 0;
    quint64 m_heardListener = 0;
    // Length of the server's bills log at the end of init; effects reports only the requests after
    // it.
    std::size_t m_billRequestsBefore = 0;

    // Waits for each acknowledgement before the next join and gives up at the first that is
    // missing or not ok. Without the rooms, a row that expects no effect could not be heard at
    // all.
    static bool joinRooms(SocketIoClient &socket) {
        for (const char *id : kBusinessIds) {
            Outcome<SocketAckReply> joined;
            socket.emitWithAck(QStringLiteral("join_business"), ordered_json{{"businessid", id}},
                               nullptr, joined.completion());
            if (!joined.wait() || !joined.value->ok) {
                return false;
            }
        }
        return true;
    }

    // Each row starts on connections that are up, this device in its rooms (a connection a
    // loaded machine dropped comes back without them), and every notice an earlier row
    // sent already handled: a marker sent last has arrived, so nothing older is on its way.
    bool settleConnections() {
        SocketIoClient *own = SocketManager::instance().socket();
        // connected() does not tell whether the connection was dropped and came back, so the rooms
        // are joined again each time.
        if (!QTest::qWaitFor([&] { return own->connected() && m_peer->connected(); }, 15000) ||
            !joinRooms(*own)) {
            return false;
        }
        const int marker = ++m_markers;
        bool arrived = false;
        // Context object of the marker listener. The lambda captures locals by reference, so it
        // must not be called after this function returns.
        QObject listening;
        own->on(QStringLiteral("pos_update"), &listening,
                [&](const ordered_json &args, const SocketAck &) {
                    // Once set, arrived stays set. Leftover notices come through here too, so the
                    // shape is checked before the marker is read: while marker 3 is awaited, one
                    // with marker 2 or with none changes nothing.
                    arrived =
                        arrived || (args.is_array() && !args.empty() && args[0].is_object() &&
                                    args[0].contains("marker") && args[0]["marker"] == marker);
                });
        // The marker names no business, so it comes through the room with the empty id. In init
        // this runs before the new provider listens, so the marker does not touch the row's state.
        m_peer->emitEvent(QStringLiteral("pos_update"),
                          ordered_json::array({{{"action", "test_marker"}, {"marker", marker}}}));
        return QTest::qWaitFor([&] { return arrived; }, 15000);
    }

    // Sends the notice from the other device; true once this device has handled it.
    bool deliver(ordered_json notice) {
        // The rows are fixed text and the session id is known only once init has built
        // m_restaurant, so $own is filled in here. Another id, such as tablet, goes out as
        // written.
        if (notice.contains("device_session_id") && notice["device_session_id"] == "$own") {
            notice["device_session_id"] = m_restaurant->deviceSessionId().toStdString();
        }
        const int before = m_heard;
        m_peer->emitEvent(QStringLiteral("pos_update"), ordered_json::array({notice}));
        // Generous: on a loaded machine a late notice would be taken for the next row's.
        const bool heard = QTest::qWaitFor([&] { return m_heard > before; }, 15000);
        if (!heard) {
            qWarning() << "not heard; own connected"
                       << SocketManager::instance().socket()->connected() << "peer connected"
                       << m_peer->connected();
        }
        return heard;
    }

    // The guest's kitchen bill as held, or none.
    const KitchenBill *kitchenBill(qint64 guestId) const {
        // Walks the sessions and their tables to the first one whose guest has this id and a bill.
        // The result points into the list walked, so callers read it at once and do not keep it
        // across a notice or a load.
        for (const KitchenDisplayDatum &session : m_restaurant->kitchenSessions()) {
            for (const KitchenDisplayTable &table : session.tables) {
                if (table.guest && table.guest->id == guestId && table.guest->bill) {
                    return &*table.guest->bill;
                }
            }
        }
        return nullptr;
    }

    // The reloads asked of the server since init, for the route.
    QStringList reloads(const QString &route, const QString &what) const {
        QStringList lines;
        const ordered_json seen = restauranttest::seen(kToken, route);
        // Entry 0 is the load init made itself, right after clearing the log. With three requests
        // logged, entries 1 and 2 are returned; a log of one gives no lines.
        for (std::size_t i = 1; i < seen.size(); ++i) {
            lines << QStringLiteral("%1 %2").arg(what,
                                                 commontest::text(seen[i]["query"]["business_id"]));
        }
        return lines;
    }

    // Everything a notice may have done since init, one line each. The server refuses every
    // reload after the first loads, so what was patched stays to be seen; a table load that
    // was not silent leaves the floor empty.
    QStringList effects() const {
        // The order is fixed: kitchen reloads, floor reloads, bill requests, bill statuses,
        // kitchen items, floor. Expected lists must be written in the same order, whatever order
        // the work was done in.
        QStringList lines;
        lines << reloads(QStringLiteral("kitchen-display"), QStringLiteral("KitchenDisplayList"));
        lines << reloads(QStringLiteral("tablelist"), QStringLiteral("RestroTableList"));
        const ordered_json bills = billstest::seen(kToken, QStringLiteral("bills"));
        for (std::size_t i = m_billRequestsBefore; i < bills.size(); ++i) {
            lines << QStringLiteral("bills %1 page %2")
                         .arg(billstest::queryOf(bills[i], "business_id"),
                              billstest::queryOf(bills[i], "page"));
        }
        // Reports each bill that has a status, without comparing it with the loaded one. This
        // relies on the loaded bills having none: a fixture with a status on a listed bill would
        // add a line to rows that expect nothing.
        for (const InvoiceBill &bill : m_provider->billList()) {
            if (bill.status) {
                lines << QStringLiteral("status %1 %2").arg(*bill.order_id, *bill.status);
            }
        }
        if (const KitchenBill *bill = kitchenBill(51)) {
            if (bill->items.size() != 5) {
                lines << QStringLiteral("guest 51 +%1").arg(bill->items.size() - 5);
            }
            for (const KitchenItem &item : bill->items) {
                // Only items recorded in init are compared, so one added by a notice shows in the
                // count above and not here. Item 17 changed to status 3 gives "kitchen 17 3".
                if (item.id && m_loadedStatus.contains(*item.id) &&
                    m_loadedStatus.value(*item.id) != item.kitchen_status) {
                    lines << QStringLiteral("kitchen %1 %2")
                                 .arg(*item.id)
                                 .arg(item.kitchen_status.value_or(QString()));
                }
            }
        } else {
            lines << QStringLiteral("kitchen -51");
        }
        // The check for an empty floor comes first because the next branch reads the first table,
        // where guest 51 sits.
        if (m_restaurant->tables().isEmpty()) {
            lines << QStringLiteral("floor emptied");
        } else if (std::none_of(m_restaurant->tables()[0].guests.cbegin(),
                                m_restaurant->tables()[0].guests.cend(),
                                [](const TableGuest &guest) { return guest.id == 51; })) {
            lines << QStringLiteral("floor -51");
        }
        return lines;
    }

private Q_SLOTS:
    // Preferences and token are set before connect, as the connection signs in with them. If a
    // check fails here, Qt Test runs none of the rows.
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        PrefStore::init(m_dir.filePath("preferences.json"));
        PrefUtils::setToken(kToken);
        SocketManager::instance().setAuthToken(kToken);
        SocketIoClient *own = SocketManager::instance().socket();
        own->connect();
        QVERIFY(QTest::qWaitFor([own] { return own->connected(); }, 5000));
        QVERIFY(joinRooms(*own));

        SocketIoOptions options;
        options.auth = [] { return ordered_json{{"token", kPeerToken.toStdString()}}; };
        m_peer =
            std::make_unique<SocketIoClient>(qEnvironmentVariable("TANDIRO_TEST_SERVER"), options);
        m_peer->connect();
        QVERIFY(QTest::qWaitFor([this] { return m_peer->connected(); }, 5000));
    }

    void cleanupTestCase() { m_peer.reset(); }

    void init() {
        // Comes first, so that late notices of the row before are gone before the new state
        // listens and before the logs are cleared.
        QVERIFY(settleConnections());
        billstest::reset(kToken);
        businesstest::reset(kToken);
        businesstest::Script list;
        list.fixture = QStringLiteral("business_state/notice_businesses.json");
        list.times = 0;
        QVERIFY(businesstest::script(kToken, QStringLiteral("my_bussinesses"), list));

        m_mounted = true;
        m_provider = std::make_unique<AddBusinesProvider>();
        m_restaurant = std::make_unique<RestaurantProvider>();
        m_provider->setRestaurantProvider(m_restaurant.get());
        auto timers = std::make_unique<ManualTimers>();
        m_timers = timers.get();
        m_provider->setNoticeTimers(std::move(timers));
        business::Screens screens;
        // A function and not a fixed pointer, so a test can take the screen away after a notice
        // has come but before its delay is over.
        screens.rootContext = [this]() -> QObject * { return m_mounted ? &m_screen : nullptr; };
        m_provider->setScreens(std::move(screens));
        m_provider->listenChangeNotices();
        // After the business state's listener, so a notice counted here was applied.
        m_heardListener = SocketManager::instance().socket()->on(
            QStringLiteral("pos_update"), &m_screen,
            [this](const ordered_json &, const SocketAck &) { ++m_heard; });

        Outcome<bool> listed;
        m_provider->MyBusineesList(&m_screen, false, QStringLiteral("9201"), listed.completion());
        QVERIFY(listed.wait());
        QCOMPARE(m_provider->selectedBusinessId(), QStringLiteral("9201"));
        Outcome<bool> bills;
        m_provider->refreshInvoiceList(QStringLiteral("9201"), &m_screen, bills.completion());
        QVERIFY(bills.wait());
        QCOMPARE(m_provider->billList().size(), 10);  // B9201-1 ... B9201-10

        // The floor and the kitchen of the current business as the server has them
        // (restaurant/tablelist.json, restaurant/kitchen_display.json); every later load is
        // refused.
        restauranttest::reset(kToken);
        // Both loads must finish before the refusals are scripted, or they could be refused
        // themselves. They are also the first log entries that reloads skips.
        Outcome<bool> tables;
        Outcome<bool> kitchen;
        m_restaurant->RestroTableList(QStringLiteral("9201"), &m_screen, false,
                                      tables.completion());
        m_restaurant->KitchenDisplayList(QStringLiteral("9201"), false, kitchen.completion());
        QVERIFY(tables.wait() && *tables.value);
        QVERIFY(kitchen.wait() && *kitchen.value);
        const ordered_json refused{{"success", false}, {"message", "refused"}};
        for (const char *route : {"tablelist", "kitchen-display"}) {
            QVERIFY(restauranttest::script(kToken, QString::fromLatin1(route),
                                           {.body = refused, .times = 0}));
        }
        m_loadedStatus.clear();
        // Relies on the fixture: guest 51 has a kitchen bill, and each item on it has an id.
        for (const KitchenItem &item : kitchenBill(51)->items) {
            m_loadedStatus.insert(*item.id, item.kitchen_status.value_or(QString()));
        }
        m_billRequestsBefore = billstest::seen(kToken, QStringLiteral("bills")).size();
    }

    void cleanup() {
        // The counter goes first, as init adds a new one and two would count a notice twice. The
        // provider goes next, before the restaurant state it was given a plain pointer to.
        SocketManager::instance().socket()->off(m_heardListener);
        m_provider.reset();
        m_restaurant.reset();
        // What a row scripted ends with it, whether it passed or not.
        billstest::reset(kToken);
        businesstest::reset(kToken);
        restauranttest::reset(kToken);
    }

    void eachNoticeHasItsEffect_data() {
        QTest::addColumn<QString>("notice");
        QTest::addColumn<bool>("mounted");
        QTest::addColumn<QStringList>("expected");

        const auto row = [](const char *name, const char *notice, bool mounted,
                            const QStringList &expected) {
            QTest::newRow(name) << QString::fromLatin1(notice) << mounted << expected;
        };
        // Items sent to the kitchen for a guest shown here: added at once, each client
        // line once, and the kitchen's copy reloaded silently 2 s later.
        row("sendtokot, guest held",
            R"({"action":"sendtokot","device_session_id":"tablet","businessid":9201,"guest_id":51,
                "items":[{"client_item_id":"c1"},{"client_item_id":"c1"},{"client_item_id":"c2"}]})",
            true, {"KitchenDisplayList 9201", "guest 51 +2"});
        // Ids may come as numbers or as text: 51 and "51" find the same guest. An item without a
        // client_item_id is added too.
        row("sendtokot, guest id as text",
            R"({"action":"sendtokot","businessid":"9201","guest_id":"51","items":[{}]})", true,
            {"KitchenDisplayList 9201", "guest 51 +1"});
        // Guest 77 is not in the kitchen held, so there is no bill to add to and the floor is
        // loaded as well. That load is not silent, and its refusal leaves the floor empty.
        row("sendtokot, guest not held",
            R"({"action":"sendtokot","businessid":"9201","guest_id":77,"items":[{}]})", true,
            {"KitchenDisplayList 9201", "RestroTableList 9201", "floor emptied"});
        // The item is added without a screen, but the kitchen reload needs one, so no request is
        // made.
        row("sendtokot, no screen", R"({"action":"sendtokot","businessid":"9201","guest_id":51,
                "items":[{}]})",
            false, {"guest 51 +1"});
        // The kitchen held is the current business's: another's guest ids name other guests.
        row("sendtokot, other business",
            R"({"action":"sendtokot","businessid":"9202","guest_id":51,"items":[{}]})", true, {});
        row("sendtokot, own", R"({"action":"sendtokot","device_session_id":"$own",
                "businessid":"9201","guest_id":51,"items":[{}]})",
            true, {});
        // Guest 51 leaves kitchen and floor, and both are reloaded. The floor reload is silent: it
        // is refused like the others, yet the tables stay, so the line is "floor -51" and not
        // "floor emptied".
        row("settlebill", R"({"action":"settlebill","businessid":"9201","guest_id":51})", true,
            {"KitchenDisplayList 9201", "RestroTableList 9201", "kitchen -51", "floor -51"});
        row("settlebill, no guest id", R"({"action":"settlebill","businessid":"9201"})", true,
            {"KitchenDisplayList 9201", "RestroTableList 9201"});
        row("settlebill, other business",
            R"({"action":"settlebill","businessid":"9202","guest_id":51})", true, {});
        // Unlike sendtokot, a kitchen status that carries this device's own session id is still
        // applied.
        row("kitchen status, own device", R"({"action":"updatekitchen_status",
                "device_session_id":"$own","businessid":"9201","item_ids":[17],"status":"3"})",
            true, {"kitchen 17 3"});
        row("kitchen status, other device", R"({"action":"updatekitchen_status",
                "businessid":"9201","item_ids":["17","18"],"status":"4"})",
            true, {"kitchen 17 4", "kitchen 18 4"});
        row("kitchen status, other business", R"({"action":"updatekitchen_status",
                "businessid":"9202","item_ids":[17],"status":"3"})",
            true, {});
        row("kitchen status, no status",
            R"({"action":"updatekitchen_status","businessid":"9201","item_ids":[17]})", true, {});
        // Heard through the room with the empty id, so the row shows that a notice naming no
        // business is ignored although item 17 is held.
        row("kitchen status, no business",
            R"({"action":"updatekitchen_status","item_ids":["17"],"status":"3"})", true, {});
        // The guest and table actions from here on patch nothing; they load the floor again, not
        // silently, so the refusal empties it.
        row("addguest", R"({"action":"addguest","businessid":"9201"})", true,
            {"RestroTableList 9201", "floor emptied"});
        row("deleteguest", R"({"action":"deleteguest","businessid":"9201"})", true,
            {"RestroTableList 9201", "floor emptied"});
        row("mergetable", R"({"action":"mergetable","businessid":9201})", true,
            {"RestroTableList 9201", "floor emptied"});
        row("unmergetable", R"({"action":"unmergetable","businessid":"9201"})", true,
            {"RestroTableList 9201", "floor emptied"});
        row("mergetable, no screen", R"({"action":"mergetable","businessid":"9201"})", false, {});
        // The floor held is the current business's: another's tables must not replace it.
        row("mergetable, other business", R"({"action":"mergetable","businessid":"9202"})", true,
            {});
        row("mergetable, own",
            R"({"action":"mergetable","device_session_id":"$own","businessid":"9201"})", true, {});
        // B9201-3 is among the ten bills held, so its status is changed in place, with no request
        // and no screen needed.
        row("invoice_update, bill listed",
            R"({"action":"invoice_update","businessid":"9201","order_id":"B9201-3","status":"3"})",
            false, {"status B9201-3 3"});
        // B9201-11 is not among the ten bills held, so the list is asked for again from page 1.
        // The status is a number here.
        row("invoice_update, bill not listed",
            R"({"action":"invoice_update","businessid":"9201","order_id":"B9201-11","status":1})",
            true, {"bills 9201 page 1"});
        row("invoice_update, not listed, no screen",
            R"({"action":"invoice_update","businessid":"9201","order_id":"B9201-11","status":"1"})",
            false, {});
        row("invoice_update, other business",
            R"({"action":"invoice_update","businessid":"9202","order_id":"B9201-3","status":"3"})",
            true, {});
        row("invoice_update, no status",
            R"({"action":"invoice_update","businessid":"9201","order_id":"B9201-3"})", true, {});
        row("invoice_update, empty order id",
            R"({"action":"invoice_update","businessid":"9201","order_id":"","status":"3"})", true,
            {});
        row("invoice_update, own", R"({"action":"invoice_update","device_session_id":"$own",
                "businessid":"9201","order_id":"B9201-3","status":"3"})",
            true, {});
        row("unknown action", R"({"action":"settlement_done","businessid":"9201"})", true, {});
        // A business the account does not have changes nothing, whatever the action.
        row("unlisted: sendtokot",
            R"({"action":"sendtokot","businessid":"9299","guest_id":51,"items":[{}]})", true, {});
        row("unlisted: settlebill", R"({"action":"settlebill","businessid":"9299","guest_id":51})",
            true, {});
        row("unlisted: kitchen status", R"({"action":"updatekitchen_status",
                "businessid":"9299","item_ids":[17],"status":"3"})",
            true, {});
        row("unlisted: mergetable", R"({"action":"mergetable","businessid":"9299"})", true, {});
        row("unlisted: invoice_update",
            R"({"action":"invoice_update","businessid":"9299","order_id":"B9201-3","status":"3"})",
            true, {});
    }

    void eachNoticeHasItsEffect() {
        QFETCH(QString, notice);
        QFETCH(bool, mounted);
        QFETCH(QStringList, expected);
        const ordered_json parsed = ordered_json::parse(notice.toStdString(), nullptr, false);
        QVERIFY(!parsed.is_discarded());
        m_mounted = mounted;

        QVERIFY(deliver(parsed));
        m_timers->advance(std::chrono::seconds(2));
        // Requests take time to reach the server's log, so this compare retries. A row that
        // expects nothing passes it at once, which is why a second compare follows after a pause.
        QTRY_COMPARE_WITH_TIMEOUT(joinedEffects(effects()), joinedEffects(expected), 15000);
        QTest::qWait(100);  // a reload that should not come would be here by now
        QCOMPARE(joinedEffects(effects()), joinedEffects(expected));
    }

    void theKitchenReloadWaitsTwoSecondsAndEachNoticeHasItsOwn() {
        const ordered_json sent = ordered_json::parse(
            R"({"action":"sendtokot","businessid":"9201","guest_id":51,"items":[{}]})");
        // The load init made is taken off, so 0 means no reload yet. init has checked that load,
        // so the log is not empty here.
        const auto kitchenLoads = [] {
            return restauranttest::seen(kToken, QStringLiteral("kitchen-display")).size() - 1;
        };
        QVERIFY(deliver(sent));
        QVERIFY(deliver(sent));
        // Each notice adds one item at once, before its reload: 5 loaded plus 2 gives 7.
        QCOMPARE(kitchenBill(51)->items.size(), 7);
        m_timers->advance(std::chrono::milliseconds(1999));
        QTest::qWait(100);  // nothing is to load before the pause is over: a bounded look
        QCOMPARE(kitchenLoads(), std::size_t(0));
        // The last millisecond completes 2000 and both reloads go out: the second notice neither
        // restarts nor replaces the delay of the first.
        m_timers->advance(std::chrono::milliseconds(1));
        QTRY_COMPARE(kitchenLoads(), std::size_t(2));
        // A screen gone by the time it fires is not reloaded for.
        QVERIFY(deliver(sent));
        // The screen was up when the notice came and goes during the delay, so the reload must
        // look for it when it fires. The count stays at 2.
        m_mounted = false;
        m_timers->advance(std::chrono::seconds(2));
        QTest::qWait(100);  // nothing is to load: a bounded look
        QCOMPARE(kitchenLoads(), std::size_t(2));
    }
};

QTEST_GUILESS_MAIN(ChangeNoticesTest)
#include "test_change_notices.moc"
