/*
 * Tests the desktop's realtime link over real sockets, with a second client, the phone, that has
 * the test server relay pushes to the desktop's token. Hooks installed once turn what the link
 * does into records, and the tests compare these with the preferences and with what the server
 * says it received. The first test signs in and starts the link; the following ones share that
 * session, and the last three bring tokens of their own. The link's delays and retries run on a
 * manual clock, while socket traffic and acknowledgement timeouts take real time. That is why a
 * delay is checked by an exact advance and silence by a short real wait.
 */
#include <QNetworkInformation>
#include <QSignalSpy>
#include <QTest>
#include <QUuid>
#include <QVBoxLayout>

#include "core/base/AppPaths.h"
#include "core/connectivity/NetworkChangeMonitor.h"
#include "core/container/AppGlobals.h"
#include "core/container/ProviderContainer.h"
#include "core/preferences/PrefStore.h"
#include "core/preferences/PrefUtils.h"
#include "core/realtime/SocketIoClient.h"
#include "core/realtime/SocketIoOptions.h"
#include "core/realtime/SocketManager.h"
#include "core/theme/LiveTheme.h"
#include "core/theme/ThemeNotifier.h"
#include "home/HomeRoutes.h"
#include "home/LoginScreen.h"
#include "link/ChatUserListProvider.h"
#include "shared/CommonTestSupport.h"
#include "shared/ManualTimers.h"
#include "shared/WidgetWaits.h"
#include "storage/LocalDbProvider.h"
#include "ui/AppRoutes.h"
#include "ui/NavRoute.h"
#include "ui/Navigator.h"
#include "ui/NavigatorKey.h"
#include "ui/PanelNavigationProvider.h"
#include "ui/PlaceholderPage.h"

#include <optional>

using nlohmann::ordered_json;
using namespace std::chrono_literals;

namespace {

// Generous: a round trip through the test server while the whole suite runs at once.
constexpr int kServerWaitMs = 15000;
// How long the link waits for an answer before it asks again.
constexpr int kAnswerWaitMs = 4000;

// The prefix can matter as well as the UUID: the tests for "refuse-link" and "expired-link" script
// nothing else to make the server turn them away.
QString linkToken(const QString &prefix) {
    return prefix + QLatin1Char('-') + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

ordered_json linkSeen(const QString &token) {
    return commontest::call(HttpMethod::get, QStringLiteral("test/link/seen"),
                            {{"token", token.toStdString()}});
}

// Where linkSeen() tells of events, this tells of connections: "connected" is the number open now,
// and "connections" lists those made under the token.
ordered_json socketSeen(const QString &token) {
    return commontest::call(HttpMethod::get, QStringLiteral("test/socket/seen"),
                            {{"token", token.toStdString()}});
}

// A result of 0 means the event is listed without payloads, while -1 means there was no usable
// answer, so a failed query is not taken for silence.
int linkSeenCount(const QString &token, const char *event) {
    const ordered_json seen = linkSeen(token);
    return seen.is_object() && seen.contains(event) ? int(seen[event].size()) : -1;
}

int connectedSockets(const QString &token) {
    // The default of -1 keeps a missing field from looking like no open sockets. The answer has to
    // be an object, because value() throws on other kinds.
    return socketSeen(token).value("connected", -1);
}

// What a hostile server may put where the link reads a key; "missing" leaves the key out.
struct HostileValue {
    const char *name;
    // An empty optional removes the key, whereas an optional that holds a JSON null keeps the key
    // with a null value. The two are separate cases in the table.
    std::optional<ordered_json> value;
};
// The order matters: results are collected by index, and the "accepted" columns list the names in
// this order. A new entry here changes the expectation of each row that accepts it.
const HostileValue kHostileValues[] = {
    {"number", ordered_json(1)},        {"text", ordered_json("x")},
    {"null", ordered_json(nullptr)},    {"list", ordered_json::array({1})},
    {"object", ordered_json{{"a", 1}}}, {"missing", std::nullopt}};

// base with the value at a dotted path ("rows.0.kelms_id"); the empty path is the whole
// payload (null when missing).
ordered_json withHostile(ordered_json base, const QString &path, const HostileValue &hostile) {
    if (path.isEmpty()) {
        return hostile.value.value_or(ordered_json());
    }
    const QStringList steps = path.split(QLatin1Char('.'));
    // The walk runs inside the function's own copy of the payload, so the caller's value stays as
    // it was.
    ordered_json *node = &base;
    // The loop stops one step early, so node ends on the parent of the key to change. For
    // "rows.0.kelms_id" it goes to "rows", then to element 0, and the key itself is handled below.
    for (qsizetype i = 0; i + 1 < steps.size(); ++i) {
        bool index = false;
        // A step that parses as an integer is taken as an array index, so an object key made of
        // digits cannot be addressed on the way.
        const int at = steps[i].toInt(&index);
        node = index ? &(*node)[std::size_t(at)] : &(*node)[steps[i].toStdString()];
    }
    // The last step is used as an object key even when it is a number, so a path has to end in a
    // key and not in an index.
    const std::string key = steps.last().toStdString();
    if (hostile.value) {
        (*node)[key] = *hostile.value;
    } else {
        // erase() by key does nothing when the key is absent, but the parent must be an object.
        node->erase(key);
    }
    return base;
}

// The hostile values a row accepts, as "number,text".
QString acceptedNames(const QList<bool> &accepted) {
    QStringList names;
    for (qsizetype i = 0; i < accepted.size(); ++i) {
        // Entry i belongs to kHostileValues[i], so the list must not be longer than that table.
        // With only the first two true the result is "number,text", and with none true it is
        // empty.
        if (accepted[i]) {
            names << QLatin1String(kHostileValues[i].name);
        }
    }
    return names.join(QLatin1Char(','));
}

}  // namespace

// One link, window, clock and phone are shared by all the tests, and the session in m_token
// carries over from one to the next, so the order of the slots is part of the setup.
class RealtimeLinkTest : public QObject {
    Q_OBJECT

private:
    QWidget m_window;
    Navigator *m_navigator = nullptr;
    ManualTimers m_timers;
    // Stands in for the system's network notices: a test reports a change by hand and the link
    // reacts to it.
    NetworkChangeMonitor m_monitor;
    LocalDbProvider m_contacts;
    std::unique_ptr<SocketIoClient> m_phone;
    QString m_phoneToken = linkToken(QStringLiteral("link-phone"));
    // The session signed in last. push(), dropDesktop() and cleanup() all aim at it, and it keeps
    // its value even after the link has removed the token from the preferences.
    QString m_token;
    // Numbers the markers, so one that arrives late from a push that timed out cannot settle a
    // later one.
    int m_sentinels = 0;

    // What the link reached through its hooks.
    QList<ordered_json> m_dispatched;
    QStringList m_tableReloads;
    QStringList m_kitchenReloads;
    int m_settlementReloads = 0;
    QStringList m_removedGuests;
    QStringList m_rightsReloads;
    // The answer the reloadRights hook gives; true tells the link that another business became
    // current.
    bool m_rightsMoveBusiness = false;
    QList<ordered_json> m_openedScans;
    QString m_topPage;
    bool m_navigatorReady = true;
    // The hook that was in place before the test's own. The recording hook passes each request on
    // to it, so the scanner page really opens.
    std::function<void(const ordered_json &)> m_realOpenScan;

