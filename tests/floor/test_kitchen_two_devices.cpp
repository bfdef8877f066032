/*
 * Drives one ticket end to end against a test server. The setup scripts the server's answers under
 * a fresh token, builds the app in a real window and puts two sockets into the room of business
 * 7391. The test then posts the ticket over HTTP, announces it on the waiter's socket, presses the
 * button on the kitchen card and checks the requests the server saw, the notice the waiter hears
 * and the server's own kitchen view. Both sockets must have joined before the first notice goes
 * out. The waits run the event loop, so replies and screen updates arrive during them.
 */
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QUuid>
#include <QVBoxLayout>

#include "boot/AppScreens.h"
#include "boot/SettingsProviderSeams.h"
#include "core/base/AppPaths.h"
#include "core/container/ProviderContainer.h"
#include "core/i18n/TranslationProvider.h"
#include "core/preferences/PrefStore.h"
#include "core/preferences/PrefUtils.h"
#include "core/realtime/SocketIoClient.h"
#include "core/realtime/SocketManager.h"
#include "home/HomeRoutes.h"
#include "link/ChatUserListProvider.h"
#include "restaurant/floor/KitchenDisplayScreen.h"
#include "shared/BusinessTestSupport.h"
#include "shared/CatalogueTestSupport.h"
#include "shared/CommonTestSupport.h"
#include "shared/RestaurantTestSupport.h"
#include "state/AddBusinesProvider.h"
#include "state/restaurant/RestaurantProvider.h"
#include "storage/LocalDbProvider.h"
#include "ui/Navigator.h"
#include "ui/NavigatorKey.h"
#include "ui/ScreenRegistry.h"

using nlohmann::ordered_json;

// Two devices of one business: A, the waiter's (a socket of its own and the server's
// requests), sends a ticket; B, this app with its realtime link running, shows it on the
// kitchen display after the reload that follows the notice, and moves it on, which A hears.
class KitchenTwoDevicesTest : public QObject {
    Q_OBJECT

    QWidget m_window;
    Navigator *m_navigator = nullptr;
    // Made new for each run from a UUID. The scripted answers, the requests counted through
    // restauranttest::seen and the authentication of both sockets hang on this one value.
    QString m_token;
    // The realtime link gets its address, so it is a member and not a local of initTestCase: it is
    // still there when cleanupTestCase disconnects the link.
    LocalDbProvider m_contacts;
    std::unique_ptr<SocketIoClient> m_waiter;
    // First argument of the pos_update events the waiter's socket receives, in order of arrival.
    // The list is not emptied, so search it by action and do not rely on its length.
    QList<ordered_json> m_heardByWaiter;

    AddBusinesProvider *business() { return appContainer().read(addBusinesProvider); }
    RestaurantProvider *restaurant() { return appContainer().read(restaurantProvider); }

    // Emits the join and runs the event loop until the acknowledgement comes. A reply with ok
    // false leaves the flag down, so a refusal and a silent server both return false after 5 s.
    static bool joinBusiness(SocketIoClient *socket) {
        bool joined = false;
        socket->emitWithAck(QStringLiteral("join_business"),
                            ordered_json::array({{{"businessid", "7391"}}}), nullptr,
                            Completion<SocketAckReply>(
                                [&joined](const SocketAckReply &reply) { joined = reply.ok; }));
        return QTest::qWaitFor([&joined] { return joined; }, 5000);
    }

