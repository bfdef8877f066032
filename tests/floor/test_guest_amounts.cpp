#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <optional>

#include "core/container/ProviderContainer.h"
#include "core/preferences/PrefUtils.h"
#include "floor/FloorTestSupport.h"
#include "restaurant/floor/RestroTable.h"
#include "restaurant/floor/RestroTableState.h"
#include "restaurant/floor/RunningView.h"
#include "restaurant/floor/TakeOrderView.h"
#include "restaurant/rules/GuestAmounts.h"
#include "restaurant/rules/RunningOrders.h"
#include "shared/CommonTestSupport.h"
#include "shared/RestaurantTestSupport.h"
#include "state/AddBusinesProvider.h"
#include "state/restaurant/RestaurantProvider.h"
#include "ui/Navigator.h"
#include "ui/PanelNavigationProvider.h"
#include "ui/ScreenRegistry.h"

using nlohmann::ordered_json;

namespace {

// The sent lines of Guest 1 (restaurant/amounts_kitchen.json) and what each is billed at.
struct SentCase {
    qint64 id;
    const char *qty;
    const char *amount;  // none for a line that is not billed
};
constexpr SentCase kSent[] = {
    {81, "1.5", "224.99"},   // 149.99 x 1.5 = 224.985
    {82, "0.333", "49.95"},  // 149.99 x 0.333 = 49.94667: under one plate, still billed
    {83, "2", nullptr},      // cancelled
};

}  // namespace

// One guest's order as every view totals it: the floor's figure, the order pane, the
// running card and the kitchen order sent to the test server, each line price x quantity at
// paise, fractional quantities as they stand and cancelled lines left out.
class GuestAmountsTest : public QObject {
    Q_OBJECT

    QWidget m_window;
    Navigator *m_navigator = nullptr;
    QString m_token;

    AddBusinesProvider *business() { return appContainer().read(addBusinesProvider); }
    RestaurantProvider *restaurant() { return appContainer().read(restaurantProvider); }
    PanelNavigationProvider *panel() { return appContainer().read(panelNavProvider); }

    template <typename T = QWidget>
    T *find(const QString &name) {
        for (T *w : m_window.findChildren<T *>(name)) {
            if (w->isVisible()) {
                return w;
            }
        }
        return nullptr;
    }

    QString labelText(const QString &name) {
        const QLabel *label = find<QLabel>(name);
        return label != nullptr ? label->text() : QString();
    }

    // Some of what is tapped comes after a round trip to the server and a sheet's entrance,
    // which a loaded machine can stretch past a few seconds.
    bool tap(const QString &name) {
        if (!QTest::qWaitFor([&] { return find(name) != nullptr; }, 15000)) {
            return false;
        }
        QWidget *w = find(name);
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
        return true;
    }

    // A copy: the refs are a temporary list, gone when this returns.
    std::optional<KitchenBill> guestBill() {
        for (const restro::RunningRef &ref :
             restro::kitchenRunningRefs(restaurant()->kitchenSessions())) {
            if (ref.guest.id == 51) {
                return ref.guest.bill;
            }
        }
        return std::nullopt;
    }

    // The guest's bill as the running card and the floor read it, line by line.
    void checkSentLines(const restro::StockIndex &stock, const QList<KitchenItem> &lines) {
        QHash<qint64, const KitchenItem *> byId;
        for (const KitchenItem &line : lines) {
            byId.insert(line.id.value_or(0), &line);
        }
        for (const SentCase &c : kSent) {
            const KitchenItem *line = byId.value(c.id);
            QVERIFY2(line != nullptr, qPrintable(QString::number(c.id)));
            QCOMPARE(restro::isLive(*line), c.amount != nullptr);
            if (c.amount != nullptr) {
                QCOMPARE(restro::sentLineAmount(*line, stock).toString(),
                         QString::fromLatin1(c.amount));
            }
        }
    }

private Q_SLOTS:
    void initTestCase() {
        m_token = floortest::startSignedIn(QStringLiteral("amounts-"),
                                           QStringLiteral("more/businesses.json"),
                                           QStringLiteral("restaurant/amounts_menu.json"));
        QVERIFY(!m_token.isEmpty());
        QVERIFY((m_navigator = floortest::mountNavigator(m_window)) != nullptr);
        QVERIFY(floortest::loadBusinesses(*business()));
        bool menu = false;
        business()->getStock_list(false, QStringLiteral("2"), business()->selectedBusinessId(),
                                  nullptr, Completion<bool>([&menu](bool) { menu = true; }));
        QVERIFY(QTest::qWaitFor([&menu] { return menu; }, 5000));
        // No ticket printed: the send ends with the "sent" sheet.
        QVERIFY(commontest::script(QStringLiteral("735"), QStringLiteral("pos_settings"),
                                   QStringLiteral("common/pos_settings_kot_quiet.json")));
        restauranttest::reset(m_token);
        QVERIFY(commontest::call(HttpMethod::post, QStringLiteral("test/restaurant/floor"),
                                 {{"token", m_token.toStdString()},
                                  {"tables", "restaurant/amounts_floor.json"},
                                  {"kitchen", "restaurant/amounts_kitchen.json"}})
                    .value("status", false));
        const QString id = business()->selectedBusinessId();
        int done = 0;
        restaurant()->RestroTableList(id, nullptr, true, Completion<bool>([&](bool) { ++done; }));
        restaurant()->KitchenDisplayList(id, true, Completion<bool>([&](bool) { ++done; }));
        QVERIFY(QTest::qWaitFor([&done] { return done == 2; }, 5000));
    }

