/*
 * Runs the app's money and stock actions as a data-driven Qt Test, with a chosen server route made
 * to fail on request. For each kind of write a builder first puts its own bill, item or table
 * guest on the server, then returns a Write whose closures carry the ids they need. writeLandsOnce
 * builds that Write, clears what the fixtures left, arms the fault, calls act once or twice, then
 * compares the server's count of applied writes and runs the check. Fixtures post to the same
 * server, sometimes on the very route under test, so the fault has to be armed after them. The
 * rows share one signed-in RoadApp, and m_case keeps the names of their fixtures apart.
 */
#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QSet>
#include <QTest>

#include <functional>

#include "billview/view/BillInvoiceScreen.h"
#include "billview/view/BillInvoiceScreenState.h"
#include "core/container/ProviderContainer.h"
#include "core/text/ShopClock.h"
#include "road/support/RoadSupport.h"
#include "state/AddBusinesProvider.h"
#include "state/CommonProvider.h"
#include "state/restaurant/RestaurantProvider.h"

using namespace road;
using Json = nlohmann::ordered_json;

// The money and stock writes the state objects make, each met by every fault of a shop's
// Wi-Fi: one action, then the retry a user makes when it says the write did not land,
// leave exactly one applied write at the server, and the state holds what the server holds.
class RoadLostWrites : public QObject {
    Q_OBJECT

    RoadApp m_app;
    // Goes up by one before each row builds its Write, so the first row works with 1. The items,
    // batches and guests of a row carry it in their names; without it a lookup by name would also
    // find the rows of earlier cases.
    int m_case = 0;

    // One write of the table: the route its fault takes, the user's action (its result,
    // waited for; none when it never ended) and what must hold afterwards.
    struct Write {
        // Must be the route that act posts to: the fault is armed on this string and the applied
        // writes are counted under it.
        QString route;
        // An empty result means the wait ran out, false that the action ended and reported the
        // write as not done. It runs after its builder has returned, and a second time for a
        // retry, so it captures ids and names by value and has to send the same request each time.
        std::function<std::optional<bool>()> act;
        // Returns void so that QVERIFY and QCOMPARE can leave it early; Qt Test records the
        // failure even though only the closure returns.
        std::function<void()> check;
    };

    // Looked up in the container at each use, so no case keeps a pointer to a state object from an
    // earlier one.
    static AddBusinesProvider *business() { return appContainer().read(addBusinesProvider); }
    static RestaurantProvider *restaurant() { return appContainer().read(restaurantProvider); }

    // Turns a call that reports through a Completion into a blocking one. It hands the call a
    // completion that stores the value, then runs the event loop until the value is there or 45
    // seconds have passed; an empty optional means the completion never came in that time.
    template <class T>
    static std::optional<T> waited(const std::function<void(Completion<T>)> &call) {
        // Held on the heap and shared with the completion: a completion that comes after the
        // timeout still writes into live memory, where a local variable would already be gone.
        auto result = std::make_shared<std::optional<T>>();
        call(Completion<T>([result](const T &value) { *result = value; }));
        // The outcome of the wait is dropped because the optional itself tells a timeout from an
        // answer.
        static_cast<void>(QTest::qWaitFor([result] { return result->has_value(); }, 45000));
        return *result;
    }

    // Fixed two decimals, so 310.5 goes out as "310.50".
    static QString money(double value) { return QString::number(value, 'f', 2); }

    // Reads the bill afresh from the server at each call, so a check sees what was stored and not
    // what the app believes. A reply without a bill gives an empty object, whose fields then read
    // as empty strings.
    static QJsonObject billAt(qint64 id) {
        return serverGet(QStringLiteral("bills/getbill/") + QString::number(id))
            .value(QStringLiteral("data"))
            .toObject()
            .value(QStringLiteral("bill"))
            .toObject();
    }
    // Kept as the server's text, so callers compare it with strings of two decimals such as
    // "399.75".
    static QString dueOf(qint64 id) {
        return billAt(id).value(QStringLiteral("balance_due_amount")).toString();
    }

