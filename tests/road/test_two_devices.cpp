/*
 * Runs two complete sets of business state in one process against a live demo server and follows a
 * change from one to the other. A save on one device goes to the server, which sends a pos_update
 * notice over the sockets, and the other device's bill list and stock are then polled until they
 * agree. Each Device bundles the state, the recording hooks and the notice log that the tests
 * read. Both must be connected, listening and signed in before the first sale, which initTestCase
 * sees to. The tests share the server's stock, so quantities are compared with a value read at the
 * start of the test and not with fixed numbers.
 */
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "core/preferences/PrefStore.h"
#include "core/preferences/PrefUtils.h"
#include "core/realtime/SocketIoClient.h"
#include "core/realtime/SocketManager.h"
#include "shared/CommonTestSupport.h"
#include "state/AddBusinesProvider.h"
#include "state/restaurant/RestaurantProvider.h"

using business::InvoiceAddRequest;
using commontest::Outcome;
using nlohmann::ordered_json;

namespace {

// Both sockets and the stored preferences use this one token, so the token does not tell the
// devices apart; their session ids do.
const QString kToken = QStringLiteral("two-devices");
// Sharma Bakery: its record id and its business_id differ.
const QString kRecordId = QStringLiteral("1503");
// 63 is used to sign in and load the lists, and is expected in the notices; 1503 goes into the
// save requests.
const QString kBusiness = QStringLiteral("63");

// One device of the shop: its own business state, restaurant state (with its own session
// id) and connection.
struct Device {
    AddBusinesProvider state;
    RestaurantProvider restaurant;
    QObject screen;      // what its root navigator shows
    QObject panels;      // its panel stack, where a save opens the bill view
    QStringList opened;  // the bills the saves opened
    int heard = 0;       // notices its connection brought, counted after they were applied
    QList<ordered_json> notices;

    // The hooks below capture this, so a Device must stay where it was built; the tests hold it by
    // unique_ptr and do not move it.
    Device() {
        state.setRestaurantProvider(&restaurant);
        business::Screens screens;
        screens.rootContext = [this]() -> QObject * { return &screen; };
        state.setScreens(std::move(screens));
        // The first function answers "1" on both devices, while the second answers the device's
        // own session id, which is what makes a notice recognisable as one's own.
        state.setNoticeIdentity([] { return QStringLiteral("1"); },
                                [this] { return restaurant.deviceSessionId(); });
        business::BillSaveScreens saves;
        // Stands in for opening the bill view: the id is noted, and save() reads it back from
        // there.
        saves.openAfterSave = [this](QObject *, qint64, const business::SavedBillView &view) {
            opened << view.billId;
        };
        state.setBillSaveScreens(std::move(saves));
    }

    // The order matters: the state subscribes first and the counter after it, so that when heard
    // goes up the state has already dealt with that notice. A notice with empty arguments is
    // counted but not kept.
    void listen(SocketIoClient *socket) {
        state.setNoticeSocket(socket);
        state.listenChangeNotices();
        socket->on(QStringLiteral("pos_update"), &screen,
                   [this](const ordered_json &args, const SocketAck &) {
                       ++heard;
                       if (args.is_array() && !args.empty()) {
                           notices << args[0];
                       }
                   });
    }

    // Selecting the business comes first and is checked, because the bill and stock requests are
    // made for it. Those two are then started together and waited for one after the other; both
    // must report true.
    bool signIn() {
        Outcome<bool> listed;
        state.MyBusineesList(&screen, false, kBusiness, listed.completion());
        if (!listed.wait() || state.selectedBusinessId() != kBusiness) {
            return false;
        }
        Outcome<bool> bills;
        state.refreshInvoiceList(kBusiness, &screen, bills.completion());
        Outcome<bool> stock;
        state.getStock_list(false, QStringLiteral("1"), kBusiness, &screen, stock.completion());
        return bills.wait() && bills.value == true && stock.wait() && stock.value == true;
    }

    // Gives the handle the state itself holds, so setting qtyController through it changes this
    // device's cart. An unknown id gives null.
    StockRow row(qint64 stockId) const {
        for (const StockRow &row : state.stockList()) {
            if (row->stock_id == stockId) {
                return row;
            }
        }
        return nullptr;
    }

    // Stock on hand of the item as this device holds it.
    double onHand(qint64 stockId) const {
        const StockRow held = row(stockId);
        // A missing row and a row without a quantity both give -1, which fails the tests' "at
        // least 10" condition.
        return held && held->qty_on_hand ? held->qty_on_hand->toDouble() : -1;
    }

    // The list keeps ids as numbers while the tests carry them as text, so 1042 is compared as
    // "1042". Bills that have no id yet are passed over.
    bool listsBill(const QString &billId) const {
        for (const InvoiceBill &bill : state.billList()) {
            if (bill.id && QString::number(*bill.id) == billId) {
                return true;
            }
        }
        return false;
    }

