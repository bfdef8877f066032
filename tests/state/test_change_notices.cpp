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
#include "state/AddBusinesProvider.h"
#include "state/restaurant/RestaurantHooks.h"

using commontest::Done;
using commontest::Outcome;
using nlohmann::ordered_json;

namespace {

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
    std::unique_ptr<RestaurantHooks> m_restaurant;
    ManualTimers *m_timers = nullptr;
    QObject m_screen;
    bool m_mounted = true;
    int m_heard = 0;
    quint64 m_heardListener = 0;
    std::size_t m_billRequestsBefore = 0;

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

    // Sends the notice from the other device; true once this device has handled it.
    bool deliver(ordered_json notice) {
        if (notice.contains("device_session_id") && notice["device_session_id"] == "$own") {
            notice["device_session_id"] = m_restaurant->runSessionId().toStdString();
        }
        const int before = m_heard;
        m_peer->emitEvent(QStringLiteral("pos_update"), ordered_json::array({notice}));
        return QTest::qWaitFor([&] { return m_heard > before; }, 5000);
    }

    // Everything a notice may have done since init, one line each.
    QStringList effects() const {
        QStringList lines;
        for (const RestaurantHooks::Reload &reload : m_restaurant->reloads()) {
            lines << QStringLiteral("%1 %2 %3")
                         .arg(reload.what, reload.businessId,
                              reload.silent ? QStringLiteral("silent") : QStringLiteral("loud"));
        }
        const ordered_json bills = billstest::seen(kToken, QStringLiteral("bills"));
        for (std::size_t i = m_billRequestsBefore; i < bills.size(); ++i) {
            lines << QStringLiteral("bills %1 page %2")
                         .arg(billstest::queryOf(bills[i], "business_id"),
                              billstest::queryOf(bills[i], "page"));
        }
        for (const InvoiceBill &bill : m_provider->billList()) {
            if (bill.status) {
                lines << QStringLiteral("status %1 %2").arg(*bill.order_id, *bill.status);
            }
        }
        const auto &guests = m_restaurant->guestBills();
        for (auto it = guests.begin(); it != guests.end(); ++it) {
            if (it->size() != 1) {
                lines << QStringLiteral("guest %1 +%2").arg(it.key()).arg(it->size() - 1);
            }
            for (const ordered_json &item : *it) {
                if (item["kitchen_status"] != "1") {
                    lines << QStringLiteral("kitchen %1 %2")
                                 .arg(QString::fromStdString(item["id"].dump()),
                                      commontest::text(item["kitchen_status"]));
                }
            }
        }
        QList<qint64> settled(m_restaurant->settledGuests().begin(),
                              m_restaurant->settledGuests().end());
        std::sort(settled.begin(), settled.end());
        for (qint64 guest : settled) {
            lines << QStringLiteral("settled %1").arg(guest);
        }
        return lines;
    }

private Q_SLOTS:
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
        billstest::reset(kToken);
        businesstest::reset(kToken);
        businesstest::Script list;
        list.fixture = QStringLiteral("business_state/notice_businesses.json");
        list.times = 0;
        QVERIFY(businesstest::script(kToken, QStringLiteral("my_bussinesses"), list));

        m_mounted = true;
        m_provider = std::make_unique<AddBusinesProvider>();
        m_restaurant = std::make_unique<RestaurantHooks>();
        m_provider->setRestaurantHooks(m_restaurant.get());
        auto timers = std::make_unique<ManualTimers>();
        m_timers = timers.get();
        m_provider->setNoticeTimers(std::move(timers));
        business::Screens screens;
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