    // A bill of that kind the server keeps, one line of stock 5008 for total, nothing paid.
    static qint64 billOf(const QString &billType, double total, qint64 partyId = 0) {
        // The one line has quantity 1 and the total as its rate, so line and total agree: for
        // 310.5 the line's rate is 310.5 and total_amount is "310.50".
        const QJsonObject saved =
            serverPost(QStringLiteral("bills/save"),
                       {{QStringLiteral("bussiness_id"), QStringLiteral("42")},
                        {QStringLiteral("bill_type"), billType},
                        {QStringLiteral("party_id"), QString::number(partyId)},
                        {QStringLiteral("total_amount"), money(total)},
                        {QStringLiteral("products"),
                         QStringLiteral(R"([{"stock_id":5008,"quantity":"1","rate":%1,"gst_pct":0,)"
                                        R"("stock_reduce_qty":1}])")
                             .arg(total)}});
        // The reply's data is the id of the new bill itself; anything that is not a number there
        // gives 0.
        return saved.value(QStringLiteral("data")).toInteger();
    }

    // An item the server keeps (tracking "normal" or "batch"); its stock row as the server
    // lists it.
    static QJsonObject itemOf(const QString &name,
                              const QString &tracking = QStringLiteral("normal")) {
        const QJsonObject saved =
            serverPost(QStringLiteral("product/add-stock"),
                       {{QStringLiteral("shop_id"), QStringLiteral("42")},
                        {QStringLiteral("product_name"), name},
                        {QStringLiteral("product_type"), 1},
                        {QStringLiteral("tracking_type"), tracking},
                        {QStringLiteral("sale_price"), QStringLiteral("25")},
                        {QStringLiteral("purchase_price"), QStringLiteral("20")},
                        {QStringLiteral("qty"), 10}});
        return saved.value(QStringLiteral("data"))
            .toObject()
            .value(QStringLiteral("stock"))
            .toObject();
    }
    // Asks the server for the stock rows whose name is exactly this one. The checks use the length
    // of the list to tell a write that landed once from one that made a second row.
    static QList<QJsonObject> rowsNamed(const QString &name) {
        QList<QJsonObject> found;
        for (const QJsonValue &row :
             serverGet(QStringLiteral("product/stock/list?shop_id=42&limit=1000&search=") + name)
                 .value(QStringLiteral("data"))
                 .toObject()
                 .value(QStringLiteral("data"))
                 .toArray()) {
            // The search alone is not relied on: a search for "Lost reply item 1" may also bring
            // "Lost reply item 10", and only the exact comparison keeps that out of the count.
            if (row.toObject().value(QStringLiteral("product_name")).toString() == name) {
                found << row.toObject();
            }
        }
        return found;
    }
    // The rows of that name in the state's stock lists.
    static int heldRowsNamed(const QString &name) {
        // A set of pointers, so a row object that sits in both lists counts once, while two
        // separate objects with the same name count as two.
        QSet<StockListDatum *> rows;
        for (const QList<StockRow> *list :
             {&business()->displayedStockList(), &business()->stockList()}) {
            for (const StockRow &row : *list) {
                if (row && row->product_name.value_or(QString()) == name) {
                    rows.insert(row.get());
                }
            }
        }
        return int(rows.size());
    }

    // The id of the first payment account of type CASH, as text, or an empty string while none is
    // loaded. The settle actions turn it into a number, which would be 0 for the empty string, so
    // initTestCase waits for it before any row runs.
    static QString cashId() {
        for (const PaymentMethodResult &account :
             appContainer().read(commonProvider)->paymentMethods()) {
            if (account.type.value_or(QString()) == QLatin1String("CASH") && account.id) {
                return QString::number(*account.id);
            }
        }
        return {};
    }

    // Pays 100.25 on a bill of 500, a part payment, so a payment applied twice shows in the amount
    // due: 399.75 after one, 299.50 after two.
    Write paymentAdd() {
        const qint64 bill = billOf(QStringLiteral("1"), 500);
        Write write{QStringLiteral("bills/payment/add"), {}, {}};
        write.act = [bill] {
            business::BillPaymentShare share;
            share.bill_id = bill;
            share.amount = 100.25;
            // Equals the fixture's total because nothing has been paid yet. It also holds for the
            // retry, which runs only when the first attempt was not applied; change it together
            // with the 500 above.
            share.dueAtSend = Decimal::fromWhole(500);
            return waited<bool>([&](Completion<bool> done) {
                business()->paymentadd(nullptr, QStringLiteral("0"),
                                       ShopClock::today().toString(QStringLiteral("yyyy/MM/dd")),
                                       cashId(), {share}, done);
            });
        };
        write.check = [bill] {
            QCOMPARE(dueOf(bill), QStringLiteral("399.75"));
            QVERIFY(business()->paymentAddOk());
            // After the write has landed, with or without a retry, the state may not go on holding
            // the payment as open.
            QVERIFY(!business()->hasUnsettledPayment());
        };
        return write;
    }

