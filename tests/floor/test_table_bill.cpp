#include <QAbstractButton>
#include <QLineEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QUuid>
#include <QVBoxLayout>

#include "billview/settle/CashPartyBottomSheet.h"
#include "boot/AppScreens.h"
#include "boot/SettingsProviderSeams.h"
#include "core/base/AppPaths.h"
#include "core/container/ProviderContainer.h"
#include "core/i18n/TranslationProvider.h"
#include "core/preferences/PrefStore.h"
#include "core/preferences/PrefUtils.h"
#include "floor/FloorTestSupport.h"
#include "home/HomeRoutes.h"
#include "printing/NetworkPrinter.h"
#include "printing/SavedPrintersStore.h"
#include "restaurant/floor/RestroTable.h"
#include "restaurant/floor/RestroTableState.h"
#include "shared/BusinessTestSupport.h"
#include "shared/CatalogueTestSupport.h"
#include "shared/CommonTestSupport.h"
#include "shared/RestaurantTestSupport.h"
#include "state/AddBusinesProvider.h"
#include "state/restaurant/RestaurantProvider.h"
#include "ui/ModalLayer.h"
#include "ui/Navigator.h"
#include "ui/NavigatorKey.h"
#include "ui/PanelNavigationProvider.h"
#include "ui/ScreenRegistry.h"

using nlohmann::ordered_json;

namespace {

// The counter printer on loopback: keeps what its connections sent.
class CounterPrinter {
public:
    CounterPrinter() {
        m_listening = m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket *peer = m_server.nextPendingConnection()) {
                QObject::connect(peer, &QTcpSocket::readyRead,
                                 [this, peer] { received += peer->readAll(); });
            }
        });
    }
    bool listening() const { return m_listening; }
    quint16 port() const { return m_server.serverPort(); }
    QByteArray received;

private:
    QTcpServer m_server;
    bool m_listening = false;
};

}  // namespace

// The table bill of a guest chosen on the floor by a click, billed with the order pane's
// "SETTLE & BILL", against the test server's finalize route, the point-of-sale switches and
// a counter printer on loopback. Where the pane offers no button (a bill already asked of
// the counter, lines still pending, nothing sent) the operation is run as that button
// would run it: its own checks must hold however it is reached.
class TableBillTest : public QObject {
    Q_OBJECT

    QWidget m_window;
    Navigator *m_navigator = nullptr;
    QString m_token;
    std::unique_ptr<commontest::ScreenRecorder> m_recorder;
    std::unique_ptr<CounterPrinter> m_printer;

    AddBusinesProvider *business() { return appContainer().read(addBusinesProvider); }
    RestaurantProvider *restaurant() { return appContainer().read(restaurantProvider); }
    PanelNavigationProvider *panel() { return appContainer().read(panelNavProvider); }

    ordered_json finalizes() { return restauranttest::seen(m_token, QStringLiteral("finalize")); }

    QStringList snacks() const {
        QStringList texts;
        for (const auto &shown : m_recorder->shown()) {
            if (shown.what == QLatin1String("snack")) {
                texts << shown.text;
            }
        }
        return texts;
    }

    void switches(const QString &fixture) {
        QVERIFY(commontest::script(QStringLiteral("7391"), QStringLiteral("pos_settings"), fixture,
                                   200, 0));
    }

    static void click(QWidget *widget) {
        QVERIFY(widget != nullptr);
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    }