    ChatUserListProvider *link() { return appContainer().read(chatUserListProvider); }
    SocketIoClient *desktop() { return SocketManager::instance().socket(); }

    // Clears the records only. The switches m_topPage, m_navigatorReady and m_rightsMoveBusiness
    // are left alone, so a test that changes one sets it back itself.
    void clearRecords() {
        m_dispatched.clear();
        m_tableReloads.clear();
        m_kitchenReloads.clear();
        m_settlementReloads = 0;
        m_removedGuests.clear();
        m_rightsReloads.clear();
        m_openedScans.clear();
    }

    // The state a sign-in by code leaves.
    void signInByCode(const QString &token) {
        m_token = token;
        PrefUtils::setToken(token);
        PrefUtils::setUserId(QStringLiteral("7"));
        // The device id is derived from the token, so the first test can work out which "deviceId"
        // the join must carry.
        PrefUtils::setdeviceId(token + QStringLiteral("-device"));
        // This comes last because a running link connects as soon as it gets a new token, and the
        // stored user and device must be in place by then.
        SocketManager::instance().setAuthToken(token);
    }

    // The phone has the server relay a push to this desktop's sockets.
    void push(const QString &event, const ordered_json &payload) {
        // Nothing confirms that the push arrived; a test that needs to know uses pushAndSettle()
        // or waits for its effect.
        m_phone->emitEvent(QStringLiteral("relay_push"),
                           ordered_json::array({{{"token", m_token.toStdString()},
                                                 {"event", event.toStdString()},
                                                 {"payload", payload}}}));
    }

    // Pushes, then a marker notice behind it; once the marker is dispatched the push was
    // handled (one socket delivers in order). The marker is taken out of the records.
    bool pushAndSettle(const QString &event, const ordered_json &payload) {
        push(event, payload);
        const std::string marker = "marker-" + std::to_string(++m_sentinels);
        // An action the link does not know is still handed to the posUpdate hook, so the marker
        // shows up in m_dispatched. It names no business and therefore starts no reload of its
        // own.
        push(QStringLiteral("pos_update"), {{"action", marker}});
        const bool arrived = QTest::qWaitFor(
            [this, &marker] {
                // The last record may be a hostile push whose action is no text.
                if (m_dispatched.isEmpty()) {
                    return false;
                }
                const auto action = m_dispatched.last().find("action");
                // The kind is tested before the value is read, because get<std::string>() throws
                // on a number or a list and a hostile push may have left just that.
                return action != m_dispatched.last().end() && action->is_string() &&
                       action->get<std::string>() == marker;
            },
            kServerWaitMs);
        if (arrived) {
            // Only the last entry goes, which is the marker; whatever the push itself dispatched
            // lies before it and stays for the test to check.
            m_dispatched.removeLast();
        }
        return arrived;
    }

    // The tests use two modes: after "transport" the link comes back by itself, after "server" it
    // waits for its own delayed retry.
    bool dropDesktop(const char *mode) {
        const ordered_json dropped =
            commontest::call(HttpMethod::post, QStringLiteral("test/socket/drop"),
                             {{"token", m_token.toStdString()}, {"mode", mode}});
        // Exactly one socket must have been dropped, so a true result also shows that the session
        // had a single connection.
        return dropped.value("dropped", 0) == 1;
    }

    void installTestHooks() {
        ChatLinkHooks &hooks = link()->hooks();
        // Saved before the assignment further down replaces it; afterwards the real hook could no
        // longer be reached.
        m_realOpenScan = hooks.openProductScan;
        hooks.posUpdate = [this](const ordered_json &payload) { m_dispatched.append(payload); };
        // Each list hook completes at once, so the link is never left waiting for a reload to
        // finish.
        hooks.restroTableList = [this](const QString &id, Completion<> done) {
            m_tableReloads.append(id);
            done();
        };
        hooks.kitchenDisplayList = [this](const QString &id, Completion<> done) {
            m_kitchenReloads.append(id);
            done();
        };
        hooks.settlementPendingList = [this] { ++m_settlementReloads; };
        hooks.removeTableGuest = [this](const QString &id) { m_removedGuests.append(id); };
        hooks.topPanelPageName = [this] { return m_topPage; };
        // Notices count as this desktop's own when they name business 735, which is the number the
        // tables below are built around.
        hooks.currentBusinessId = [] { return QStringLiteral("735"); };
        hooks.navigatorReady = [this] { return m_navigatorReady; };
        hooks.reloadRights = [this](const QString &id, Completion<bool> done) {
            m_rightsReloads.append(id);
            // The completion carries the test's switch, so one hook serves both the rows where the
            // business stays and the row where it moves.
            done(m_rightsMoveBusiness);
        };
        hooks.openProductScan = [this](const ordered_json &request) {
            // Recorded before the real hook runs, so the request is counted whatever opening the
            // page does.
            m_openedScans.append(request);
            m_realOpenScan(request);
        };
    }

private Q_SLOTS:
    void initTestCase() {
        SocketIoOptions fast;
        fast.reconnectionDelay = 50;
        fast.reconnectionDelayMax = 200;
        // Short back-offs, but an attempt and an answer get as long as a loaded machine may
        // take: an answer taken for lost would be asked again only on the test's clock.
        fast.timeout = kServerWaitMs;
        // This has to stay below kServerWaitMs: tests wait for an answer to be given up, which
        // takes 4 s here out of the 15 s they allow.
        fast.ackTimeout = kAnswerWaitMs;
        SocketManager::setOptions(fast);
        PrefStore::init();
        PrefStore::clear();
        AppPaths::setAssetsDirectory(qEnvironmentVariable("TANDIRO_ASSETS"));
        registerHomeScreens();
        installHomeServices();
        // Must follow installHomeServices(), so that the real scan hook exists to be saved and the
        // recording hooks are not replaced afterwards.
        installTestHooks();
        link()->setTimers(&m_timers);
        // Both the clock and the monitor are handed over before the first start, so no delay or
        // network notice of the link escapes the test's control.
        link()->setNetworkMonitor(&m_monitor);

        m_window.resize(1000, 700);
        auto *layout = new QVBoxLayout(&m_window);
        layout->setContentsMargins(0, 0, 0, 0);
        m_navigator = new Navigator(&m_window);
        m_navigator->setKey(navigatorKey);
        layout->addWidget(m_navigator);
        // The page at the bottom of the stack; it is one of the two pages counted when the sign-in
        // screen opens in the last test.
        m_navigator->pushPage(QStringLiteral("/"), [](QWidget *) {
            return new PlaceholderPage(QStringLiteral("Splashsreen"));
        });
        m_window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m_window));