    // Settles a bill of 300 in full through its order name, where walkInSettle goes by the bill's
    // id and another route.
    Write tableSettle() {
        const qint64 bill = billOf(QStringLiteral("1"), 300);
        // The order name is the bill's id behind "ORD-": bill 17 is "ORD-17". The check asks for
        // the unsettled state under this same string.
        const QString order = QStringLiteral("ORD-") + QString::number(bill);
        Write write{QStringLiteral("bills/settle"), {}, {}};
        write.act = [this, order] {
            // Json::array keeps the single payment inside a list; the inner braces, pairs that
            // each start with a string, become one object.
            const Json payments =
                Json::array({{{"payment_mode", cashId().toLongLong()}, {"amount", 300}}});
            return waited<bool>([&](Completion<bool> done) {
                restaurant()->SettleBill(42, &m_app.window(), order, payments,
                                         Decimal::fromWhole(300), done);
            });
        };
        write.check = [bill, order] {
            QCOMPARE(dueOf(bill), QStringLiteral("0.00"));
            QVERIFY(!restaurant()->hasUnsettledSettle(order));
        };
        return write;
    }

    // Settles with an amount that has a fraction, 310.5, so the payment in the JSON, the exact
    // Decimal and the bill's total all have to name the same sum for the due to end at "0.00".
    Write walkInSettle() {
        const qint64 bill = billOf(QStringLiteral("1"), 310.5);
        Write write{QStringLiteral("bills/payment/settle"), {}, {}};
        write.act = [this, bill] {
            const Json payments =
                Json::array({{{"payment_mode_id", cashId().toLongLong()}, {"amount", 310.5}}});
            return waited<bool>([&](Completion<bool> done) {
                restaurant()->WalkinSettleBill(bill, &m_app.window(), payments,
                                               *Decimal::parse(std::string_view("310.50")), done);
            });
        };
        write.check = [bill] {
            QCOMPARE(dueOf(bill), QStringLiteral("0.00"));
            // Walk-in settles are asked for by the plain bill id, without the "ORD-" that the
            // table settle uses.
            QVERIFY(!restaurant()->hasUnsettledSettle(QString::number(bill)));
        };
        return write;
    }

    // A saved bill of that kind changed from one unit to two (at half the rate when the total
    // stays): the change lands once, and the bill holds the two units and the total.
    Write billEdit(const QString &billType, bool sameTotal = false) {
        // The bill starts as one unit at 120. Two units at 120 make 240.00; with sameTotal two
        // units at 60 make 120.00 again, so there the total alone cannot show whether the edit
        // landed and the check has to look at the quantity.
        const QString total = sameTotal ? QStringLiteral("120.00") : QStringLiteral("240.00");
        const int rate = sameTotal ? 60 : 120;
        const qint64 bill = billOf(billType, 120);
        // Read before the edit so that the request can send the bill's own date and time back
        // unchanged.
        const QJsonObject before = billAt(bill);
        Write write{QStringLiteral("bills/save"), {}, {}};
        write.act = [this, bill, billType, before, total, rate] {
            business::InvoiceAddRequest request;
            request.billType = billType;
            // Relies on a business being selected, since the pointer is followed without a test;
            // signing in comes before any row for that reason.
            request.businessId = QString::number(business()->selectedBusiness()->id.value_or(0));
            request.id = QString::number(bill);
            request.isEdit = true;
            request.party_id = QStringLiteral("0");
            request.total_amount = total;
            request.invoice_date = before.value(QStringLiteral("invoice_date")).toString();
            request.invoice_time = before.value(QStringLiteral("invoice_time")).toString();
            // The one line the edited bill should have, in place of the fixture's line: same
            // stock, quantity 2.
            request.productsOverride = QList<Json>{{{"stock_id", 5008},
                                                    {"quantity", "2"},
                                                    {"rate", rate},
                                                    {"gst_pct", 0},
                                                    {"stock_reduce_qty", 1}}};
            return waited<bool>([&](Completion<bool> done) {
                business()->InvoiceAdd(request, &m_app.window(), done);
            });
        };
        write.check = [bill, total] {
            const QJsonObject now = billAt(bill);
            QCOMPARE(now.value(QStringLiteral("total_amount")).toString(), total);
            double qty = 0;
            for (const QJsonValue &item : now.value(QStringLiteral("bill_items")).toArray()) {
                // Adds up every line on purpose: an edit that replaced the old line gives 2, one
                // that put the new line beside it gives 1 + 2 = 3.
                qty += item.toObject().value(QStringLiteral("qty")).toString().toDouble();
            }
            QCOMPARE(qty, 2.0);
            QVERIFY(!business()->hasUnsettledSave());
        };
        return write;
    }