        m_restaurant->holdTables(QStringLiteral("9201"),
                                 {ordered_json::parse(R"({"id":1,"guests":[{"id":51}]})")});
        m_restaurant->holdGuestBill(51, {ordered_json{{"id", 7001}, {"kitchen_status", "1"}}});
        m_billRequestsBefore = billstest::seen(kToken, QStringLiteral("bills")).size();
    }

    void cleanup() {
        SocketManager::instance().socket()->off(m_heardListener);
        m_provider.reset();
        m_restaurant.reset();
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
            true, {"KitchenDisplayList 9201 silent", "guest 51 +2"});
        row("sendtokot, guest id as text",
            R"({"action":"sendtokot","businessid":"9201","guest_id":"51","items":[{}]})", true,
            {"KitchenDisplayList 9201 silent", "guest 51 +1"});
        row("sendtokot, guest not held",
            R"({"action":"sendtokot","businessid":"9201","guest_id":77,"items":[{}]})", true,
            {"KitchenDisplayList 9201 silent", "RestroTableList 9201 loud"});
        row("sendtokot, no screen", R"({"action":"sendtokot","businessid":"9201","guest_id":51,
                "items":[{}]})",
            false, {"guest 51 +1"});
        row("sendtokot, other business",
            R"({"action":"sendtokot","businessid":"9202","guest_id":51,"items":[{}]})", true,
            {"guest 51 +1"});
        row("sendtokot, own", R"({"action":"sendtokot","device_session_id":"$own",
                "businessid":"9201","guest_id":51,"items":[{}]})",
            true, {});
        row("settlebill", R"({"action":"settlebill","businessid":"9201","guest_id":51})", true,
            {"RestroTableList 9201 silent", "KitchenDisplayList 9201 silent", "settled 51"});
        row("settlebill, no guest id", R"({"action":"settlebill","businessid":"9201"})", true,
            {"RestroTableList 9201 silent", "KitchenDisplayList 9201 silent"});
        row("settlebill, other business",
            R"({"action":"settlebill","businessid":"9202","guest_id":51})", true, {"settled 51"});
        row("kitchen status, own device", R"({"action":"updatekitchen_status",
                "device_session_id":"$own","businessid":"9201","item_ids":[7001],"status":"3"})",
            true, {"kitchen 7001 3"});
        row("kitchen status, no status",
            R"({"action":"updatekitchen_status","businessid":"9201","item_ids":[7001]})", true, {});
        row("kitchen status, no business",
            R"({"action":"updatekitchen_status","item_ids":["7001"],"status":"3"})", true, {});
        row("addguest", R"({"action":"addguest","businessid":"9201"})", true,
            {"RestroTableList 9201 loud"});
        row("deleteguest", R"({"action":"deleteguest","businessid":"9201"})", true,
            {"RestroTableList 9201 loud"});
        row("mergetable", R"({"action":"mergetable","businessid":9201})", true,
            {"RestroTableList 9201 loud"});
        row("unmergetable", R"({"action":"unmergetable","businessid":"9201"})", true,
            {"RestroTableList 9201 loud"});
        row("mergetable, no screen", R"({"action":"mergetable","businessid":"9201"})", false, {});
        // The floor held is the current business's: another's tables must not replace it.
        row("mergetable, other business", R"({"action":"mergetable","businessid":"9202"})", true,
            {});
        row("mergetable, own",
            R"({"action":"mergetable","device_session_id":"$own","businessid":"9201"})", true, {});
        row("invoice_update, bill listed",
            R"({"action":"invoice_update","businessid":"9201","order_id":"B9201-3","status":"3"})",
            false, {"status B9201-3 3"});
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
                "businessid":"9299","item_ids":[7001],"status":"3"})",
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
        QTRY_COMPARE_WITH_TIMEOUT(joinedEffects(effects()), joinedEffects(expected), 3000);
        QTest::qWait(100);  // a reload that should not come would be here by now
        QCOMPARE(joinedEffects(effects()), joinedEffects(expected));
    }

    void theKitchenReloadWaitsTwoSecondsAndEachNoticeHasItsOwn() {
        const ordered_json sent = ordered_json::parse(
            R"({"action":"sendtokot","businessid":"9201","guest_id":51,"items":[{}]})");
        QVERIFY(deliver(sent));
        QVERIFY(deliver(sent));
        QCOMPARE(m_restaurant->guestBills().value(51).size(), 3);
        m_timers->advance(std::chrono::milliseconds(1999));
        QVERIFY(m_restaurant->reloads().isEmpty());
        m_timers->advance(std::chrono::milliseconds(1));
        QCOMPARE(m_restaurant->reloads().size(), 2);
        // A screen gone by the time it fires is not reloaded for.
        QVERIFY(deliver(sent));
        m_mounted = false;
        m_timers->advance(std::chrono::seconds(2));
        QCOMPARE(m_restaurant->reloads().size(), 2);
    }
};

QTEST_GUILESS_MAIN(ChangeNoticesTest)
#include "test_change_notices.moc"