    // Saves the request from this device's cart; the saved bill's id, empty when refused.
    QString save(InvoiceAddRequest request) {
        request.businessId = kRecordId;  // as the editors send it
        request.party_id = QStringLiteral("0");
        request.payment_mode = QStringLiteral("1");
        // The request names this device's panel stack, where the bill view would open after the
        // save.
        request.panelNavProvider = &panels;
        Outcome<bool> saved;
        state.InvoiceAdd(request, nullptr, saved.completion());
        // The completion carries just a yes or no, so the id is the one openAfterSave noted last.
        // A save that timed out, was refused or opened no bill gives an empty text.
        return saved.wait() && saved.value == true && !opened.isEmpty() ? opened.last() : QString();
    }
};

}  // namespace

// Two devices signed in to one shop: what one saves, edits and takes back shows on the other
// once the change notice has come, and a device's own notice changes nothing on it.
class TwoDevicesTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Device B needs a connection of its own. Device A uses the one socket that SocketManager
    // owns, which is why there is no member for it.
    std::unique_ptr<SocketIoClient> m_socketB;
    std::unique_ptr<Device> m_a;
    std::unique_ptr<Device> m_b;

private Q_SLOTS:
    void initTestCase() {
        // The demo server's ready file holds its address; trimmed() drops a trailing newline that
        // would spoil the URL.
        QFile ready(qEnvironmentVariable("TANDIRO_DEMO_READY"));
        QVERIFY2(ready.open(QIODevice::ReadOnly), "the demo server is not up");
        const QByteArray origin = ready.readAll().trimmed();
        // Set before the stores, sockets and devices below are made, so that code reading the
        // address at that point finds the demo server.
        qputenv("TANDIRO_SERVER_ORIGIN", origin);
        qputenv("TANDIRO_TEST_SERVER", origin);
        QVERIFY(m_dir.isValid());
        // The preferences live in a temporary directory, so a run leaves the user's own untouched.
        // init comes before setToken, which needs somewhere to write.
        PrefStore::init(m_dir.filePath("preferences.json"));
        PrefUtils::setToken(kToken);

        SocketManager::instance().setAuthToken(kToken);
        SocketIoClient *socketA = SocketManager::instance().socket();
        socketA->connect();
        SocketIoOptions options;
        // B signs its connection with the same token, handed over as the JSON object {"token":
        // "two-devices"}.
        options.auth = [] { return ordered_json{{"token", kToken.toStdString()}}; };
        m_socketB = std::make_unique<SocketIoClient>(QString::fromUtf8(origin), options);
        m_socketB->connect();
        // Both connections must stand before anything is saved, or a notice could go out while one
        // device cannot receive it.
        QVERIFY(
            QTest::qWaitFor([&] { return socketA->connected() && m_socketB->connected(); }, 10000));

        m_a = std::make_unique<Device>();
        m_b = std::make_unique<Device>();
        m_a->listen(socketA);
        m_b->listen(m_socketB.get());
        QVERIFY(m_a->signIn());
        QVERIFY(m_b->signIn());
    }

    // The devices go before B's socket, because B was given a plain pointer to it in listen().
    void cleanupTestCase() {
        m_a.reset();
        m_b.reset();
        m_socketB.reset();
    }

    // Follows one item through three saves on A, watching it on B. With 10 on hand, the sale of 2
    // leaves 8, the edit to 3 leaves 7 and the return of 1 brings it back to 8.
    void aSaleAnEditAndAReturnShowOnTheOtherDevice() {
        // An item kept by count, with enough on hand.
        qint64 stockId = 0;
        for (const StockRow &row : m_a->state.stockList()) {
            // Batch and serial-numbered items are left out since a bare quantity is not enough to
            // sell them. The 10 on hand leaves room for every sale in this file.
            if (row->stock_id && row->tracking_type != QLatin1String("batch") &&
                row->tracking_type != QLatin1String("imei_serial") && !row->units.isEmpty() &&
                m_a->onHand(*row->stock_id) >= 10) {
                stockId = *row->stock_id;
                break;
            }
        }
        QVERIFY(stockId != 0);
        const double before = m_b->onHand(stockId);
        // Both devices must start from the same figure, otherwise the differences checked below
        // would prove nothing.
        QCOMPARE(m_a->onHand(stockId), before);

        // A sells 2.
        m_a->row(stockId)->qtyController = QStringLiteral("2");
        InvoiceAddRequest sale;
        sale.billType = QStringLiteral("1");
        const QString billId = m_a->save(sale);
        QVERIFY(!billId.isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(m_b->listsBill(billId), 5000);
        // The bill and the stock are waited for separately, since one list can be up to date
        // before the other.
        QTRY_COMPARE_WITH_TIMEOUT(m_b->onHand(stockId), before - 2, 5000);
        const ordered_json notice = m_b->notices.last();
        // The notice names the business by its business_id 63, although the save was sent with the
        // record id 1503.
        QCOMPARE(commontest::text(notice["businessid"]), kBusiness);

        // A opens the bill and makes it 3.
        Outcome<bool> loaded;
        m_a->state.getgetbill(billId, nullptr, loaded.completion());
        QVERIFY(loaded.wait() && loaded.value == true && m_a->state.billDetails());
        // Puts the bill's lines back into A's cart. The row is fetched again afterwards, and its
        // quantity of "2" shows that the prefill worked before it is changed to "3".
        m_a->state.prefillInvoiceForEdit(*m_a->state.billDetails());
        StockRow line = m_a->row(stockId);
        QVERIFY(line);
        QCOMPARE(line->qtyController, QStringLiteral("2"));
        line->qtyController = QStringLiteral("3");
        InvoiceAddRequest edit;
        edit.billType = QStringLiteral("1");
        // This id makes the save an edit of the existing bill; the same id must come back below,
        // not that of a new bill.
        edit.id = m_a->state.editingBillId();
        // Taken before the save. B already lists this bill, so its presence cannot show that the
        // edit arrived; a higher count can.
        const int heardBefore = m_b->heard;
        QCOMPARE(m_a->save(edit), billId);
        QTRY_VERIFY_WITH_TIMEOUT(m_b->heard > heardBefore, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(m_b->onHand(stockId), before - 3, 5000);
        QVERIFY(m_b->listsBill(billId));

        // A takes 1 back against it.
        InvoiceAddRequest giveBack;
        giveBack.billType = QStringLiteral("2");
        giveBack.ref_bill_id = billId;
        // The returned line is spelled out here, so its quantity of 1 does not depend on what the
        // cart still holds from the edit.
        giveBack.productsOverride = QList<ordered_json>{
            {{"stock_id", stockId},
             {"product_name", m_a->row(stockId)->product_name.value_or(QString()).toStdString()},
             {"quantity", "1"},
             {"rate", 10.0},
             {"gst_pct", 0},
             {"hsn", ""}}};
        const QString returnId = m_a->save(giveBack);
        QVERIFY(!returnId.isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(m_b->listsBill(returnId), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(m_b->onHand(stockId), before - 2, 5000);
        // A is checked without a wait: by the time B shows the return, the device that made it
        // must show it too.
        QCOMPARE(m_a->onHand(stockId), before - 2);
    }

    // B sells; A hears it. The same notice brought back to B changes nothing there.
    void aDevicesOwnNoticeChangesNothingOnIt() {
        // The item is chosen again from B's list, as the test before this one has changed the
        // stock. The starting figure is read from A, the device that has to follow this time.
        qint64 stockId = 0;
        for (const StockRow &row : m_b->state.stockList()) {
            if (row->stock_id && row->tracking_type != QLatin1String("batch") &&
                row->tracking_type != QLatin1String("imei_serial") && !row->units.isEmpty() &&
                m_b->onHand(*row->stock_id) >= 10) {
                stockId = *row->stock_id;
                break;
            }
        }
        QVERIFY(stockId != 0);
        const double before = m_a->onHand(stockId);
        m_b->row(stockId)->qtyController = QStringLiteral("1");
        InvoiceAddRequest sale;
        sale.billType = QStringLiteral("1");
        const int aHeard = m_a->heard;
        const QString billId = m_b->save(sale);
        QVERIFY(!billId.isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(m_a->heard > aHeard, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(m_a->listsBill(billId), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(m_a->onHand(stockId), before - 1, 5000);

        // The copy A received is used, so what goes back to B is a real notice as the server sent
        // it. It must carry B's session id, or the rest would not test a device's own notice.
        const ordered_json own = m_a->notices.last();
        QCOMPARE(commontest::text(own["device_session_id"]), m_b->restaurant.deviceSessionId());
        // Set up once the sale has shown on A and just before the notice is sent again, so that it
        // counts changes from here on.
        QSignalSpy changes(&m_b->state, &AddBusinesProvider::changed);
        const int bHeard = m_b->heard;
        // Sent through A's connection; the server passes it on to B like any other pos_update.
        SocketManager::instance().socket()->emitEvent(QStringLiteral("pos_update"),
                                                      ordered_json::array({own}));
        // Waiting for the counter makes the zero below meaningful: it goes up after B's state has
        // handled the notice, so any change made in handling it would already be counted.
        QTRY_VERIFY_WITH_TIMEOUT(m_b->heard > bHeard, 5000);
        QCOMPARE(changes.count(), 0);
        // A reload that had started but not finished would change the state later, after the count
        // was read; these two flags rule that out.
        QVERIFY(!m_b->state.stockListLoading());
        QVERIFY(!m_b->state.billListLoading());
    }
};

QTEST_MAIN(TwoDevicesTest)
#include "test_two_devices.moc"