    // Adds an item through the app and checks three places for it: the server's list, the row
    // handed back to the caller and the state's own lists.
    Write newProduct() {
        const QString name = QStringLiteral("Lost reply item %1").arg(m_case);
        Write write{QStringLiteral("product/add-stock"), {}, {}};
        // Shared by both closures: act stores its latest result here and check reads it. After a
        // retry it holds the retry's result, since the first one is overwritten.
        auto saved = std::make_shared<business::StockAddResult>();
        write.act = [this, name, saved] {
            const Json payload{{"shop_id", "42"},
                               {"product_name", name.toStdString()},
                               {"product_type", 1},
                               {"tracking_type", "normal"},
                               {"sale_price", "25"},
                               {"purchase_price", "20"},
                               {"qty", 0}};
            const std::optional<business::StockAddResult> result =
                waited<business::StockAddResult>([&](Completion<business::StockAddResult> done) {
                    business()->StockAdd(&m_app.window(), false, payload, std::nullopt,
                                         std::nullopt, done);
                });
            *saved = result.value_or(business::StockAddResult{});
            // Keeps a timeout apart from an answer of not saved, which only a reply of the app can
            // give.
            return result ? std::optional<bool>(result->saved) : std::nullopt;
        };
        write.check = [name, saved] {
            const QList<QJsonObject> rows = rowsNamed(name);
            QCOMPARE(rows.size(), 1);
            QVERIFY(saved->row);
            // The row the caller gets must carry the id of the single row at the server; an id
            // made up locally or taken from another row fails here.
            QCOMPARE(saved->row->stock_id.value_or(0),
                     rows.first().value(QStringLiteral("stock_id")).toInteger());
            QCOMPARE(heldRowsNamed(name), 1);
            QVERIFY(!business()->hasUnsettledProductSave());
        };
        return write;
    }

    // Changes the sale price of an existing item from the fixture's 25 to 31.5. Sending the same
    // values twice would look the same in the row, so a double write shows only in the applied
    // count that writeLandsOnce compares.
    Write productEdit() {
        const QString name = QStringLiteral("Lost reply edit %1").arg(m_case);
        const qint64 stock = itemOf(name).value(QStringLiteral("stock_id")).toInteger();
        Write write{QStringLiteral("product/stock/meta"), {}, {}};
        write.act = [this, name, stock] {
            const Json payload{{"stock_id", std::to_string(stock)},
                               {"shop_id", "42"},
                               {"product_name", name.toStdString()},
                               {"product_type", 1},
                               {"tracking_type", "normal"},
                               {"sale_price", "31.5"},
                               {"purchase_price", "20"}};
            const std::optional<business::StockAddResult> result =
                waited<business::StockAddResult>([&](Completion<business::StockAddResult> done) {
                    business()->StockAdd(&m_app.window(), true, payload, std::nullopt, std::nullopt,
                                         done);
                });
            return result ? std::optional<bool>(result->saved) : std::nullopt;
        };
        write.check = [name, stock] {
            const QList<QJsonObject> rows = rowsNamed(name);
            QCOMPARE(rows.size(), 1);
            // The id must be the old one: an edit that made a new item in place of the old would
            // still give one row.
            QCOMPARE(rows.first().value(QStringLiteral("stock_id")).toInteger(), stock);
            // Goes through QVariant so that the price is read whether the server sends it as a
            // number or as text.
            QCOMPARE(rows.first().value(QStringLiteral("sale_price")).toVariant().toDouble(), 31.5);
            QVERIFY(!business()->hasUnsettledProductSave());
        };
        return write;
    }

