#include <QFile>
#include <QTest>

#include "models/RestaurantModels.h"
#include "restaurant/rules/KitchenLanes.h"
#include "restaurant/rules/RunningOrders.h"
#include "restaurant/rules/TableBill.h"

namespace {

// The lanes-and-batches fixture: K3 (09:00), K6 (09:30, a local line), K1 (10:00, pending
// in two tickets, ready, and every line that must stay out), K2 (no time).
QList<KitchenDisplayDatum> laneSessions() {
    QFile file(qEnvironmentVariable("TANDIRO_FIXTURES") +
               QStringLiteral("/restaurant/kitchen_lanes.json"));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    const auto read =
        KitchenDisplayListModel::fromJson(rules::Json::parse(file.readAll().toStdString()));
    return read ? read->data : QList<KitchenDisplayDatum>{};
}

QStringList cardsOf(const QList<restro::KitchenOrderGroup> &groups) {
    QStringList cards;
    for (const restro::KitchenOrderGroup &g : groups) {
        QStringList ids;
        for (const KitchenItem &line : g.items) {
            ids << QString::number(line.id.value_or(0));
        }
        cards << g.order.table.table_name.value_or(g.order.table.table_code.value_or(QString())) +
                     QLatin1Char(' ') + restro::kotStatusName(g.status) + QLatin1Char(' ') +
                     ids.join(QLatin1Char(','));
    }
    return cards;
}

KitchenItem lineWith(const char *total) {
    KitchenItem line;
    if (total != nullptr) {
        line.total_amount = QString::fromUtf8(total);
    }
    return line;
}

}  // namespace

class KitchenLanesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Oldest order first, an order without a time last; within an order pending before
    // ready, one card per ticket; cancelled ("5" or the word), served and non-kitchen
    // lines never show; "ready" as a word lands in the Ready lane.
    void lanesAndBatches_data() {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("cards");
        QTest::newRow("active") << "active"
                                << QStringList{"K3 pending 6301",    "K6 pending -7",
                                               "K1 pending 6101",    "K1 pending 6103",
                                               "K1 ready 6102,6109", "K2 preparing 6201"};
        QTest::newRow("pending") << "pending"
                                 << QStringList{"K3 pending 6301", "K6 pending -7",
                                                "K1 pending 6101", "K1 pending 6103"};
        QTest::newRow("preparing") << "preparing" << QStringList{"K2 preparing 6201"};
        QTest::newRow("ready") << "ready" << QStringList{"K1 ready 6102,6109"};
        QTest::newRow("no such lane") << "served" << QStringList{};
    }
    void lanesAndBatches() {
        QFETCH(QString, filter);
        QFETCH(QStringList, cards);
        const QList<KitchenDisplayDatum> sessions = laneSessions();
        QCOMPARE(sessions.size(), 2);
        QCOMPARE(cardsOf(restro::filteredOrders(restro::buildOrders(sessions), filter)), cards);
    }

    // Lane keys name the order, lane and ticket; a line without a ticket id is "null" with
    // its note trimmed away to nothing; local ids never reach the server.
    void laneKeysAndIds() {
        const QList<restro::KitchenOrderGroup> groups =
            restro::filteredOrders(restro::buildOrders(laneSessions()), QStringLiteral("active"));
        QCOMPARE(groups.size(), 6);
        QCOMPARE(restro::laneKey(groups.at(2)),
                 QStringLiteral("61_21_601_9601|pending|401| no onion "));
        QCOMPARE(restro::laneKey(groups.at(3)), QStringLiteral("61_21_601_9601|pending|null|  "));
        QCOMPARE(restro::laneKey(groups.at(0)), QStringLiteral("62_23_603_9603|pending|399|"));
        QCOMPARE(restro::laneItemIds(groups.at(4)), (QStringList{"6102", "6109"}));
        QVERIFY(restro::laneItemIds(groups.at(1)).isEmpty());
        QCOMPARE(restro::nextStatusCode(restro::KotStatus::pending), QStringLiteral("2"));
        QCOMPARE(restro::nextStatusCode(restro::KotStatus::preparing), QStringLiteral("3"));
        QCOMPARE(restro::nextStatusCode(restro::KotStatus::ready), QStringLiteral("4"));
    }

    void quantities_data() {
        QTest::addColumn<QString>("qty");
        QTest::addColumn<QString>("shown");
        QTest::newRow("whole with zeros") << "2.000"
                                          << "2";
        QTest::newRow("a half") << "1.50"
                                << "1.5";
        QTest::newRow("not a number") << "abc"
                                      << "0";
        QTest::newRow("blank") << " "
                               << "0";
        QTest::newRow("plain") << "3"
                               << "3";
    }
    void quantities() {
        QFETCH(QString, qty);
        QFETCH(QString, shown);
        QCOMPARE(restro::kotQuantityText(qty), shown);
    }

    void kotItems() {
        KitchenItem line;
        line.product_name = QStringLiteral("Paneer Tikka");
        line.variant_name = QStringLiteral("Half");
        line.qty = QStringLiteral("2.000");
        line.unit_code = QStringLiteral(" PLT ");
        const restro::KotItem item = restro::toKotItem(line);
        QCOMPARE(item.name, QStringLiteral("Paneer Tikka (Half)"));
        QCOMPARE(item.quantity, QStringLiteral("2"));
        QCOMPARE(item.unit, QStringLiteral("PLT"));
        QCOMPARE(restro::toKotItem(KitchenItem{}).name, QString());
    }

    void columns_data() {
        QTest::addColumn<qreal>("width");
        QTest::addColumn<bool>("narrow");
        QTest::addColumn<int>("columns");
        QTest::newRow("592") << qreal(592) << false << 2;
        QTest::newRow("1280") << qreal(1280) << false << 4;
        QTest::newRow("4000 stops at eight") << qreal(4000) << false << 8;
        QTest::newRow("500 still one") << qreal(500) << false << 1;
        QTest::newRow("narrow") << qreal(449) << true << 1;
    }
    void columns() {
        QFETCH(qreal, width);
        QFETCH(bool, narrow);
        QFETCH(int, columns);
        QCOMPARE(restro::kitchenColumnCount(width, narrow), columns);
    }

    // Each card to the column with the fewest estimated lines, the leftmost on ties.
    void gridPlacement() {
        QList<restro::KitchenOrderGroup> groups(4);
        groups[0].items.resize(6);
        groups[1].items.resize(1);
        groups[2].items.resize(1);
        groups[3].items.resize(1);
        QCOMPARE(restro::placeKitchenCards(groups, 2), (QList<int>{0, 1, 1, 0}));
    }

    // The running tab: one ref per guest bill, an empty bill too; the amounts keep a
    // refund negative; the search shows a whole card when one line matches.
    void runningRefsAndTotals() {
        const QList<restro::RunningRef> refs = restro::kitchenRunningRefs(laneSessions());
        QStringList tables;
        for (const restro::RunningRef &ref : refs) {
            tables << restro::runningTableName(ref.table);
        }
        QCOMPARE(tables, (QStringList{"K1", "K2", "K3", "K4", "K6"}));
        // 1,250.50 - 50.00 and the lines of no amount; the cancelled 100.00 and the line
        // of no readable quantity are not billed, as on the floor and in the order pane.
        const KitchenBill &k1 = *refs.at(0).guest.bill;
        QCOMPARE(restro::runningBillTotal(k1, {}).toString(), QStringLiteral("1200.50"));
        QCOMPARE(restro::wholeRupeeText(restro::runningBillTotal(k1, {})), QStringLiteral("₹1201"));
        QStringList billed;
        for (const KitchenItem &line : restro::runningLines(k1)) {
            billed << line.product_name.value_or(QString());
        }
        QCOMPARE(billed, (QStringList{"Paneer Tikka", "Butter Naan", "Bottled Water", "Chips",
                                      "Kulfi", "Tea"}));
        QCOMPARE(restro::wholeRupeeText(restro::runningBillTotal(*refs.at(3).guest.bill, {})),
                 QStringLiteral("₹0"));

        const restro::LineName name = [](const KitchenItem &line) {
            return line.product_name.value_or(QString());
        };
        const QList<restro::RunningRef> kulfi =
            restro::filteredRunningRefs(refs, QStringLiteral("  KULFI "), name);
        QCOMPARE(kulfi.size(), 1);
        QCOMPARE(kulfi.first().guest.bill->items.size(), 9);
        QCOMPARE(restro::filteredRunningRefs(refs, QStringLiteral("guest d"), name).size(), 1);
        QCOMPARE(restro::filteredRunningRefs(refs, QStringLiteral("k3"), name).size(), 1);
        QCOMPARE(restro::filteredRunningRefs(refs, QStringLiteral("   "), name).size(), 5);
        QVERIFY(restro::filteredRunningRefs(refs, QStringLiteral("biryani"), name).isEmpty());
    }

    void lineAmounts_data() {
        QTest::addColumn<QString>("total");  // "none" for absent
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("shown");
        QTest::newRow("grouped") << "1,250.50"
                                 << "1250.50"
                                 << "₹1251";
        QTest::newRow("not a number") << "abc"
                                      << "0"
                                      << "₹0";
        QTest::newRow("refund stays negative") << "-50.00"
                                               << "-50.00"
                                               << "₹-50";
        QTest::newRow("rupee sign") << "₹ 99.49"
                                    << "99.49"
                                    << "₹99";
        QTest::newRow("absent") << "none"
                                << "0"
                                << "₹0";
    }
    void lineAmounts() {
        QFETCH(QString, total);
        QFETCH(QString, amount);
        QFETCH(QString, shown);
        const QByteArray text = total.toUtf8();
        const KitchenItem line = lineWith(total == QLatin1String("none") ? nullptr : text.data());
        QCOMPARE(restro::runningLineAmount(line, {}), *Decimal::parse(amount));
        QCOMPARE(restro::wholeRupeeText(restro::runningLineAmount(line, {})), shown);
    }

    // The customer sheet's answer: a dismissed sheet, or one without name and mobile, is
    // no customer; a party id of "0" is none.
    void tableBillCustomers() {
        QVERIFY(!restro::tableBillCustomer(std::nullopt));
        QVERIFY(!restro::tableBillCustomer(QVariantMap{{"name", "  "}, {"mobile", ""}}));
        const auto asha = restro::tableBillCustomer(
            QVariantMap{{"name", " Asha "}, {"mobile", ""}, {"id", "0"}, {"stateId", "9"}});
        QVERIFY(asha);
        QCOMPARE(asha->name, QStringLiteral("Asha"));
        QVERIFY(asha->partyId.isEmpty());
        QCOMPARE(asha->stateId, QStringLiteral("9"));
        const auto party =
            restro::tableBillCustomer(QVariantMap{{"mobile", "98765"}, {"id", " 41 "}});
        QCOMPARE(party->partyId, QStringLiteral("41"));
        // Only a confirm or "Skip" goes on to settle; a dismissed sheet cancels.
        QVERIFY(restro::tableBillGoesOn(QVariantMap{{"name", "Asha"}}, false));
        QVERIFY(restro::tableBillGoesOn(std::nullopt, true));
        QVERIFY(!restro::tableBillGoesOn(std::nullopt, false));
    }
};

QTEST_GUILESS_MAIN(KitchenLanesTest)
#include "test_kitchen_lanes.moc"