    // A floor with the kitchen view loaded and the guest chosen by a click on its row.
    RestroTable *floorWithGuest(qint64 guestId) {
        m_window.resize(1280, 900);
        auto *floor = qobject_cast<RestroTable *>(
            ScreenRegistry::make(ScreenKey::RestroTable{}, "table bill test"));
        if (floor == nullptr) {
            return nullptr;
        }
        m_navigator->pushPage(QStringLiteral("floor"), [floor](QWidget *) { return floor; });
        if (!QTest::qWaitFor([floor] { return floor->state().tablesLoaded(); }, 8000)) {
            return nullptr;
        }
        bool loaded = false;
        restaurant()->KitchenDisplayList(business()->selectedBusinessId(), true,
                                         Completion<bool>([&loaded](bool) { loaded = true; }));
        if (!QTest::qWaitFor([&loaded] { return loaded; }, 5000)) {
            return nullptr;
        }
        // The rows are rebuilt as the kitchen view comes in: the one clicked is the one shown.
        const QString rowName = QStringLiteral("GuestRow:") + QString::number(guestId);
        QPointer<QWidget> row;
        const bool shown = QTest::qWaitFor(
            [&] {
                for (QWidget *candidate : floor->findChildren<QWidget *>(rowName)) {
                    if (candidate->isVisible()) {
                        row = candidate;
                    }
                }
                return row != nullptr;
            },
            5000);
        if (!shown) {
            return nullptr;
        }
        QTest::mouseClick(row, Qt::LeftButton, {}, row->rect().center());
        // The shell shows the wide window's order pane beside the floor; here it goes on
        // the navigator.
        QPointer<QWidget> pane;
        const bool chosen = QTest::qWaitFor(
            [&] {
                for (const PanelPage &page : panel()->stack()) {
                    if (page.name == QLatin1String("RestroTakeOrder") && page.screen) {
                        pane = page.screen;
                    }
                }
                return pane && floor->state().selectedGuestId() == guestId;
            },
            5000);
        if (!chosen) {
            return nullptr;
        }
        m_navigator->pushPage(QStringLiteral("pane"), [pane](QWidget *) { return pane.data(); });
        return QTest::qWaitFor([pane] { return pane && pane->isVisible(); }, 5000) ? floor
                                                                                   : nullptr;
    }

    // Pops to the first page and waits until the closed floors are gone: a floor that
    // lingers would still answer the notices and reloads of the next test.
    bool closeScreens() {
        panel()->reset();
        while (m_navigator->count() > 1) {
            m_navigator->pop();
        }
        return QTest::qWaitFor([this] { return m_window.findChildren<RestroTable *>().isEmpty(); },
                               5000);
    }

    QPushButton *settleButton() {
        for (auto *button : m_window.findChildren<QPushButton *>(QStringLiteral("SettleAndBill"))) {
            if (button->isVisible()) {
                return button;
            }
        }
        return nullptr;
    }

    // The pane's button once the pane shows it: its bottom is rebuilt a turn after a change.
    QPushButton *shownSettleButton() {
        QPushButton *button = nullptr;
        (void)QTest::qWaitFor([&] { return (button = settleButton()) != nullptr; }, 5000);
        return button;
    }

    // A click on the pane's "SETTLE & BILL", to the end of what it started.
    bool clickSettle(RestroTable *floor) {
        QPushButton *button = shownSettleButton();
        if (button == nullptr) {
            return false;
        }
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        return QTest::qWaitFor([floor] { return !floor->state().isSettlingBill(); }, 8000);
    }

    // One press of the bill action, to its end.
    bool press(RestroTable *floor) {
        bool done = false;
        floor->state()._settleTableBill(Completion<>([&done] { done = true; }));
        return QTest::qWaitFor([&done] { return done; }, 8000);
    }

private Q_SLOTS:
    void initTestCase() {
        m_token = floortest::startSignedIn(QStringLiteral("tablebill-"),
                                           QStringLiteral("restaurant/kitchen_business.json"),
                                           QStringLiteral("restaurant/menu_stock.json"));
        QVERIFY(!m_token.isEmpty());
        m_recorder = std::make_unique<commontest::ScreenRecorder>();
        QVERIFY((m_navigator = floortest::mountNavigator(m_window)) != nullptr);
        QVERIFY(floortest::loadBusinesses(*business()));
        QCOMPARE(business()->selectedBusinessId(), QStringLiteral("7391"));

        // The counter role's printer listens on loopback.
        m_printer = std::make_unique<CounterPrinter>();
        QVERIFY(m_printer->listening());
        NetworkPrinter::setPort(m_printer->port());
        bool saved = false;
        SavedPrinter printer;
        SavedPrintersStore::upsert(QStringLiteral("Counter"), QStringLiteral("wifi"),
                                   {QStringLiteral("127.0.0.1"), std::nullopt, std::nullopt},
                                   Completion<SavedPrinter>([&](const SavedPrinter &p) {
                                       printer = p;
                                       saved = true;
                                   }));
        QVERIFY(QTest::qWaitFor([&saved] { return saved; }, 5000));
        bool assigned = false;
        SavedPrintersStore::setRolePrinterId(QStringLiteral("counter"), printer.id,
                                             Completion<>([&assigned] { assigned = true; }));
        QVERIFY(QTest::qWaitFor([&assigned] { return assigned; }, 5000));
    }