    // A new batch of a batch item: the item holds it once, here and at the server.
    Write batchSave() {
        const QString name = QStringLiteral("Lost reply batch %1").arg(m_case);
        const QString number = QStringLiteral("LR-%1").arg(m_case);
        const QJsonObject row = itemOf(name, QStringLiteral("batch"));
        // One row object for both closures: act passes it to BatchStockAdd, and check later looks
        // for the batch in that same object.
        auto stock = std::make_shared<StockRow>();
        {
            // The Qt JSON from the server is written out as compact text and parsed again, because
            // StockListDatum reads the other JSON type. If the read fails the pointer stays null.
            auto read = StockListDatum::fromJson(
                Json::parse(QJsonDocument(row).toJson(QJsonDocument::Compact).toStdString()));
            if (read) {
                *stock = std::make_shared<StockListDatum>(std::move(read).value());
            }
        }
        Write write{QStringLiteral("product/stock/meta"), {}, {}};
        write.act = [this, stock, number] {
            // Without a usable row the action is not started; the empty result makes
            // writeLandsOnce report that it never ended.
            if (!*stock || !(*stock)->stock_id) {
                return std::optional<bool>();
            }
            const Json payload{
                {"stock_id", std::to_string(*(*stock)->stock_id)},
                {"tracking_type", "batch"},
                {"batches", Json::array({{{"batch_number", number.toStdString()},
                                          {"qty", 5},
                                          {"unit_pricing", Json::array({{{"sale_price", 10},
                                                                         {"purchase_price", 8},
                                                                         {"mrp", 12}}})}}})}};
            const std::optional<StockRow> result = waited<StockRow>([&](Completion<StockRow> done) {
                business()->BatchStockAdd(&m_app.window(), payload, *stock, done);
            });
            // Three outcomes: no completion in time gives empty, a null row gives false, and a row
            // gives true.
            return result ? std::optional<bool>(*result != nullptr) : std::nullopt;
        };
        write.check = [name, number, stock] {
            const auto count = [&number](const QJsonArray &batches) {
                int n = 0;
                for (const QJsonValue &batch : batches) {
                    n += batch.toObject().value(QStringLiteral("batch_number")).toString() == number
                             ? 1
                             : 0;
                }
                return n;
            };
            const QList<QJsonObject> rows = rowsNamed(name);
            QCOMPARE(rows.size(), 1);
            QCOMPARE(count(rows.first().value(QStringLiteral("batches")).toArray()), 1);
            int held = 0;
            // Looks in the row that was passed in, not in the one that came back, so the batch has
            // to be added to the caller's object, and just once.
            for (const Batch &batch : (*stock)->batches) {
                held += batch.batch_number.value_or(QString()) == number ? 1 : 0;
            }
            QCOMPARE(held, 1);
            QVERIFY(!business()->hasUnsettledProductSave());
        };
        return write;
    }

    // A count of an item of its own, so the log's entries for it are this case's.
    Write stockAudit() {
        // Only the id is needed: the audit log is searched by stock id and not by name.
        const qint64 stock = itemOf(QStringLiteral("Lost reply count %1").arg(m_case))
                                 .value(QStringLiteral("stock_id"))
                                 .toInteger();
        Write write{QStringLiteral("product/stock-audit/settle"), {}, {}};
        write.act = [this, stock] {
            return waited<bool>([&](Completion<bool> done) {
                business()->settleStockAudit(QStringLiteral("7"), &m_app.window(), QString(), 1,
                                             stock, done);
            });
        };
        write.check = [stock] {
            int logged = 0;
            for (const QJsonValue &log :
                 serverGet(QStringLiteral("product/stock-audit/logs?shop_id=42&page=1&limit=50"))
                     .value(QStringLiteral("data"))
                     .toObject()
                     .value(QStringLiteral("data"))
                     .toArray()) {
                // The comparison adds 1 for each entry of this stock. The query reads only the
                // first page of 50 entries, so this case's entry has to be among them.
                logged += log.toObject().value(QStringLiteral("stock_id")).toInteger() == stock;
            }
            QCOMPARE(logged, 1);
            QVERIFY(!business()->hasUnsettledAudit());
        };
        return write;
    }