    // 1.5 and 0.333 of a 149.99 lassi sent, a cancelled thali, and three thalis at 1162.80
    // pending then sent: 224.99 + 49.95 + 3488.40 on the floor, in the pane and under
    // Running, before and after the send; the kitchen order carries 3488.40 exactly.
    void everyViewTotalsTheSameLines() {
        PrefUtils::setIsGridView(false);  // the floor shows a guest's total in its list
        m_window.resize(1280, 900);
        auto *floor = qobject_cast<RestroTable *>(
            ScreenRegistry::make(ScreenKey::RestroTable{std::nullopt}, "amounts test"));
        QVERIFY(floor != nullptr);
        m_navigator->pushPage(QStringLiteral("floor"), [floor](QWidget *) { return floor; });
        RestroTableState &state = floor->state();
        QVERIFY(QTest::qWaitFor([&state] { return state.tablesLoaded(); }, 8000));
        QVERIFY(QTest::qWaitFor([this] { return guestBill().has_value(); }, 5000));
        checkSentLines(state.stockIndex(), guestBill()->items);
        QCOMPARE(state._getGuestBillTotal(QStringLiteral("1"), 51).toString(),
                 QStringLiteral("274.94"));
        QTRY_COMPARE(labelText(QStringLiteral("GuestTotal")), QStringLiteral("₹275"));

        // The guest's order pane, beside the floor.
        QVERIFY(tap(QStringLiteral("GuestRow:51")));
        for (const PanelPage &page : panel()->stack()) {
            if (page.name == QLatin1String("RestroTakeOrder") && page.screen) {
                QPointer<QWidget> pane = page.screen;
                m_navigator->pushPage(QStringLiteral("pane"),
                                      [pane](QWidget *) { return pane.data(); });
            }
        }
        QTRY_VERIFY(find<TakeOrderView>(QStringLiteral("RestroOrderPane")) != nullptr);
        // 1.5 rounds to 2 plates, 0.333 to none: the count is of whole plates.
        QTRY_COMPARE(labelText(QStringLiteral("OrderCount")), QStringLiteral("2 Item Selected"));
        QTRY_COMPARE(labelText(QStringLiteral("OrderTotal")), QStringLiteral("Total: ₹275"));
        for (int i = 0; i < 3; ++i) {
            QVERIFY(tap(i == 0 ? QStringLiteral("Add:21") : QStringLiteral("Plus:21")));
            QTRY_COMPARE(labelText(QStringLiteral("Count:21")), QString::number(i + 1));
        }
        QTRY_COMPARE(labelText(QStringLiteral("OrderTotal")), QStringLiteral("Total: ₹3763"));
        QCOMPARE(state._getGuestBillTotal(QStringLiteral("1"), 51).toString(),
                 QStringLiteral("3763.34"));

        // The kitchen order: the thalis at paise, in the request as the server read it.
        QVERIFY(tap(QStringLiteral("SendToKot")));
        QVERIFY(tap(QStringLiteral("KotNoteSend")));
        QVERIFY(QTest::qWaitFor(
            [this] { return restauranttest::seen(m_token, QStringLiteral("kot")).size() == 1; },
            5000));
        const ordered_json sent = ordered_json::parse(
            restauranttest::seen(m_token, QStringLiteral("kot"))[0].value("raw", std::string()));
        QCOMPARE(sent["items"].size(), 1u);
        QCOMPARE(QString::fromStdString(sent["items"][0]["total_amount"].dump()),
                 QStringLiteral("3488.4"));
        QCOMPARE(QString::fromStdString(sent["items"][0]["rate"].dump()), QStringLiteral("1162.8"));
        QVERIFY(tap(QStringLiteral("KotSentDone")));
        QTRY_VERIFY(find(QStringLiteral("KotSentSheet")) == nullptr);
        QVERIFY(state._getGuestOrder(QStringLiteral("1"), 51).isEmpty());

        // Sent: the same figure everywhere, the new line at what the kitchen order carried.
        QCOMPARE(state._getGuestBillTotal(QStringLiteral("1"), 51).toString(),
                 QStringLiteral("3763.34"));
        QTRY_COMPARE(labelText(QStringLiteral("OrderTotal")), QStringLiteral("Total: ₹3763"));
        QTRY_COMPARE(labelText(QStringLiteral("OrderCount")), QStringLiteral("5 Item Selected"));
        const std::optional<KitchenBill> bill = guestBill();
        QVERIFY(bill.has_value());
        checkSentLines(state.stockIndex(), bill->items);
        QCOMPARE(restro::runningBillTotal(*bill, state.stockIndex()).toString(),
                 QStringLiteral("3763.34"));

        m_navigator->pop();  // the pane: back to the floor, whose second tab is Running
        QVERIFY(tap(QStringLiteral("MiniTab:running")));
        QTRY_COMPARE(labelText(QStringLiteral("RunningTotal")), QStringLiteral("₹3763"));
        QStringList amounts;
        for (QLabel *l :
             floor->runningView()->findChildren<QLabel *>(QStringLiteral("RunningLineAmount"))) {
            if (l->isVisible()) {
                amounts << l->text();
            }
        }
        QCOMPARE(amounts, (QStringList{"₹225", "₹50", "₹3488"}));
    }
};

QTEST_MAIN(GuestAmountsTest)
#include "test_guest_amounts.moc"