    void init() {
        QVERIFY(closeScreens());
        restauranttest::reset(m_token);
        commontest::reset(QStringLiteral("7391"));
        QVERIFY(commontest::call(HttpMethod::post, QStringLiteral("test/restaurant/floor"),
                                 {{"token", m_token.toStdString()},
                                  {"tables", "restaurant/floor_kitchen.json"},
                                  {"kitchen", "restaurant/kitchen_lanes.json"}})
                    .value("status", false));
        restaurant()->tables().clear();
        restaurant()->kitchenSessions().clear();
        m_recorder->clear();
        m_printer->received.clear();
    }

    void cleanupTestCase() { NetworkPrinter::setPort(NetworkPrinter::kDefaultPort); }

    // Switch 7 on: the first press asks the counter for the bill, which prints there; the
    // second settles at the table and leaves the floor with nothing chosen.
    void counterFirstThenSettled() {
        switches(QStringLiteral("common/pos_settings_counter_on.json"));
        QVERIFY(restauranttest::script(
            m_token, QStringLiteral("finalize"),
            {.body = ordered_json{{"success", true},
                                  {"message", "Bill requested"},
                                  {"data", {{"data", "77001"}, {"amount", "504.00"}}}}}));
        RestroTable *floor = floorWithGuest(601);
        QVERIFY(floor != nullptr);
        QVERIFY(clickSettle(floor));
        ordered_json sent = finalizes();
        QCOMPARE(sent.size(), std::size_t(1));
        QCOMPARE(commontest::text(sent[0]["url"]),
                 QStringLiteral("/api/pos/kot/session/61/finalize"));
        QCOMPARE(
            QString::fromStdString(sent[0]["raw"].get<std::string>()),
            QStringLiteral(R"({"item_id":"61","business_id":"7391","paid":false,"party_id":"0"})"));
        QVERIFY(snacks().contains(QStringLiteral("Bill request sent to counter")));
        QVERIFY(floor->state().billRequestedGuests().contains(601));
        QVERIFY(
            QTest::qWaitFor([this] { return m_printer->received.contains("Dine In:"); }, 15000));

        QVERIFY(press(floor));
        sent = finalizes();
        QCOMPARE(sent.size(), std::size_t(2));
        QCOMPARE(commontest::dump(sent[1]["body"]["paid"]), QStringLiteral("true"));
        QCOMPARE(floor->state().miniTab(), QStringLiteral("floor"));
        QVERIFY(!floor->state().selectedGuestId());
        QVERIFY(!floor->state().selectedTableKey());
        QVERIFY(!floor->state().billRequestedGuests().contains(601));
    }

    // Switch 7 off: settled at once; a second click while the first runs sends nothing.
    void settledAtOnceWithoutTheCounter() {
        switches(QStringLiteral("common/pos_settings_counter_off.json"));
        RestroTable *floor = floorWithGuest(601);
        QVERIFY(floor != nullptr);
        QPushButton *bill = shownSettleButton();
        QVERIFY(bill != nullptr);
        QTest::mouseClick(bill, Qt::LeftButton, {}, bill->rect().center());
        QTest::mouseClick(bill, Qt::LeftButton, {}, bill->rect().center());
        // The second click came while the first ran: it was refused there and then.
        QVERIFY(QTest::qWaitFor([floor] { return !floor->state().isSettlingBill(); }, 8000));
        const ordered_json sent = finalizes();
        QCOMPARE(sent.size(), std::size_t(1));
        QCOMPARE(commontest::dump(sent[0]["body"]["paid"]), QStringLiteral("true"));
        QVERIFY(!snacks().contains(QStringLiteral("Bill request sent to counter")));
        QVERIFY(!floor->state().selectedGuestId());
    }