    // A guest seated with one line in the kitchen, then the table's bill made: the kitchen
    // session is finalized once and the bill view opens on the bill the server made.
    Write tableFinalize() {
        // The bill view an earlier case opened is left by its back button first.
        const auto billViews = [] {
            // QPointer, because going back can destroy a view while the loop below still holds the
            // list; a destroyed one then reads as null and is skipped.
            QList<QPointer<BillInvoiceScreen>> views;
            for (QWidget *w : QApplication::allWidgets()) {
                if (auto *view = qobject_cast<BillInvoiceScreen *>(w)) {
                    views << view;
                }
            }
            return views;
        };
        for (const QPointer<BillInvoiceScreen> &view : billViews()) {
            if (view && view->isVisible()) {
                view->back();
            }
        }
        // Waits until the old views are really destroyed and not just hidden, since the check goes
        // through all widgets, hidden ones included.
        static_cast<void>(QTest::qWaitFor([&] { return billViews().isEmpty(); }, 10000));
        const QJsonArray tables =
            serverGet(QStringLiteral("pos/tablelist?business_id=42")).value("data").toArray();
        // Takes the first table of the list; 0 stands for an empty list.
        const qint64 table =
            tables.isEmpty() ? 0 : tables.first().toObject().value("id").toInteger();
        // Guest and kitchen line are made by direct posts, so only the finalizing itself goes
        // through the app. The reply gives both ids the action needs: the guest's and that of the
        // session.
        const QJsonObject guest = serverPost(QStringLiteral("pos/session/open"),
                                             {{"business_id", "42"},
                                              {"table_id", table},
                                              {"guest_label", QStringLiteral("LR %1").arg(m_case)},
                                              {"guest_count", 1}})
                                      .value("data")
                                      .toObject()
                                      .value("guest")
                                      .toObject();
        const qint64 session = guest.value("session_id").toInteger();
        const qint64 guestId = guest.value("id").toInteger();
        serverPost(QStringLiteral("pos/kot"),
                   {{"business_id", "42"},
                    {"session_id", session},
                    {"items", QJsonArray{QJsonObject{
                                  {"stock_id", 9300 + m_case},
                                  {"qty", 1},
                                  {"rate", 150},
                                  {"client_item_id", QStringLiteral("lr-%1").arg(m_case)}}}}});
        Write write{QStringLiteral("pos/kot/session"), {}, {}};
        write.act = [this, session, guestId] {
            const std::optional<RestaurantProvider::FinalizeResult> result =
                waited<RestaurantProvider::FinalizeResult>(
                    [&](Completion<RestaurantProvider::FinalizeResult> done) {
                        restaurant()->Kitchensettlebill({}, QStringLiteral("42"), &m_app.window(),
                                                        {}, {}, guestId, {}, true, {}, {}, {}, {},
                                                        QString::number(session), {}, done);
                    });
            return result ? std::optional<bool>(result->ok) : std::nullopt;
        };
        write.check = [session] {
            // Finds the order by the session, not by the table, as a table can list several
            // guests. It stays empty if no guest has this session or the guest has no bill, and
            // the test for "ORD-" then fails.
            QString order;
            for (const QJsonValue &t : serverGet(QStringLiteral("pos/tablelist?business_id=42"))
                                           .value("data")
                                           .toArray()) {
                for (const QJsonValue &g : t.toObject().value("guests").toArray()) {
                    if (g.toObject().value("session_id").toInteger() == session) {
                        order = g.toObject().value("bill").toObject().value("order_id").toString();
                    }
                }
            }
            QVERIFY(order.startsWith(QStringLiteral("ORD-")));
            // The bill view opens on the bill made, once.
            const auto viewsOfOrder = [&order] {
                int count = 0;
                for (QWidget *w : QApplication::allWidgets()) {
                    if (auto *view = qobject_cast<BillInvoiceScreen *>(w);
                        view && view->state().args().billId == order) {
                        ++count;
                    }
                }
                return count;
            };
            // The view may open some time after the action has reported its result, so the first
            // one is waited for; then the count must be exactly one.
            QTRY_VERIFY_WITH_TIMEOUT(viewsOfOrder() > 0, 15000);
            QCOMPARE(viewsOfOrder(), 1);
        };
        return write;
    }