    // The card of the line with that name, once it carries the server's id.
    QPushButton *cardButtonOf(KitchenDisplayScreen *screen, const QString &line) {
        for (const restro::KitchenOrderGroup &group : screen->groups()) {
            for (const KitchenItem &item : group.items) {
                // A missing id counts as 0 and is passed over, so a line known only from the
                // waiter's notice does not match yet.
                if (item.product_name == line && item.id.value_or(0) > 0) {
                    // The first match decides. If its card is not built yet the result is null,
                    // and a caller that polls simply tries again.
                    QWidget *card = screen->cardFor(restro::laneKey(group));
                    return card
                               ? card->findChild<QPushButton *>(QStringLiteral("KitchenCardButton"))
                               : nullptr;
                }
            }
        }
        return nullptr;
    }

private Q_SLOTS:
    // Runs once before the test. A failed check returns from here and Qt Test then skips the test
    // function, so the later steps may rely on the earlier ones.
    void initTestCase() {
        PrefStore::init();
        // Has to come before the token, user and device are stored below, or it would wipe them.
        PrefStore::clear();
        AppPaths::setAssetsDirectory(qEnvironmentVariable("TANDIRO_ASSETS"));
        bool english = false;
        // The test compares button texts in English, so the language must be in place before the
        // screen is made.
        TranslationProvider::instance().changeLanguage(
            QStringLiteral("en"), nullptr, Completion<>([&english] { english = true; }));
        QVERIFY(QTest::qWaitFor([&english] { return english; }, 5000));
        registerAppScreens();
        connectSettingsProvider(appContainer());
        installHomeServices();
        m_token = QStringLiteral("kitchen2-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        PrefUtils::setToken(m_token);
        PrefUtils::setUserId(QStringLiteral("7"));
        // B's own device id. The ticket and the notice from A carry "kitchen-a" under the same
        // token and user 7, so the user alone does not tell the two devices apart.
        PrefUtils::setdeviceId(QStringLiteral("kitchen-b"));
        QVERIFY(businesstest::script(
            m_token, QStringLiteral("my_bussinesses"),
            {.fixture = QStringLiteral("restaurant/kitchen_business.json"), .times = 0}));
        QVERIFY(cataloguetest::script(m_token, QStringLiteral("stock_list"),
                                      {.body = nullptr,
                                       .fixture = QStringLiteral("restaurant/menu_stock.json"),
                                       .times = 0}));
        restauranttest::reset(m_token);
        QVERIFY(commontest::call(HttpMethod::post, QStringLiteral("test/restaurant/floor"),
                                 {{"token", m_token.toStdString()},
                                  {"tables", "restaurant/floor_kitchen.json"},
                                  {"kitchen", "restaurant/kitchen_lanes.json"}})
                    .value("status", false));

        auto *layout = new QVBoxLayout(&m_window);
        layout->setContentsMargins(0, 0, 0, 0);
        m_navigator = new Navigator(&m_window);
        m_navigator->setKey(navigatorKey);
        layout->addWidget(m_navigator);
        // An empty bottom page, on which the test pushes the kitchen display.
        m_navigator->pushPage(QStringLiteral("/"), [](QWidget *) { return new QWidget(); });
        m_window.resize(1280, 900);
        m_window.show();
        // The test clicks a button inside this window, so the window has to be on screen first.
        QVERIFY(QTest::qWaitForWindowExposed(&m_window));
        bool done = false;
        // The completion's flag is ignored: done means answered, not succeeded. The comparison of
        // the selected business below is what shows that the list arrived.
        business()->MyBusineesList(nullptr, false, {},
                                   Completion<bool>([&done](bool) { done = true; }));
        QVERIFY(QTest::qWaitFor([&done] { return done; }, 5000));
        QCOMPARE(business()->selectedBusinessId(), QStringLiteral("7391"));

        // B: this app's realtime link, in the business's room.
        SocketManager::instance().setAuthToken(m_token);
        appContainer().read(chatUserListProvider)->initializeSocket(&m_contacts);
        SocketIoClient *own = SocketManager::instance().socket();
        QVERIFY(QTest::qWaitFor([own] { return own->connected(); }, 5000));
        QVERIFY(joinBusiness(own));

        // A: the waiter's device.
        SocketIoOptions options;
        const QString token = m_token;
        options.auth = [token] { return ordered_json{{"token", token.toStdString()}}; };
        m_waiter =
            std::make_unique<SocketIoClient>(qEnvironmentVariable("TANDIRO_TEST_SERVER"), options);
        // Only starts the connection, hence the wait before the join is emitted.
        m_waiter->connect();
        QVERIFY(QTest::qWaitFor([this] { return m_waiter->connected(); }, 5000));
        QVERIFY(joinBusiness(m_waiter.get()));
        // Registered before the test sends anything, so no notice of the test can slip past.
        m_waiter->on(QStringLiteral("pos_update"), this,
                     [this](const ordered_json &args, const SocketAck &) {
                         // Indexing an empty array or a value that is not an array is an error in
                         // nlohmann::json, so both are dropped first.
                         if (args.is_array() && !args.empty()) {
                             m_heardByWaiter << args[0];
                         }
                     });
    }

    // The waiter's socket goes first, and with it the handler that fills m_heardByWaiter. Qt Test
    // also comes here after a failed setup, when m_waiter may still be null; reset() accepts that.
    void cleanupTestCase() {
        m_waiter.reset();
        appContainer().read(chatUserListProvider)->disconnectSocket();
    }

    // Follows one line by its name, "Lemon Soda", through the request, the card and the server's
    // view. The fixtures must not hold another line of that name, since cardButtonOf stops at the
    // first one it finds.
    void aTicketFromTheWaiterReachesTheKitchen() {
        auto *screen = qobject_cast<KitchenDisplayScreen *>(
            ScreenRegistry::make(ScreenKey::KitchenDisplayScreen{}, "two devices test"));
        QVERIFY(screen != nullptr);
        m_navigator->pushPage(QStringLiteral("kitchen"), [screen](QWidget *) { return screen; });
        // The first load must be over before the ticket exists. Otherwise that load could bring
        // the card by itself, and the reload after the notice would go untested.
        QVERIFY(QTest::qWaitFor([screen] { return screen->hasLoaded(); }, 8000));

        // A sends the ticket for K3's guest, then tells the business.
        const ordered_json item{{"client_item_id", "waiter-1"},
                                {"stock_id", 12},
                                {"unit_id", nullptr},
                                {"product_name", "Lemon Soda"},
                                {"variant_name", ""},
                                {"qty", 1},
                                {"rate", "50"},
                                {"total_amount", "50"},
                                {"iskot_allow", 1}};
        // The same item goes into this request and into the notice, without an id of its own. The
        // id that cardButtonOf asks for therefore has to come from the server.
        const ordered_json sent = commontest::call(HttpMethod::post, QStringLiteral("pos/kot"),
                                                   {{"business_id", "7391"},
                                                    {"party_id", 0},
                                                    {"session_id", 62},
                                                    {"device_id", "kitchen-a"},
                                                    {"items", ordered_json::array({item})}});
        QCOMPARE(commontest::dump(sent.value("success", ordered_json())), QStringLiteral("true"));
        // Sent only after the request was answered: a notice ahead of it could make B reload
        // before the server holds the ticket.
        m_waiter->emitEvent(QStringLiteral("pos_update"),
                            ordered_json::array({{{"user_id", "7"},
                                                  {"device_session_id", "waiter-run"},
                                                  {"action", "sendtokot"},
                                                  {"businessid", "7391"},
                                                  {"guest_id", 603},
                                                  {"items", ordered_json::array({item})},
                                                  {"device_id", "kitchen-a"}}}));

        // B shows it as a Pending card once the reload brings the server's ids.
        QPushButton *start = nullptr;
        // The pointer is set inside the poll, so after the wait it is the button that the last
        // poll found.
        QVERIFY(QTest::qWaitFor(
            [&] { return (start = cardButtonOf(screen, QStringLiteral("Lemon Soda"))) != nullptr; },
            5000));
        QCOMPARE(start->text(), QStringLiteral("Start Preparing"));

        // Taken before the click, so that just the requests after it count. With 0 seen so far the
        // wait below needs exactly 1; two at once would not pass.
        const std::size_t updates =
            restauranttest::seen(m_token, QStringLiteral("kot/bulk/update")).size();
        QTest::mouseClick(start, Qt::LeftButton, {}, start->rect().center());
        QVERIFY(QTest::qWaitFor(
            [&] {
                return restauranttest::seen(m_token, QStringLiteral("kot/bulk/update")).size() ==
                       updates + 1;
            },
            5000));
        QVERIFY(QTest::qWaitFor(
            [&] {
                // Looked up afresh, because the card may have been rebuilt since the click and
                // start may point to a deleted button. A moment without a card gives null and the
                // wait goes on.
                QPushButton *b = cardButtonOf(screen, QStringLiteral("Lemon Soda"));
                return b && b->text() == QLatin1String("Mark Ready");
            },
            5000));

        // A hears the change, and its own reload shows the line preparing.
        QVERIFY(QTest::qWaitFor(
            [this] {
                // Other actions can be in the list as well, so the notice is picked by its action
                // and not by its position.
                for (const ordered_json &notice : m_heardByWaiter) {
                    if (notice.value("action", std::string()) == "updatekitchen_status") {
                        return true;
                    }
                }
                return false;
            },
            5000));
        // Asks the server directly instead of looking at B's screen, so the new state is shown to
        // be stored and not just drawn.
        const ordered_json view = commontest::call(
            HttpMethod::get, QStringLiteral("pos/kot/kitchen-display"), {{"business_id", "7391"}});
        QString status;
        // Walks sessions, tables, the guest's bill and its items. A missing level falls back to an
        // empty value, so a line that is not found leaves status empty and the last comparison
        // fails.
        for (const ordered_json &session : view.value("data", ordered_json::array())) {
            for (const ordered_json &entry : session.value("tables", ordered_json::array())) {
                const ordered_json bill =
                    entry.value("guest", ordered_json::object()).value("bill", ordered_json());
                // A table without a bill gives null here, and value() on null would throw.
                if (!bill.is_object()) {
                    continue;
                }
                for (const ordered_json &line : bill.value("items", ordered_json::array())) {
                    if (line.value("product_name", std::string()) == "Lemon Soda") {
                        status = commontest::text(line["kitchen_status"]);
                    }
                }
            }
        }
        QCOMPARE(status, QStringLiteral("2"));
    }
};

// The Q_OBJECT class lives in a .cpp, so its moc output has to be included after the class.
QTEST_MAIN(KitchenTwoDevicesTest)
#include "test_kitchen_two_devices.moc"