    // A refused finalize says what the server said and changes nothing here: the guest
    // stays chosen and is not marked as asked of the counter.
    void aRefusedFinalizeChangesNothing() {
        switches(QStringLiteral("common/pos_settings_counter_on.json"));
        QVERIFY(restauranttest::script(
            m_token, QStringLiteral("finalize"),
            {.body = ordered_json{{"success", false}, {"message", "Session already closed"}}}));
        RestroTable *floor = floorWithGuest(601);
        QVERIFY(floor != nullptr);
        const std::size_t tableLoads =
            restauranttest::seen(m_token, QStringLiteral("tablelist")).size();
        QVERIFY(clickSettle(floor));
        QCOMPARE(finalizes().size(), std::size_t(1));
        QTRY_COMPARE_WITH_TIMEOUT(snacks().value(snacks().size() - 1),
                                  QStringLiteral("Session already closed"), 5000);
        QCOMPARE(floor->state().selectedGuestId(), std::optional<qint64>(601));
        QVERIFY(floor->state().billRequestedGuests().isEmpty());
        // The reloads show the server's state all the same, and the pane, rebuilt on them,
        // offers the button again.
        QTRY_COMPARE_WITH_TIMEOUT(restauranttest::seen(m_token, QStringLiteral("tablelist")).size(),
                                  tableLoads + 1, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(settleButton() != nullptr, 5000);
    }

    // Switch 5 on: the "Customer Details" sheet opens; a typed name goes with party id
    // "0", a skipped sheet sends no party fields.
    void customerDetails() {
        switches(QStringLiteral("common/pos_settings_ask_customer.json"));
        RestroTable *floor = floorWithGuest(601);
        QVERIFY(floor != nullptr);
        QPushButton *bill = shownSettleButton();
        QVERIFY(bill != nullptr);
        QTest::mouseClick(bill, Qt::LeftButton, {}, bill->rect().center());
        const auto done = [&floor] { return !floor->state().isSettlingBill(); };
        // The sheet shown, its field taking keys: a closed one lingers hidden for a turn.
        QPointer<CashPartyBottomSheet> sheet;
        const auto sheetShown = [&] {
            sheet = nullptr;
            for (CashPartyBottomSheet *s : m_window.findChildren<CashPartyBottomSheet *>()) {
                if (s->isVisible() && s->nameField()->isVisible() && s->nameField()->isEnabled()) {
                    sheet = s;
                }
            }
            return sheet != nullptr;
        };
        QVERIFY(QTest::qWaitFor(sheetShown, 5000));
        QTest::keyClicks(sheet->nameField(), QStringLiteral("Asha"));
        QTRY_COMPARE_WITH_TIMEOUT(sheet->nameField()->text(), QStringLiteral("Asha"), 5000);
        click(sheet->findChild<QPushButton *>(QStringLiteral("cashPartySave")));
        QVERIFY(QTest::qWaitFor(done, 8000));
        ordered_json sent = finalizes();
        QCOMPARE(sent.size(), std::size_t(1));
        QCOMPARE(commontest::text(sent[0]["body"]["party_name"]), QStringLiteral("Asha"));
        QCOMPARE(commontest::text(sent[0]["body"]["party_id"]), QStringLiteral("0"));
        QVERIFY(!sent[0]["body"].contains("party_mobile"));

        closeScreens();
        floor = floorWithGuest(601);
        QVERIFY(floor != nullptr);
        bill = shownSettleButton();
        QVERIFY(bill != nullptr);
        QTest::mouseClick(bill, Qt::LeftButton, {}, bill->rect().center());
        QVERIFY(QTest::qWaitFor(sheetShown, 5000));
        click(sheet->findChild<QPushButton *>(QStringLiteral("cashPartySkip")));
        QVERIFY(QTest::qWaitFor(done, 8000));
        sent = finalizes();
        QCOMPARE(sent.size(), std::size_t(2));
        QCOMPARE(
            QString::fromStdString(sent[1]["raw"].get<std::string>()),
            QStringLiteral(R"({"item_id":"61","business_id":"7391","paid":true,"party_id":"0"})"));
    }

    // A sheet closed by its X or a click outside cancels: nothing is finalized, the bill
    // view does not open and the guest stays chosen for another try.
    void aDismissedSheetCancels_data() {
        QTest::addColumn<bool>("outside");
        QTest::newRow("close button") << false;
        QTest::newRow("click outside") << true;
    }
    void aDismissedSheetCancels() {
        QFETCH(bool, outside);
        switches(QStringLiteral("common/pos_settings_ask_customer.json"));
        RestroTable *floor = floorWithGuest(601);
        QVERIFY(floor != nullptr);
        // The pane builds its button a turn after the reload.
        QTRY_VERIFY_WITH_TIMEOUT(settleButton() != nullptr, 5000);
        QPushButton *bill = settleButton();
        QTest::mouseClick(bill, Qt::LeftButton, {}, bill->rect().center());
        // The sheet shown and laid out: a closed one lingers hidden for a turn.
        CashPartyBottomSheet *sheet = nullptr;
        QVERIFY(QTest::qWaitFor(
            [&] {
                for (CashPartyBottomSheet *s : m_window.findChildren<CashPartyBottomSheet *>()) {
                    if (s->isVisible() && s->nameField()->isVisible() &&
                        s->nameField()->isEnabled()) {
                        sheet = s;
                    }
                }
                return sheet != nullptr;
            },
            5000));
        QPointer<CashPartyBottomSheet> open(sheet);
        if (outside) {
            ModalLayer *layer = nullptr;
            for (QWidget *w = sheet; w != nullptr && layer == nullptr; w = w->parentWidget()) {
                layer = qobject_cast<ModalLayer *>(w);
            }
            QVERIFY(layer != nullptr);
            QTest::mouseClick(layer, Qt::LeftButton, {}, QPoint(4, 4));
        } else {
            QWidget *frame = sheet;
            while (frame != nullptr && frame->findChild<QAbstractButton *>(
                                           QStringLiteral("sheetCloseButton")) == nullptr) {
                frame = frame->parentWidget();
            }
            QVERIFY(frame != nullptr);
            click(frame->findChild<QAbstractButton *>(QStringLiteral("sheetCloseButton")));
        }
        QTRY_VERIFY_WITH_TIMEOUT(!open || !open->isVisible(), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(!floor->state().isSettlingBill(), 5000);
        QTest::qWait(200);  // nothing is to be finalized: a bounded look
        QCOMPARE(finalizes().size(), std::size_t(0));
        QCOMPARE(floor->state().selectedGuestId(), std::optional<qint64>(601));
        // The pane's bottom is rebuilt a turn after the settling ends.
        QVERIFY(shownSettleButton() != nullptr);
    }

    // Each refusal says why and sends nothing; a guest with lines not yet sent to the
    // kitchen keeps them.
    void refusals_data() {
        QTest::addColumn<qint64>("guest");
        QTest::addColumn<bool>("pending");
        QTest::addColumn<bool>("offered");  // the pane shows the button
        QTest::addColumn<QString>("message");
        QTest::newRow("pending lines")
            << qint64(601) << true << false << "Send the pending items to the kitchen first";
        QTest::newRow("nothing sent") << qint64(607) << false << false << "No items to bill";
        QTest::newRow("empty kitchen bill") << qint64(604) << false << false << "No items to bill";
        QTest::newRow("no session")
            << qint64(602) << false << true << "No active session for this guest/table";
        QTest::newRow("in settlement")
            << qint64(608) << false << false << "Already sent to settlement";
    }
    void refusals() {
        QFETCH(qint64, guest);
        QFETCH(bool, pending);
        QFETCH(bool, offered);
        QFETCH(QString, message);
        switches(QStringLiteral("common/pos_settings_counter_off.json"));
        RestroTable *floor = floorWithGuest(guest);
        QVERIFY(floor != nullptr);
        if (pending) {
            QVERIFY(QTest::qWaitFor([this] { return !business()->stockList().isEmpty(); }, 5000));
            floor->state()._changeQty(business()->stockList().first(), 1);
            QCOMPARE(floor->state()._getGuestItemCount(QStringLiteral("21"), guest), 1);
        }
        // The pane offers the button only to a guest with sent lines and nothing pending;
        // its rebuild on the new line may come a turn later.
        if (pending) {
            QTRY_VERIFY_WITH_TIMEOUT(settleButton() == nullptr, 5000);
        }
        if (offered) {
            QTRY_VERIFY_WITH_TIMEOUT(settleButton() != nullptr, 5000);
            click(settleButton());
        } else {
            QVERIFY(settleButton() == nullptr);
            QVERIFY(press(floor));
        }
        // Each refusal is told before anything would be sent.
        QTRY_COMPARE_WITH_TIMEOUT(snacks().value(snacks().size() - 1), message, 5000);
        QVERIFY(finalizes().empty());
        QCOMPARE(floor->state().selectedGuestId(), std::optional<qint64>(guest));
        if (pending) {
            QCOMPARE(floor->state()._getGuestItemCount(QStringLiteral("21"), guest), 1);
        }
    }
};

QTEST_MAIN(TableBillTest)
#include "test_table_bill.moc"