    // Runs the fixtures of the named write as well as returning it, so it is called once per row.
    Write writeOf(const QString &name) {
        if (name == QLatin1String("payment add")) {
            return paymentAdd();
        }
        if (name == QLatin1String("table settle")) {
            return tableSettle();
        }
        if (name == QLatin1String("walk-in settle")) {
            return walkInSettle();
        }
        if (name == QLatin1String("sale edit")) {
            return billEdit(QStringLiteral("1"));
        }
        if (name == QLatin1String("sale edit keeping its total")) {
            return billEdit(QStringLiteral("1"), true);
        }
        if (name == QLatin1String("credit note edit")) {
            return billEdit(QStringLiteral("2"));
        }
        if (name == QLatin1String("purchase edit")) {
            return billEdit(QStringLiteral("3"));
        }
        if (name == QLatin1String("debit note edit")) {
            return billEdit(QStringLiteral("4"));
        }
        if (name == QLatin1String("new product")) {
            return newProduct();
        }
        if (name == QLatin1String("product edit")) {
            return productEdit();
        }
        if (name == QLatin1String("batch save")) {
            return batchSave();
        }
        if (name == QLatin1String("stock audit")) {
            return stockAudit();
        }
        // Takes "table finalize" and also any name not matched above, so a new entry in
        // writeLandsOnce_data needs its own branch before this line.
        return tableFinalize();
    }

private Q_SLOTS:
    void initTestCase() {
        const QString error = m_app.start();
        QVERIFY2(error.isEmpty(), qPrintable(error));
        road::loseHeldReplies();
        QVERIFY(m_app.signIn(QStringLiteral("9800000000")));
        // The payment accounts arrive after the sign-in, and the payment and settle actions need
        // the cash account's id.
        QTRY_VERIFY_WITH_TIMEOUT(!cashId().isEmpty(), 15000);
    }

    // Qt Test calls this after each row, failed ones too. The faults go first, so that a fault
    // still armed cannot meet the requests of the way back to the dashboard.
    void cleanup() {
        resetFaults();
        static_cast<void>(m_app.backToDashboard());
    }

    // Crosses each write with each fault mode. A row is named after both, which lets a single pair
    // be run by name.
    void writeLandsOnce_data() {
        QTest::addColumn<QString>("write");
        QTest::addColumn<QJsonObject>("fault");
        QTest::addColumn<bool>("applies");
        for (const char *write :
             {"payment add", "table settle", "walk-in settle", "sale edit",
              "sale edit keeping its total", "credit note edit", "purchase edit", "debit note edit",
              "new product", "product edit", "batch save", "stock audit", "table finalize"}) {
            // mode.applies tells whether the server takes the write in spite of the fault; the
            // test uses it as the result expected from the first attempt.
            for (const FaultMode &mode : faultModes()) {
                QTest::addRow("%s, %s", write, mode.name)
                    << QString::fromLatin1(write) << mode.fault << mode.applies;
            }
        }
    }
    void writeLandsOnce() {
        QFETCH(QString, write);
        QFETCH(QJsonObject, fault);
        QFETCH(bool, applies);
        ++m_case;
        const Write asked = writeOf(write);
        // A failed check inside a helper only leaves that helper, so a broken fixture has to be
        // caught here before the action runs on it.
        QVERIFY(!QTest::currentTestFailed());
        // Only the write under test counts: the fixtures above are not its.
        resetFaults();
        // billEdit shows why this comes after the fixtures: its bill is made by a post to
        // bills/save, the same route as the edit, and a fault armed earlier would have hit that
        // post instead.
        QVERIFY(askFault(asked.route, fault));

        const std::optional<bool> first = asked.act();
        QVERIFY2(first.has_value(), "the action never ended");
        // Taken by the server: it ends as done. Not taken: it says so, and the retry lands.
        QCOMPARE(*first, applies);
        // The retry has no fault armed anew and must report success. An action that already ended
        // as done is not repeated, as that would ask for a second write.
        if (!applies) {
            QCOMPARE(asked.act(), std::optional<bool>(true));
        }
        // Covers both paths: either the first attempt was applied and there was no retry, or it
        // was not and the retry was. A reply lost after the server took the write, followed by a
        // blind resend, would give 2.
        QCOMPARE(appliedWrites(asked.route), 1);
        asked.check();
    }
};

// Makes the main function with a QApplication, which the app's windows need. The moc include after
// it is required because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(RoadLostWrites)
#include "test_road_lost_writes.moc"