        SocketIoOptions phone = fast;
        const std::string phoneToken = m_phoneToken.toStdString();
        // The options keep the callback and a reconnect may call it long after this slot, so it
        // holds its own copy of the token.
        phone.auth = [phoneToken] { return ordered_json{{"token", phoneToken}}; };
        m_phone =
            std::make_unique<SocketIoClient>(qEnvironmentVariable("TANDIRO_TEST_SERVER"), phone);
        m_phone->connect();
        // The phone is the only way to send pushes, so no test may begin before it is connected.
        QVERIFY(QTest::qWaitFor([this] { return m_phone->connected(); }, kServerWaitMs));
    }

    // Runs before each test and before each row of a table, so rows do not see one another's
    // records.
    void init() { clearRecords(); }
    // A check_login answer scripted for the session holds until reset: a test that failed
    // before its end must not leave it to the next one's connects.
    void cleanup() {
        // No session exists until the first sign-in, and then there is nothing on the server to
        // reset.
        if (!m_token.isEmpty()) {
            commontest::call(HttpMethod::post, QStringLiteral("test/home/reset"),
                             {{"token", m_token.toStdString()}});
        }
    }

    // Two starts before the connection is up, then one connect: one check_login, one
    // joinself and one handler of the link per event. A start while up adds nothing.
    void doubleStartThenConnect() {
        const QString token = linkToken(QStringLiteral("link-start"));
        // The referral code is asked for on connect, so its answer has to be scripted before the
        // link starts.
        commontest::call(HttpMethod::post, QStringLiteral("test/link/script"),
                         {{"token", token.toStdString()},
                          {"referral", {{"status", true}, {"referral_code", " REF-7 "}}}});
        signInByCode(token);
        SocketIoClient *socket = desktop();
        // Other code may listen to these two events as well, so they are compared with the count
        // from before the start. The events further down belong to the link and are compared with
        // exactly 1.
        const int connectBefore = socket->listenerCount(QStringLiteral("connect"));
        const int disconnectBefore = socket->listenerCount(QStringLiteral("disconnect"));
        link()->initializeSocket(&m_contacts);
        link()->initializeSocket(&m_contacts);
        QVERIFY(QTest::qWaitFor([&token] { return linkSeenCount(token, "joinself") == 1; },
                                kServerWaitMs));
        QTest::qWait(200);  // nothing more is to happen: a bounded look

        const ordered_json seen = linkSeen(token);
        QCOMPARE(seen["check_login"].size(), 1u);
        // The request must carry the stored token and user id, since those are what the server
        // checks the session by.
        QCOMPARE(seen["check_login"][0].value("token", std::string()), token.toStdString());
        QCOMPARE(seen["check_login"][0].value("id", std::string()), "7");
        const ordered_json join = seen["joinself"][0];
        QCOMPARE(join.value("clientType", std::string()), "app");
        QCOMPARE(join.value("deviceId", std::string()), (token + "-device").toStdString());
        // A missing key reads as true here and fails, so the join has to say outright that it is
        // not primary.
        QCOMPARE(join.value("isPrimary", true), false);
        QCOMPARE(socket->listenerCount(QStringLiteral("connect")), connectBefore + 1);
        QCOMPARE(socket->listenerCount(QStringLiteral("disconnect")), disconnectBefore + 1);
        for (const char *event :
             {"connect_error", "theme_change", "prodoct_scan", "prodoct_scan_closed", "notify_user",
              "logout", "pos_update", "permission_update"}) {
            // The event's name is given as the message, because the line alone would not tell
            // which pass of the loop failed.
            QVERIFY2(socket->listenerCount(QLatin1String(event)) == 1, event);
        }
        // The referral code is kept as the server gave it once it is not blank.
        QCOMPARE(seen["get_referralcode"].size(), 1u);
        QCOMPARE(PrefUtils::getreferralcode(), QStringLiteral(" REF-7 "));

        link()->initializeSocket(&m_contacts);
        QTest::qWait(200);  // nothing more is to happen: a bounded look
        // The counts from the first start must be unchanged: a start on a live connection neither
        // asks again nor adds a handler.
        QCOMPARE(linkSeenCount(token, "check_login"), 1);
        QCOMPARE(socket->listenerCount(QStringLiteral("pos_update")), 1);
    }

    // However often the connection comes back, by itself or by the link's own 5 s retry
    // after the server sent it away, a notice is handled once.
    void threeReconnectsHandleANoticeOnce() {
        // Each round adds one check_login to the one from the first test, so the expected counts
        // are 2, 3 and 4.
        for (int round = 1; round <= 3; ++round) {
            const bool sentAway = round == 3;
            QVERIFY(dropDesktop(sentAway ? "server" : "transport"));
            if (sentAway) {
                // First wait for the socket to be gone, then see that it stays gone: the retry is
                // on the manual clock, which has not moved yet.
                QVERIFY(QTest::qWaitFor([this] { return connectedSockets(m_token) == 0; },
                                        kServerWaitMs));
                QTest::qWait(200);  // nothing more is to happen: a bounded look
                QCOMPARE(connectedSockets(m_token), 0);
                // Exactly the retry delay is enough to bring the connection back.
                m_timers.advance(ChatUserListProvider::reconnectDelay);
            }
            QVERIFY(QTest::qWaitFor(
                [this, round] { return linkSeenCount(m_token, "check_login") == 1 + round; },
                kServerWaitMs));
        }
        // The notice names another business, so it starts no reload and only its own record
        // counts. Handlers left over from earlier connections would record it more than once.
        QVERIFY(pushAndSettle(QStringLiteral("pos_update"),
                              {{"action", "invoice_update"}, {"businessid", "999"}}));
        QCOMPARE(m_dispatched.size(), 1);
        QCOMPARE(m_dispatched.first().value("action", std::string()), "invoice_update");
    }

    void changeNotices_data() {
        QTest::addColumn<QString>("notice");
        QTest::addColumn<QString>("topPage");
        QTest::addColumn<int>("dispatched");
        // One number serves both the table list and the kitchen list, which are always expected to
        // reload together.
        QTest::addColumn<int>("reloads");
        QTest::addColumn<int>("settlements");
        QTest::addColumn<QString>("removedGuest");
        QTest::newRow("addguest of this business") << R"({"action":"addguest","businessid":"735"})"
                                                   << "" << 1 << 1 << 0 << "";
        QTest::newRow("sendtokot naming it by business_id")
            << R"({"action":"sendtokot","business_id":735})"
            << "" << 1 << 1 << 0 << "";
        // When both keys are present "businessid" decides: 736 is not this business, although
        // "business_id" says 735.
        QTest::newRow("sendtokot of another business")
            << R"({"action":"sendtokot","businessid":"736","business_id":"735"})"
            << "" << 1 << 0 << 0 << "";
        QTest::newRow("an action that reloads nothing")
            << R"({"action":"kot_print","businessid":"735"})"
            << "" << 1 << 0 << 0 << "";
        // On the settlement page this action refreshes the pending list alone; it is neither
        // dispatched nor does it reload tables. The "elsewhere" row has the same notice treated as
        // an ordinary change.
        QTest::newRow("settlebill on the settlement page")
            << R"({"action":"settlebill","businessid":"735"})"
            << "settlement" << 0 << 0 << 1 << "";
        QTest::newRow("settlebill elsewhere") << R"({"action":"settlebill","businessid":"735"})"
                                              << "RestroTable" << 1 << 1 << 0 << "";
        QTest::newRow("settlement_done")
            << R"({"action":"settlement_done","businessid":735,"orderId":"ord-55"})"
            << "" << 0 << 0 << 0 << "ord-55";
        // A number is good enough for the business but not for the order: 735 matches, while an
        // orderId of 55 removes no guest.
        QTest::newRow("settlement_done with a number")
            << R"({"action":"settlement_done","businessid":735,"orderId":55})"
            << "" << 0 << 0 << 0 << "";
        QTest::newRow("settlement_done of another business")
            << R"({"action":"settlement_done","businessid":736,"orderId":"ord-55"})"
            << "" << 0 << 0 << 0 << "";
        // Without a business the notice is not taken as meant for this one, so the guest stays.
        QTest::newRow("settlement_done naming no business")
            << R"({"action":"settlement_done","orderId":"ord-55"})"
            << "" << 0 << 0 << 0 << "";
    }
    void changeNotices() {
        QFETCH(QString, notice);
        QFETCH(QString, topPage);
        QFETCH(int, dispatched);
        QFETCH(int, reloads);
        QFETCH(int, settlements);
        QFETCH(QString, removedGuest);
        m_topPage = topPage;
        QVERIFY(
            pushAndSettle(QStringLiteral("pos_update"), ordered_json::parse(notice.toStdString())));
        // Reloads are held back for this delay. Without the advance the rows that expect one would
        // find none.
        m_timers.advance(ChatUserListProvider::restroRefreshDelay);
        // Reset before the comparisons, because a failing QCOMPARE leaves the function and would
        // pass the page name on to the next rows.
        m_topPage.clear();
        QCOMPARE(m_dispatched.size(), dispatched);
        QCOMPARE(m_tableReloads.size(), reloads);
        QCOMPARE(m_kitchenReloads.size(), reloads);
        QCOMPARE(m_settlementReloads, settlements);
        QCOMPARE(m_removedGuests.join(QLatin1Char(',')), removedGuest);
    }

    // Ten addguest notices within 250 ms: one reload of each list, 300 ms after the tenth.
    void burstOfNoticesReloadsOnce() {
        for (int i = 0; i < 10; ++i) {
            push(QStringLiteral("pos_update"), {{"action", "addguest"}, {"businessid", "735"}});
            // The clock moves only after each notice has been handled, so the gaps are exact in
            // manual time: nine steps of 25 ms make 225 ms from first to tenth.
            QVERIFY(
                QTest::qWaitFor([this, i] { return m_dispatched.size() == i + 1; }, kServerWaitMs));
            // No step follows the tenth notice, so the 300 ms below count from it.
            if (i < 9) {
                m_timers.advance(25ms);
            }
        }
        // One millisecond short of the delay. Had the delay run from the first notice, the reload
        // would already have happened.
        m_timers.advance(299ms);
        QVERIFY(m_tableReloads.isEmpty());
        QVERIFY(m_kitchenReloads.isEmpty());
        m_timers.advance(1ms);
        QCOMPARE(m_tableReloads, QStringList{QStringLiteral("735")});
        QCOMPARE(m_kitchenReloads, QStringList{QStringLiteral("735")});
        // Two more seconds show that the other nine notices left no reload of their own waiting.
        m_timers.advance(2s);
        QCOMPARE(m_tableReloads.size(), 1);
    }

    void rightsChanges_data() {
        QTest::addColumn<QString>("ownDevice");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<int>("readyAfterMs");  // -1: no screen comes
        QTest::addColumn<bool>("businessMoves");
        QTest::addColumn<int>("reloads");
        QTest::newRow("this device") << "dev-a"
                                     << R"({"device_id":"dev-a"})" << 0 << false << 1;
        // The stored id is text and the pushed one a number; 17 and "17" must be taken for the
        // same device.
        QTest::newRow("this device by number") << "17"
                                               << R"({"device_id":17})" << 0 << false << 1;
        QTest::newRow("another device") << "dev-a"
                                        << R"({"device_id":"dev-b"})" << 0 << false << 0;
        // Two empty ids are equal but name no device, so they must not count as a match.
        QTest::newRow("no id stored") << ""
                                      << R"({"device_id":""})" << 0 << false << 0;
        QTest::newRow("no id sent") << "dev-a"
                                    << R"({})" << 0 << false << 0;
        QTest::newRow("screen after 1.2 s") << "dev-a"
                                            << R"({"device_id":"dev-a"})" << 1200 << false << 1;
        QTest::newRow("no screen within 3 s") << "dev-a"
                                              << R"({"device_id":"dev-a"})" << -1 << false << 0;
        QTest::newRow("another business becomes current")
            << "dev-a"
            << R"({"device_id":"dev-a"})" << 0 << true << 1;
    }
    void rightsChanges() {
        QFETCH(QString, ownDevice);
        QFETCH(QString, notice);
        QFETCH(int, readyAfterMs);
        QFETCH(bool, businessMoves);
        QFETCH(int, reloads);
        const auto stored = PrefUtils::getdeviceId();
        PrefUtils::setdeviceId(ownDevice);
        m_rightsMoveBusiness = businessMoves;
        // A ready time of 0 means the screen is there from the start, so the link need not wait
        // and the clock is not moved.
        m_navigatorReady = readyAfterMs == 0;
        QVERIFY(pushAndSettle(QStringLiteral("permission_update"),
                              ordered_json::parse(notice.toStdString())));
        if (readyAfterMs > 0) {
            // At 1.2 s the link has looked for a screen in vain and must not have reloaded. Once
            // the screen is ready, one more waiting step is enough for the link to notice it.
            m_timers.advance(std::chrono::milliseconds(readyAfterMs));
            QVERIFY(m_rightsReloads.isEmpty());
            m_navigatorReady = true;
            m_timers.advance(ChatUserListProvider::navigatorWait);
        } else if (readyAfterMs < 0) {
            // One step more than the link's limit takes it past its last look.
            m_timers.advance(ChatUserListProvider::navigatorWait *
                             (ChatUserListProvider::navigatorWaits + 1));
            // The screen turns up too late here; the extra second shows that the link has given up
            // and is not still looking.
            m_navigatorReady = true;
            m_timers.advance(1s);
        }
        // The shared state is put back before the comparisons, so a failing row does not disturb
        // the next. A device id that was not stored comes back as an empty string.
        PrefUtils::setdeviceId(stored.value_or(QString()));
        m_navigatorReady = true;
        m_rightsMoveBusiness = false;
        QCOMPARE(m_rightsReloads.size(), reloads);
        if (reloads > 0) {
            QCOMPARE(m_rightsReloads.first(), ownDevice);
        }
        // Only a business that changed with the rights has its floor reloaded here.
        const QStringList floor =
            businessMoves ? QStringList{QStringLiteral("735")} : QStringList();
        // In the row where the business moves the clock never advances, so this reload has to come
        // at once and not after restroRefreshDelay.
        QCOMPARE(m_tableReloads, floor);
        QCOMPARE(m_kitchenReloads, floor);
    }

    void deletedSync_data() {
        QTest::addColumn<QString>("pages");
        QTest::addColumn<int>("requests");
        QTest::addColumn<QString>("lastCursorSent");  // "null" for none
        QTest::addColumn<QString>("stored");          // "-" for none
        QTest::addColumn<int>("refreshes");
        // A page without rows ends the walk even though it announces more, and its cursor is not
        // stored.
        QTest::newRow("no rows though more is said")
            << R"([{"success":true,"rows":[],"nextCursor":"c2","hasMore":true}])" << 1 << "null"
            << "-" << 0;
        // "a", 7 and "b" each count as a row while the empty id is skipped, which makes three
        // refreshes. The second request carries c1 from the first page, and c2 is what remains
        // stored.
        QTest::newRow("two pages")
            << R"([{"success":true,"rows":[{"kelms_id":"a"},{"kelms_id":7},{"kelms_id":""}],
                    "nextCursor":"c1","hasMore":true},
                   {"success":true,"rows":[{"kelms_id":"b"}],"nextCursor":"c2","hasMore":false}])"
            << 2 << "c1"
            << "c2" << 3;
        // There is nothing to continue from, so the walk stops after one request, though the row
        // it got has taken effect.
        QTest::newRow("more without a cursor")
            << R"([{"success":true,"rows":[{"kelms_id":"a"}],"hasMore":true}])" << 1 << "null"
            << "-" << 1;
        // The second answer repeats the cursor it was asked with. The walk stops there instead of
        // fetching the same page again, but row "b" is still applied.
        QTest::newRow("the same cursor again")
            << R"([{"success":true,"rows":[{"kelms_id":"a"}],"nextCursor":"c1","hasMore":true},
                   {"success":true,"rows":[{"kelms_id":"b"}],"nextCursor":"c1","hasMore":true}])"
            << 2 << "c1"
            << "c1" << 2;
        // The row and the cursor of a failed answer are both ignored.
        QTest::newRow("not a success")
            << R"([{"success":false,"rows":[{"kelms_id":"a"}],"nextCursor":"c9"}])" << 1 << "null"
            << "-" << 0;
        // The first request has no cursor and each later one carries that of the answer before, so
        // c49 sent last and c50 stored belong to a limit of 50 pages. If the limit changes, both
        // texts must follow.
        QTest::newRow("a server that never ends")
            << R"({"endless":true})" << ChatUserListProvider::maxDeletedSyncPages << "c49"
            << "c50" << ChatUserListProvider::maxDeletedSyncPages;
    }
    void deletedSync() {
        QFETCH(QString, pages);
        QFETCH(int, requests);
        QFETCH(QString, lastCursorSent);
        QFETCH(QString, stored);
        QFETCH(int, refreshes);
        // Without a stored cursor the walk has to begin at the start, which the null check on the
        // first request relies on.
        PrefStore::remove(QStringLiteral("last_status_delete_sync_cursor"));
        // Clears what earlier rows sent under this shared token, so that sent[0] is this row's
        // first request.
        commontest::call(HttpMethod::post, QStringLiteral("test/link/reset"),
                         {{"token", m_token.toStdString()}});
        commontest::call(HttpMethod::post, QStringLiteral("test/link/script"),
                         {{"token", m_token.toStdString()},
                          {"deleted", ordered_json::parse(pages.toStdString())}});
        // The spy has to exist before the sync starts, or early refreshes would be missed.
        QSignalSpy redraws(&m_contacts, &LocalDbProvider::changed);
        link()->syncDeletedStatuses(&m_contacts);
        QVERIFY(QTest::qWaitFor([this] { return !link()->deletedSyncRunning(); }, 10000));
        QTest::qWait(100);  // nothing more is to happen: a bounded look

        const ordered_json sent = linkSeen(m_token)["deleted_sync"];
        QCOMPARE(int(sent.size()), requests);
        QCOMPARE(sent[0].value("id", std::string()), "7");
        // The link is expected to send the key with a null when it has no cursor, not to leave the
        // key out.
        QVERIFY(sent[0]["cursor"].is_null());
        const ordered_json &last = sent[sent.size() - 1]["cursor"];
        QCOMPARE(QString::fromStdString(last.is_null() ? "null" : last.get<std::string>()),
                 lastCursorSent);
        // The "-" stands for no stored cursor, so an empty string that was stored would still be
        // told apart.
        QCOMPARE(PrefUtils::getLastStatusDeleteSyncCursor().value_or(QStringLiteral("-")), stored);
        QCOMPARE(redraws.size(), refreshes);
    }

    // The guard holds until the answer: a second sync, or a network return, while the
    // first waits sends nothing. The network's return syncs 800 ms later, a lost network
    // never.
    void deletedSyncGuardAndNetwork() {
        PrefStore::remove(QStringLiteral("last_status_delete_sync_cursor"));
        commontest::call(HttpMethod::post, QStringLiteral("test/link/reset"),
                         {{"token", m_token.toStdString()}});
        // The answer is held back for 400 ms of real time, which leaves room for the second call
        // and the network notice while the first request is still out.
        commontest::call(HttpMethod::post, QStringLiteral("test/link/script"),
                         {{"token", m_token.toStdString()},
                          {"deleted", ordered_json::array({{{"delayMs", 400},
                                                            {"success", true},
                                                            {"rows", {{{"kelms_id", "a"}}}},
                                                            {"nextCursor", "g1"},
                                                            {"hasMore", false}}})}});
        link()->syncDeletedStatuses(&m_contacts);
        // The guard must be set by the call itself, before the event loop runs, or a second call
        // straight after it would get through.
        QVERIFY(link()->deletedSyncRunning());
        QTest::qWait(100);  // a second call while the first is out, whatever its timing
        link()->syncDeletedStatuses(&m_contacts);
        m_monitor.report(int(QNetworkInformation::Reachability::Online), 1);
        // Makes the sync that the network's return has scheduled fall due while the first one
        // still waits, so it meets the guard.
        m_timers.advance(ChatUserListProvider::deletedSyncDelay);
        QVERIFY(QTest::qWaitFor([this] { return !link()->deletedSyncRunning(); }, kServerWaitMs));
        QTest::qWait(100);  // nothing more is to happen: a bounded look
        QCOMPARE(linkSeenCount(m_token, "deleted_sync"), 1);
        QCOMPARE(PrefUtils::getLastStatusDeleteSyncCursor(), QStringLiteral("g1"));

        m_monitor.report(int(QNetworkInformation::Reachability::Disconnected), 0);
        // Two seconds are well past the 800 ms delay, so a sync scheduled by the loss of the
        // network would have shown itself.
        m_timers.advance(2s);
        QTest::qWait(150);  // nothing more is to happen: a bounded look
        QCOMPARE(linkSeenCount(m_token, "deleted_sync"), 1);
        m_monitor.report(int(QNetworkInformation::Reachability::Online), 2);
        // One millisecond before the delay ends nothing may have gone out; the last millisecond
        // then sends the request.
        m_timers.advance(ChatUserListProvider::deletedSyncDelay - 1ms);
        QTest::qWait(150);  // nothing more is to happen: a bounded look
        QCOMPARE(linkSeenCount(m_token, "deleted_sync"), 1);
        m_timers.advance(1ms);
        QVERIFY(QTest::qWaitFor([this] { return linkSeenCount(m_token, "deleted_sync") == 2; },
                                kServerWaitMs));
        // The new sync goes on from the cursor stored by the first one and does not start over.
        QCOMPARE(linkSeen(m_token)["deleted_sync"][1].value("cursor", std::string()), "g1");
        // Lets the walk end before the next test, which needs the guard to be free.
        QVERIFY(QTest::qWaitFor([this] { return !link()->deletedSyncRunning(); }, kServerWaitMs));
    }

    // A server that stays connected and never answers: the walk ends as a failure when
    // the acknowledgement times out, and the next sync asks again.
    void deletedSyncSilentServerEnds() {
        PrefStore::remove(QStringLiteral("last_status_delete_sync_cursor"));
        commontest::call(HttpMethod::post, QStringLiteral("test/link/reset"),
                         {{"token", m_token.toStdString()}});
        // The 60 s delay is longer than both the link's 4 s acknowledgement timeout and this
        // test's 15 s wait, so the answer cannot arrive in time.
        commontest::call(HttpMethod::post, QStringLiteral("test/link/script"),
                         {{"token", m_token.toStdString()},
                          {"deleted", ordered_json::array({{{"delayMs", 60000},
                                                            {"success", true},
                                                            {"rows", {{{"kelms_id", "a"}}}},
                                                            {"nextCursor", "late"},
                                                            {"hasMore", false}}})}});
        QSignalSpy redraws(&m_contacts, &LocalDbProvider::changed);
        link()->syncDeletedStatuses(&m_contacts);
        QVERIFY(link()->deletedSyncRunning());
        // Only the acknowledgement timeout can clear the guard here, and that runs in real time,
        // so the manual clock is not touched.
        QVERIFY(QTest::qWaitFor([this] { return !link()->deletedSyncRunning(); }, kServerWaitMs));
        QCOMPARE(redraws.size(), 0);
        // A failed walk must not store a cursor, or the next sync would skip rows that were never
        // applied.
        QVERIFY(!PrefUtils::getLastStatusDeleteSyncCursor().has_value());
        link()->syncDeletedStatuses(&m_contacts);
        QVERIFY(QTest::qWaitFor([this] { return linkSeenCount(m_token, "deleted_sync") == 2; },
                                kServerWaitMs));
        // The second walk is waited out too, since a sync still running would make the next test's
        // call send nothing.
        QVERIFY(QTest::qWaitFor([this] { return !link()->deletedSyncRunning(); }, kServerWaitMs));
    }

    void scanRequests_data() {
        QTest::addColumn<QString>("requestId");
        QTest::addColumn<QString>("userId");
        QTest::addColumn<bool>("fromThisConnection");
        QTest::addColumn<int>("opened");
        // The first two rows share this id so that the second repeats a request already opened;
        // run on its own, that row would see the request as new.
        static const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        QTest::newRow("for this user") << id << "7" << false << 1;
        QTest::newRow("the same request again") << id << "7" << false << 0;
        QTest::newRow("for another user") << id + "-b"
                                          << "8" << false << 0;
        // The request comes from this very connection, so the desktop must not answer itself,
        // although user and id are both fine.
        QTest::newRow("made from this connection") << id + "-c"
                                                   << "7" << true << 0;
        QTest::newRow("without a request id") << QString() << "7" << false << 0;
    }
    void scanRequests() {
        QFETCH(QString, requestId);
        QFETCH(QString, userId);
        QFETCH(bool, fromThisConnection);
        QFETCH(int, opened);
        // The connection's own id is known only while it is up, so it is read here and not in the
        // table.
        ordered_json request{{"user_id", userId.toStdString()},
                             {"business_id", "735"},
                             {"socket_id", fromThisConnection ? desktop()->id().toStdString()
                                                              : std::string("desk-socket")}};
        // The key is left out altogether, which is a different case from sending an empty id.
        if (!requestId.isEmpty()) {
            request["request_id"] = requestId.toStdString();
        }
        PanelNavigationProvider *panel = appContainer().read(panelNavProvider);
        // The panel is emptied before and after, so current() speaks of this row's request alone.
        panel->reset();
        QVERIFY(pushAndSettle(QStringLiteral("prodoct_scan"), request));
        if (opened > 0) {
            // The scan may open after the marker has been handled, so the expected case polls.
            QTRY_COMPARE(m_openedScans.size(), opened);
        } else {
            QTest::qWait(50);  // nothing is to open: a bounded look
        }
        QCOMPARE(m_openedScans.size(), opened);
        const auto top = panel->current();
        // The page name shows that the real hook ran after the recording one. An optional without
        // a value stands for a panel with nothing on it.
        QCOMPARE(top ? top->name : QString(),
                 opened == 1 ? QStringLiteral("BARScannerScreen") : QString());
        panel->reset();
    }

    // Every push handler with each hostile value under each key it reads: nothing throws,
    // and only values of a kind the key may have take effect.
    void hostilePushValues_data() {
        QTest::addColumn<QString>("event");
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("accepted");
        const QString scan = R"({"user_id":"7","socket_id":"desk","request_id":"REQ"})";
        QTest::newRow("theme_change data") << "theme_change"
                                           << R"({"data":{"app_color":"#3a6"}})"
                                           << "data"
                                           << "";
        // Even the text "x" has no effect: it is of the right kind, but it is no colour.
        QTest::newRow("theme_change app_color") << "theme_change"
                                                << R"({"data":{"app_color":"#3a6"}})"
                                                << "data.app_color"
                                                << "";
        QTest::newRow("theme_change payload") << "theme_change"
                                              << "{}"
                                              << ""
                                              << "";
        QTest::newRow("prodoct_scan request_id") << "prodoct_scan" << scan << "request_id"
                                                 << "number,text";
        // Nothing is accepted because user 7 is signed in: 1 and "x" are of a usable kind but name
        // somebody else.
        QTest::newRow("prodoct_scan user_id") << "prodoct_scan" << scan << "user_id"
                                              << "";
        // This key only serves to recognise the desktop's own requests. No hostile value equals
        // the connection's id, so the scan opens every time.
        QTest::newRow("prodoct_scan socket_id") << "prodoct_scan" << scan << "socket_id"
                                                << "number,text,null,list,object,missing";
        QTest::newRow("prodoct_scan payload") << "prodoct_scan" << scan << ""
                                              << "";
        // Only text may name the order to remove, in line with the numeric case in the notice
        // table.
        QTest::newRow("pos_update settlement_done orderId")
            << "pos_update"
            << R"({"action":"settlement_done","businessid":"735","orderId":"o-1"})"
            << "orderId"
            << "text";
        // The notice is passed on whole whatever its action is, so each value leaves a record.
        QTest::newRow("pos_update action") << "pos_update"
                                           << R"({"action":"kot_print"})"
                                           << "action"
                                           << "number,text,null,list,object,missing";
        // The test stores "1" as its own device, so the number 1 matches while the text "x" names
        // another device.
        QTest::newRow("permission_update device_id") << "permission_update"
                                                     << R"({"device_id":"dev-a"})"
                                                     << "device_id"
                                                     << "number";
        QTest::newRow("permission_update payload") << "permission_update"
                                                   << "{}"
                                                   << ""
                                                   << "";
        QTest::newRow("notify_user payload") << "notify_user"
                                             << "{}"
                                             << ""
                                             << "";
    }
    void hostilePushValues() {
        QFETCH(QString, event);
        QFETCH(QString, base);
        QFETCH(QString, path);
        QFETCH(QString, accepted);
        const auto storedDevice = PrefUtils::getdeviceId();
        // Chosen to equal the hostile number 1, so that the number case has something to match.
        PrefUtils::setdeviceId(QStringLiteral("1"));
        const QString colour = appPrimaryColor;
        PanelNavigationProvider *panel = appContainer().read(panelNavProvider);
        panel->reset();
        QList<bool> took;
        for (const HostileValue &hostile : kHostileValues) {
            clearRecords();
            ordered_json payload = ordered_json::parse(base.toStdString());
            // The fresh id is set before withHostile(), so the row that tests request_id can still
            // replace it.
            if (event == QLatin1String("prodoct_scan")) {
                // A request is answered once: each value has a fresh id.
                payload["request_id"] = QUuid::createUuid().toString().toStdString();
            }
            payload = withHostile(payload, path, hostile);
            if (!pushAndSettle(event, payload)) {
                // A push made while the link was coming back is lost: once more.
                QVERIFY(QTest::qWaitFor([this] { return desktop()->connected(); }, kServerWaitMs));
                clearRecords();
                QVERIFY2(pushAndSettle(event, payload), hostile.name);
            }
            // Runs out any reload a value has started, so it cannot fall into the next value's
            // round.
            m_timers.advance(ChatUserListProvider::restroRefreshDelay);
            // Any trace counts as taken: a dispatched notice, an opened scan, a rights reload, a
            // removed guest or a changed accent colour.
            took << (!m_dispatched.isEmpty() || !m_openedScans.isEmpty() ||
                     !m_rightsReloads.isEmpty() || !m_removedGuests.isEmpty() ||
                     appPrimaryColor != colour);
            // An accepted scan has really opened the scanner, so the panel is emptied before the
            // next value.
            panel->reset();
        }
        // Put back before the comparisons, which may leave the function early.
        PrefUtils::setdeviceId(storedDevice.value_or(QString()));
        QCOMPARE(acceptedNames(took), accepted);
        // No row offers a valid colour, so the accent must be the same as before the loop.
        QCOMPARE(appPrimaryColor, colour);
        QVERIFY(desktop()->connected());
    }

    // A colour the server pushes is the light theme's accent at once, so open screens hear
    // the theme notice; the dark theme keeps its own accent and only stores the colour.
    void pushedColourRestylesOpenScreens() {
        const QString before = appPrimaryColor;
        const bool wasDark = appIsDark;
        QSignalSpy notices(&ThemeNotifier::instance(), &ThemeNotifier::changed);
        // Starts from the light theme with a known accent. The spy is cleared afterwards because
        // applying a theme may itself send a notice.
        LiveTheme::apply(false, before);
        notices.clear();
        QVERIFY(pushAndSettle(QStringLiteral("theme_change"), {{"data", {{"app_color", "#3a6"}}}}));
        // The short form is widened by doubling each digit, so "#3a6" is kept as "#33aa66".
        QCOMPARE(appPrimaryColor, QStringLiteral("#33aa66"));
        QCOMPARE(notices.count(), 1);

        // The dark accent differs from the pushed colour, so a push that wrongly took effect would
        // be visible.
        LiveTheme::apply(true, QStringLiteral("#000000"));
        notices.clear();
        QVERIFY(
            pushAndSettle(QStringLiteral("theme_change"), {{"data", {{"app_color", "#123456"}}}}));
        QCOMPARE(appPrimaryColor, QStringLiteral("#000000"));
        QCOMPARE(notices.count(), 0);
        QCOMPARE(PrefUtils::getprimarycolor().value_or(QString()), QStringLiteral("#123456"));
        // The theme is shared by the whole application, so the one found at the start is put back
        // for later tests.
        LiveTheme::apply(wasDark, before);
    }

    // Every acknowledgement the link reads, with each hostile value under each key: nothing
    // throws, the session stays, and only values of a kind the key may have take effect.
    void hostileAcknowledgements_data() {
        QTest::addColumn<QString>("ack");
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("accepted");
        const QString referral = R"({"status":true,"referral_code":"REF-H"})";
        const QString login = R"({"status":true,"need_update_fcm":true,"device_id":"d-h"})";
        const QString page =
            R"({"success":true,"rows":[{"kelms_id":"k"}],"nextCursor":"c-h","hasMore":false})";
        // The status has to be a real true: the number 1 and a non-empty text do not count as one.
        QTest::newRow("get_referralcode status") << "get_referralcode" << referral << "status"
                                                 << "";
        // A number is accepted and kept as text, while null, lists, objects and a missing code
        // leave nothing stored.
        QTest::newRow("get_referralcode referral_code")
            << "get_referralcode" << referral << "referral_code"
            << "number,text";
        QTest::newRow("get_referralcode answer") << "get_referralcode" << referral << ""
                                                 << "";
        QTest::newRow("check_login status") << "check_login" << login << "status"
                                            << "";
        QTest::newRow("check_login need_update_fcm") << "check_login" << login << "need_update_fcm"
                                                     << "";
        // The answer's device id does not decide whether the link goes on, so each value counts as
        // accepted.
        QTest::newRow("check_login device_id") << "check_login" << login << "device_id"
                                               << "number,text,null,list,object,missing";
        QTest::newRow("check_login answer") << "check_login" << login << ""
                                            << "";
        QTest::newRow("deleted_sync success") << "deleted_sync" << page << "success"
                                              << "";
        QTest::newRow("deleted_sync rows") << "deleted_sync" << page << "rows"
                                           << "";
        // The path reaches into the first row. A number serves as an id just as it does in the
        // sync table, and any other kind makes the link skip that row.
        QTest::newRow("deleted_sync kelms_id") << "deleted_sync" << page << "rows.0.kelms_id"
                                               << "number,text";
        // The result is measured by the row's refresh and not by the stored cursor, so a bad
        // cursor still counts as accepted.
        QTest::newRow("deleted_sync nextCursor") << "deleted_sync" << page << "nextCursor"
                                                 << "number,text,null,list,object,missing";
        // The page's row takes effect before the question of more pages arises, so a bad flag
        // costs nothing that is measured here.
        QTest::newRow("deleted_sync hasMore") << "deleted_sync" << page << "hasMore"
                                              << "number,text,null,list,object,missing";
        QTest::newRow("deleted_sync answer") << "deleted_sync" << page << ""
                                             << "";
    }
    void hostileAcknowledgements() {
        QFETCH(QString, ack);
        QFETCH(QString, base);
        QFETCH(QString, path);
        QFETCH(QString, accepted);
        const std::string token = m_token.toStdString();
        QList<bool> took;
        for (const HostileValue &hostile : kHostileValues) {
            const ordered_json answer =
                withHostile(ordered_json::parse(base.toStdString()), path, hostile);
            // The record is emptied for each value, which is why the counts below are 1 and not
            // running totals.
            commontest::call(HttpMethod::post, QStringLiteral("test/link/reset"),
                             {{"token", token}});
            // A sync can be asked for directly, so this acknowledgement needs no reconnect and is
            // finished inside the branch.
            if (ack == QLatin1String("deleted_sync")) {
                commontest::call(HttpMethod::post, QStringLiteral("test/link/script"),
                                 {{"token", token}, {"deleted", ordered_json::array({answer})}});
                QSignalSpy refreshes(&m_contacts, &LocalDbProvider::changed);
                link()->syncDeletedStatuses(&m_contacts);
                QVERIFY(QTest::qWaitFor([this] { return !link()->deletedSyncRunning(); },
                                        kServerWaitMs));
                QTest::qWait(100);  // nothing more is to happen: a bounded look
                // Exactly one request shows that no hostile value, not even in "hasMore", sets off
                // a second page.
                QCOMPARE(linkSeenCount(m_token, "deleted_sync"), 1);
                took << !refreshes.isEmpty();
                continue;
            }
            // Both are asked on every connect: the connection is dropped to ask again.
            PrefStore::remove(QStringLiteral("referralcode"));
            if (ack == QLatin1String("get_referralcode")) {
                commontest::call(HttpMethod::post, QStringLiteral("test/link/script"),
                                 {{"token", token}, {"referral", answer}});
            } else {
                // The check_login answer is scripted through another route, and cleanup() resets
                // it after the test.
                commontest::call(HttpMethod::post, QStringLiteral("test/home/script"),
                                 {{"token", token}, {"route", "check_login"}, {"body", answer}});
            }
            QVERIFY(dropDesktop("transport"));
            // Both questions go out on connect, so the arrival of this one shows that the link is
            // back, whichever answer is under test.
            QVERIFY(QTest::qWaitFor(
                [this] { return linkSeenCount(m_token, "get_referralcode") == 1; }, kServerWaitMs));
            QTest::qWait(300);  // nothing more is to happen: a bounded look
            const ordered_json seen = linkSeen(m_token);
            if (ack == QLatin1String("get_referralcode")) {
                // The stored code was removed before the drop, so text found here can only come
                // from this answer.
                took << !PrefUtils::getreferralcode().value_or(QString()).isEmpty();
            } else if (path == QLatin1String("device_id")) {
                // The base answer asks for an update_fcm request, and that request alone is
                // measured, whatever the device id holds.
                took << (seen["update_fcm"].size() == 1);
            } else {
                // A confirmed session joins its room; anything else neither joins nor ends.
                took << (seen["joinself"].size() == 1 && seen["update_fcm"].size() == 1);
            }
            // A malformed answer is not a refusal: the stored token has to survive each value.
            QCOMPARE(PrefUtils::getToken(), std::optional<QString>(m_token));
        }
        commontest::call(HttpMethod::post, QStringLiteral("test/link/reset"), {{"token", token}});
        QCOMPARE(acceptedNames(took), accepted);
        // Leaves the link connected again after the last drop.
        QVERIFY(QTest::qWaitFor([this] { return desktop()->connected(); }, kServerWaitMs));
    }

    // A check_login the server leaves unanswered is asked again on the back-off while the
    // connection lasts, until the device joins its room; then nothing more is asked.
    void unansweredCheckLoginIsAskedAgain() {
        const QString token = linkToken(QStringLiteral("link-silent"));
        // The first two check_login requests get no answer, so the third is the one that lets the
        // device join.
        commontest::call(
            HttpMethod::post, QStringLiteral("test/home/script"),
            {{"token", token.toStdString()}, {"route", "check_login"}, {"unanswered", 2}});
        signInByCode(token);
        link()->initializeSocket(&m_contacts);
        QTRY_VERIFY_WITH_TIMEOUT(linkSeenCount(token, "check_login") == 1, kServerWaitMs);
        // The device must not join its room before the server has confirmed the session.
        QCOMPARE(linkSeenCount(token, "joinself"), 0);
        // Each answer is waited for (kAnswerWaitMs here); the retry then waits on the clock.
        QTRY_VERIFY_WITH_TIMEOUT((m_timers.advance(1s), linkSeenCount(token, "joinself") == 1),
                                 4 * kServerWaitMs);
        // Two silent requests and the answered one make three.
        QCOMPARE(linkSeenCount(token, "check_login"), 3);
        // Ten seconds on the clock would set off any retry still pending after the join.
        m_timers.advance(10s);
        QTest::qWait(300);  // nothing more is to happen: a bounded look
        QCOMPARE(linkSeenCount(token, "check_login"), 3);
    }

    // A connection the server turns away is tried again on the back-off while a token is
    // stored, and a new token connects at once, without waiting for it.
    void refusedConnectionRetriesAndTakesANewToken() {
        const QString refused = linkToken(QStringLiteral("refuse-link"));
        // Counts every connection listed for the refused token, open or closed. A missing list
        // counts as empty.
        const auto attempts = [&refused] {
            return int(socketSeen(refused).value("connections", ordered_json::array()).size());
        };
        signInByCode(refused);
        link()->initializeSocket(&m_contacts);
        // An inactive client no longer tries by itself, so each further attempt has to come from
        // the link's own retry.
        QTRY_VERIFY_WITH_TIMEOUT(attempts() == 1 && !desktop()->active(), kServerWaitMs);
        for (int attempt = 2; attempt <= 3; ++attempt) {
            // The clock stands still between rounds, so each advance of 1 s may add one attempt
            // and no more.
            m_timers.advance(1s);
            QTRY_VERIFY_WITH_TIMEOUT(attempts() == attempt && !desktop()->active(), kServerWaitMs);
        }
        const QString good = linkToken(QStringLiteral("link-back"));
        // There is no second initializeSocket() and no advance here: handing over the token alone
        // has to bring the link up.
        signInByCode(good);
        QTRY_VERIFY_WITH_TIMEOUT(linkSeenCount(good, "joinself") == 1, kServerWaitMs);
        QVERIFY(desktop()->connected());
        m_timers.advance(5s);
        QTest::qWait(200);  // nothing more is to happen: a bounded look
        // The retry that was pending for the refused token must have been dropped, since 5 s would
        // have been enough for it to run.
        QCOMPARE(attempts(), 3);
    }

    // The server refuses the session: the sign-in screen goes on top and the link does
    // not come back, neither by itself nor by its retry.
    void refusedSessionStaysDown() {
        signInByCode(linkToken(QStringLiteral("expired-link")));
        link()->initializeSocket(&m_contacts);
        QVERIFY(QTest::qWaitFor(
            [this] {
                // The page on top is looked up on each poll, because the sign-in screen comes only
                // after the server's refusal has arrived.
                NavRoute *top = m_navigator->topRoute();
                return top != nullptr && qobject_cast<LoginScreen *>(top->content()) != nullptr;
            },
            kServerWaitMs));
        // The sign-in screen lies on the bottom page exactly once; a repeated refusal would have
        // stacked another.
        QCOMPARE(m_navigator->count(), 2);
        // The refused token is gone from the preferences, while m_token still holds it for the
        // questions to the server below.
        QCOMPARE(PrefUtils::getToken(), std::nullopt);
        QVERIFY(QTest::qWaitFor([this] { return connectedSockets(m_token) == 0; }, kServerWaitMs));
        // Twice the retry delay leaves time for a retry to fall due and show itself.
        m_timers.advance(ChatUserListProvider::reconnectDelay * 2);
        QTest::qWait(300);  // nothing more is to happen: a bounded look
        QVERIFY(!desktop()->active());
        const ordered_json seen = socketSeen(m_token);
        QCOMPARE(seen.value("connected", -1), 0);
        // One connection in all: the link has not come back, not even for a moment between the
        // checks.
        QCOMPARE(seen["connections"].size(), 1u);
    }

    void cleanupTestCase() {
        // The link is held by the application container, while the clock and the monitor are
        // members of this test, so it must let go of both first.
        link()->setTimers(nullptr);
        link()->setNetworkMonitor(nullptr);
        m_phone->disconnect();
    }
};

QTEST_MAIN(RealtimeLinkTest)
#include "test_realtime_link.moc"
