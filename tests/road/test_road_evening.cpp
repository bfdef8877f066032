/*
 * Plays one table's visit from the free table to the paid bill, with a loopback listener standing
 * in for the printers, so the printed bytes can be read back. The slots are steps of one story and
 * must run in order: the first seats a guest at T2 and orders, the second moves that order on in
 * the kitchen, the third bills and settles it. They share the app, the listener, the dish that was
 * ordered and T2's state at the server. After most taps both the screen and the server are polled,
 * since either may be the later to change.
 */
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <memory>

#include "billdispatch/support/DispatchTestSupport.h"
#include "printing/NetworkPrinter.h"
#include "printing/PrinterDiscovery.h"
#include "printing/PrinterProbe.h"
#include "road/support/RoadSupport.h"

using namespace road;

// The restaurant's evening against the demo server: the floor, a guest seated at a free
// table, an order sent to the kitchen with its ticket printed on a printer of ours.
class RoadEveningTest : public QObject {
    Q_OBJECT

    RoadApp m_app;
    // Lives as long as the test object, because the kitchen's ticket and the counter's receipt
    // both go to it, in different slots.
    std::unique_ptr<dispatchtest::LoopbackPrinter> m_printer;
    // Set by the first slot and read by the kitchen one, which finds the order's line by it.
    QString m_dish;      // the stock id of the dish ordered at T2
    // Taken from the bill's line at the server in the first slot; the last slot looks for the same
    // name on the counter's receipt.
    QString m_dishName;  // as the ticket prints it

    // The demo floor's table of that name as the server holds it now.
    static QJsonObject tableAtServer(const QString &name) {
        // Each call asks the server again, so it can be polled inside a QTRY macro. A name that
        // isn't on the floor gives an empty object.
        for (const QJsonValue &table : serverGet(QStringLiteral("pos/tablelist?business_id=42"))
                                           .value(QStringLiteral("data"))
                                           .toArray()) {
            if (table.toObject().value(QStringLiteral("table_name")).toString() == name) {
                return table.toObject();
            }
        }
        return {};
    }

    // The colour of the status dot on a table's card of the floor; empty when not shown.
    static QString dotOf(const QString &tableId) {
        // The cards are named by the table's id, not by its name, so callers look the id up at the
        // server first. The empty text for a missing card equals no colour, and a polling compare
        // goes on.
        QWidget *card = shown(QStringLiteral("TableCard:") + tableId, 100);
        QWidget *dot =
            card != nullptr ? card->findChild<QWidget *>(QStringLiteral("StatusDot")) : nullptr;
        return dot != nullptr ? dot->property("statusColor").toString() : QString();
    }

    // Waits for the widget of that name, then taps it.
    static bool tap(const QString &name) {
        // QVERIFY alone would report only the expression that failed; the warning adds which
        // widget never came.
        if (!tapShown(name)) {
            qWarning().noquote() << name << "not shown";
            return false;
        }
        return true;
    }

private Q_SLOTS:
    void initTestCase() {
        // The kitchen's printer is a listener of ours; a scan of the network stays on loopback.
        m_printer = std::make_unique<dispatchtest::LoopbackPrinter>();
        // If the listener has no port of its own, all the printing below would fail much later and
        // less clearly.
        QVERIFY(m_printer->listening());
        // The listener's port is given to the app here, which is why the test can later type an
        // address without one. This and the settings below are made before the app starts, so
        // nothing in it runs with the ordinary ones.
        NetworkPrinter::setPort(m_printer->port());
        PrinterProbe::setLoopbackOnly(true);
        PrinterDiscovery::Environment environment;
        // The machine is given a loopback address other than the one to be scanned, so its own
        // address and the printer's stay apart.
        environment.ownAddress = [] {
            return std::optional<QString>(QStringLiteral("127.0.0.37"));
        };
        // Whatever address it is handed, the scan has a single target, the listener's.
        environment.targets = [](const QString &) {
            return std::optional<QStringList>(QStringList{QStringLiteral("127.0.0.1")});
        };
        PrinterDiscovery::setEnvironment(environment);
        const QString error = m_app.start();
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QVERIFY(m_app.signIn(QStringLiteral("9800000000")));
    }

    // The Tables action: the floor; a guest at the free T2, the order pane beside it; a
    // dish, a note, "send": the ticket prints on the kitchen's printer once it is chosen.
    void guestOrderAndKitchenTicket() {
        QVERIFY(m_app.openQuickAction(QStringLiteral("tables"), QStringLiteral("RestroTable")));
        // The id in the widgets' names comes from the server's answer, so the test doesn't depend
        // on fixed ids, only on the names T1 and T2.
        const QJsonObject t2 = tableAtServer(QStringLiteral("T2"));
        QVERIFY(!t2.isEmpty());
        // T2 must be free at the start: a guest left from an earlier run against the same server
        // data stops the test here.
        QCOMPARE(t2.value(QStringLiteral("guests")).toArray().size(), 0);
        const QString tableId = QString::number(t2.value(QStringLiteral("id")).toInteger());
        QVERIFY(shown(QStringLiteral("AddGuest:") + tableId, 15000));
        // A free table's dot is green, a table with one guest red (the seeded T1).
        const QJsonObject t1 = tableAtServer(QStringLiteral("T1"));
        QCOMPARE(t1.value(QStringLiteral("guests")).toArray().size(), 1);
        QCOMPARE(dotOf(QString::number(t1.value(QStringLiteral("id")).toInteger())),
                 QStringLiteral("#EC3B10"));
        QCOMPARE(dotOf(tableId), QStringLiteral("#16A34A"));
        QVERIFY(m_app.shot(QStringLiteral("floor")));
        QVERIFY(tap(QStringLiteral("AddGuest:") + tableId));
        QVERIFY(shown(QStringLiteral("RestroOrderPane"), 15000));
        // The pane being open doesn't prove that the seating has reached the server, so that is
        // waited for by itself.
        QTRY_COMPARE_WITH_TIMEOUT(
            tableAtServer(QStringLiteral("T2")).value(QStringLiteral("guests")).toArray().size(), 1,
            10000);
        // The same dot that was green a moment ago must take the colour that T1's has.
        QTRY_COMPARE_WITH_TIMEOUT(dotOf(tableId), QStringLiteral("#EC3B10"), 10000);

        // The Starters, and their first dish that takes one tap.
        QPointer<QPushButton> starters;
        // The chips are named by number, so the one wanted is found by its text. The QPointer
        // turns null if the menu is rebuilt and the chip deleted.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                static const QRegularExpression chip(QStringLiteral("^MenuChip:\\d+$"));
                for (QWidget *top : QApplication::topLevelWidgets()) {
                    for (QPushButton *b : top->findChildren<QPushButton *>(chip)) {
                        if (b->isVisible() && b->text() == QStringLiteral("Starters")) {
                            starters = b;
                        }
                    }
                }
                return starters != nullptr;
            }(),
            15000);
        // The menu is made anew for the Starters: its dishes are the ones to tap.
        const QPointer<QWidget> allDishes = shown(QStringLiteral("MenuContent"));
        QVERIFY(allDishes);
        QVERIFY(click(starters));
        // Waits until the old dishes are deleted or hidden. Without this the search below could
        // pick an Add button of the full menu, which is about to go.
        QTRY_VERIFY_WITH_TIMEOUT(allDishes.isNull() || !allDishes->isVisible(), 10000);
        QVERIFY(m_app.shot(QStringLiteral("menu-starters")));
        QPointer<QWidget> add;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                // The pattern is anchored at both ends, so "Add:5008" fits, while a name with
                // anything after the number does not. The first visible match is kept.
                static const QRegularExpression plain(QStringLiteral("^Add:\\d+$"));
                for (QWidget *top : QApplication::topLevelWidgets()) {
                    for (QWidget *w : top->findChildren<QWidget *>(plain)) {
                        if (w->isVisible() && add == nullptr) {
                            add = w;
                        }
                    }
                }
                return add != nullptr;
            }(),
            15000);
        // Cuts off the four characters of "Add:", so "Add:5008" leaves "5008", the id the later
        // look-ups compare with.
        const QString stockId = add->objectName().mid(4);
        m_dish = stockId;
        QVERIFY(click(add));
        // The dish's counter coming up shows that the one tap put it in the order, with no further
        // choice asked for.
        QTRY_VERIFY_WITH_TIMEOUT(shown(QStringLiteral("Count:") + stockId, 100) != nullptr, 5000);
        QVERIFY(m_app.shot(QStringLiteral("take-order")));
        QVERIFY(tap(QStringLiteral("SendToKot")));
        auto *note = shown<QPlainTextEdit>(QStringLiteral("KotNoteField"));
        QVERIFY(note);
        // Typed key by key into the field; the same words must come out on the ticket after "NOTE:
        // ".
        QTest::keyClicks(note, QStringLiteral("less spicy"));
        QVERIFY(m_app.shot(QStringLiteral("kitchen-note")));
        QVERIFY(tap(QStringLiteral("KotNoteSend")));

        // No kitchen printer yet: WiFi, the address typed.
        QVERIFY(tap(QStringLiteral("KotPrinterType:wifi")));
        QVERIFY(shown(QStringLiteral("KotWifiSheet")));
        QVERIFY(m_app.shot(QStringLiteral("kitchen-printer")));
        QVERIFY(tap(QStringLiteral("KotWifiManual")));
        QVERIFY(typeInto(QStringLiteral("KotWifiAddress"), QStringLiteral("127.0.0.1")));
        QVERIFY(tap(QStringLiteral("KotWifiConnect")));
        // Bytes may arrive in pieces, so the wait is for words taken as the ticket's end before
        // anything in it is checked. If they don't come, the first 200 bytes received are printed.
        QVERIFY2(
            QTest::qWaitFor([this] { return m_printer->received().contains("Powered by"); }, 15000),
            m_printer->received().left(200).constData());
        const QByteArray ticket = m_printer->received();
        QVERIFY(ticket.contains("Table: T2"));
        QVERIFY(ticket.contains("NOTE: less spicy\n"));
        // The number differs from run to run, so only its form is checked. Latin-1 turns each byte
        // into one character, so printer control bytes can't upset the match.
        QVERIFY(QRegularExpression(QStringLiteral("KOT No: KOT-\\d+\n"))
                    .match(QString::fromLatin1(ticket))
                    .hasMatch());

        // The kitchen's list at the server holds the dish, as new.
        const QJsonObject guest = tableAtServer(QStringLiteral("T2"))
                                      .value(QStringLiteral("guests"))
                                      .toArray()
                                      .first()
                                      .toObject();
        QVERIFY(!guest.isEmpty());
        const QJsonObject kitchen =
            serverGet(QStringLiteral("pos/kot/kitchen-display?business_id=42"));
        // toJson indents by default and puts a space after the colon, so the text sought is
        // "stock_id": 5008 with the number unquoted. The compact form has no such space and would
        // not match.
        const QString dump = QString::fromUtf8(QJsonDocument(kitchen).toJson());
        QVERIFY2(dump.contains(QStringLiteral("\"stock_id\": ") + stockId),
                 qPrintable(dump.left(400)));
        // The name is taken from the bill's own line and must be on the ticket, which ties the
        // tap, the bill and the print to one dish.
        for (const QJsonValue &line : guest.value(QStringLiteral("bill"))
                                          .toObject()
                                          .value(QStringLiteral("items"))
                                          .toArray()) {
            if (QString::number(line.toObject().value(QStringLiteral("stock_id")).toInteger()) ==
                stockId) {
                m_dishName = line.toObject().value(QStringLiteral("product_name")).toString();
                QVERIFY(ticket.contains(m_dishName.toUtf8()));
            }
        }
        // Catches the case where no line matched: the ticket check inside the loop would then not
        // have run at all.
        QVERIFY(!m_dishName.isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(shown(QStringLiteral("SettleAndBill"), 100) != nullptr, 10000);
        QVERIFY(m_app.shot(QStringLiteral("kitchen-ticket-sent")));
    }

    // The Kitchen action: T2's ticket under "Start Preparing"; a tap moves it on, at the
    // server and on the card.
    void kitchenDisplayMovesTheTicket() {
        QVERIFY(m_app.openQuickAction(QStringLiteral("kitchen"),
                                      QStringLiteral("KitchenDisplayScreen")));
        // Looks through the visible cards on each call, so no pointer is held while the display
        // refreshes itself.
        const auto cardOfT2 = []() -> QWidget * {
            for (QWidget *card : visibleNamed(QStringLiteral("KitchenCard"))) {
                auto *table = card->findChild<QLabel *>(QStringLiteral("KitchenCardTable"));
                if (table != nullptr && table->text().startsWith(QStringLiteral("T2"))) {
                    return card;
                }
            }
            return nullptr;
        };
        // Gives an empty text when the card or its button isn't there, so the compares below keep
        // trying and don't fall over a null pointer.
        const auto buttonText = [&] {
            QWidget *card = cardOfT2();
            auto *button = card
                               ? card->findChild<QPushButton *>(QStringLiteral("KitchenCardButton"))
                               : nullptr;
            return button ? button->text() : QString();
        };
        QTRY_COMPARE_WITH_TIMEOUT(buttonText(), QStringLiteral("Start Preparing"), 15000);
        QVERIFY(m_app.shot(QStringLiteral("kitchen-display")));
        QVERIFY(click(cardOfT2()->findChild<QPushButton *>(QStringLiteral("KitchenCardButton"))));
        QTRY_COMPARE_WITH_TIMEOUT(buttonText(), QStringLiteral("Mark Ready"), 15000);
        QString status;
        // Reads the status from the bill's line for the ordered dish. The id is a number here and
        // text in m_dish, so it is turned into text to compare.
        for (const QJsonValue &line : tableAtServer(QStringLiteral("T2"))
                                          .value(QStringLiteral("guests"))
                                          .toArray()
                                          .first()
                                          .toObject()
                                          .value(QStringLiteral("bill"))
                                          .toObject()
                                          .value(QStringLiteral("items"))
                                          .toArray()) {
            if (QString::number(line.toObject().value(QStringLiteral("stock_id")).toInteger()) ==
                m_dish) {
                status = line.toObject().value(QStringLiteral("kitchen_status")).toString();
            }
        }
        // One tap must leave "2" at the server, the state in which the card offers "Mark Ready".
        QCOMPARE(status, QStringLiteral("2"));
        QVERIFY(m_app.shot(QStringLiteral("kitchen-preparing")));
    }

    // Back at the floor, T2's guest: "Settle & Bill" asks the counter for the bill (its
    // receipt prints there); the counter settles it and the table is free again.
    void counterRequestAndSettle() {
        QVERIFY(m_app.openQuickAction(QStringLiteral("tables"), QStringLiteral("RestroTable")));
        const QJsonObject t2 = tableAtServer(QStringLiteral("T2"));
        const QJsonObject guest = t2.value(QStringLiteral("guests")).toArray().first().toObject();
        // A guest's row is named by the guest's id, which the server gave when the table was
        // taken.
        const QString row =
            QStringLiteral("GuestRow:%1").arg(guest.value(QStringLiteral("id")).toInteger());
        QVERIFY(tap(row));
        QVERIFY(shown(QStringLiteral("RestroOrderPane"), 15000));
        // Counted before the tap, so that the kitchen's ticket can't pass for the receipt: with 1
        // job now, the wait below needs a second one, and "Dine In:" in the last.
        const int jobs = int(m_printer->jobs().size());
        QVERIFY(tap(QStringLiteral("SettleAndBill")));
        // No counter printer yet: "Connect", and the kitchen's printer chosen for it.
        // The customer's details are asked first: skipped.
        QVERIFY(QTest::qWaitFor(
            [] {
                // The skip is clicked whenever it is seen during the wait, and the wait ends only
                // at the printer sheet, so it makes no difference on which try the customer's
                // details come up.
                if (QWidget *skip = shown(QStringLiteral("cashPartySkip"), 10)) {
                    click(skip);
                }
                return !visibleNamed(QStringLiteral("counterPrinterSheet")).isEmpty();
            },
            15000));
        QVERIFY(m_app.shot(QStringLiteral("counter-printer")));
        QVERIFY(tap(QStringLiteral("connect")));
        QVERIFY(shown(QStringLiteral("rolePrinterPicker"), 10000));
        QVERIFY(m_app.shot(QStringLiteral("counter-printer-picker")));
        QVERIFY(tap(QStringLiteral("printerTile")));
        // Checked only after the screenshot, so a receipt that fails to print still leaves a
        // picture of the screen.
        const bool printed = QTest::qWaitFor(
            [&] {
                return m_printer->jobs().size() > jobs &&
                       m_printer->jobs().last().contains("Dine In:");
            },
            20000);
        QVERIFY(m_app.shot(QStringLiteral("counter-request")));
        QVERIFY(printed);
        const QByteArray counter = m_printer->jobs().last();
        QVERIFY(counter.contains(m_dishName.toUtf8()));

        // The table's pane says the bill waits at the counter.
        QVERIFY(shown(QStringLiteral("SettleAndBill"), 100) == nullptr);
        // The order's code is read now, while the guest still sits at T2. Once the bill is settled
        // the table has no guests, and the code could no longer be found this way.
        const QString order = tableAtServer(QStringLiteral("T2"))
                                  .value(QStringLiteral("guests"))
                                  .toArray()
                                  .first()
                                  .toObject()
                                  .value(QStringLiteral("bill"))
                                  .toObject()
                                  .value(QStringLiteral("order_id"))
                                  .toString();
        QVERIFY(order.startsWith(QStringLiteral("ORD-")));

        // At the counter: the Settle action lists the table's bill; its whole due in cash.
        QVERIFY(
            m_app.openQuickAction(QStringLiteral("settle_amount"), QStringLiteral("SettleAmount")));
        QPointer<QWidget> card;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                // The bill's card is found by its table label, which must be exactly T2.
                for (QWidget *c : visibleNamed(QStringLiteral("TableBillCard"))) {
                    auto *table = c->findChild<QLabel *>(QStringLiteral("tableCardTable"));
                    if (table != nullptr && table->text() == QStringLiteral("T2")) {
                        card = c;
                    }
                }
                return card != nullptr;
            }(),
            15000);
        // Named by the number the bill was given.
        const QJsonObject waiting = serverGet(QStringLiteral("bills/getbill/") + order)
                                        .value(QStringLiteral("data"))
                                        .toObject()
                                        .value(QStringLiteral("bill"))
                                        .toObject();
        // With the prefix INV and the number 12 the title must read "Invoice INV12", both parts as
        // the server holds them.
        QCOMPARE(card->findChild<QLabel *>(QStringLiteral("tableCardTitle"))->text(),
                 QStringLiteral("Invoice %1%2")
                     .arg(waiting.value(QStringLiteral("invoice_prefix")).toString())
                     .arg(waiting.value(QStringLiteral("invoice_id")).toInt()));
        QVERIFY(m_app.shot(QStringLiteral("counter-settle-list")));
        QVERIFY(click(card->findChild<QPushButton *>(QStringLiteral("tableCardSettle"))));
        auto *submit = shown<QPushButton>(QStringLiteral("settleSubmit"), 10000);
        QVERIFY(submit);
        // No amount is typed. The button becoming enabled shows that the form has what it needs,
        // and the zero balance checked at the end shows that it was the whole due.
        QTRY_VERIFY_WITH_TIMEOUT(submit->isEnabled(), 10000);
        QVERIFY(m_app.shot(QStringLiteral("counter-settle")));
        QVERIFY(click(submit));
        QVERIFY(tap(QStringLiteral("settleConfirmYes")));
        // Settling must also free the table, which is seen at the server as T2 having no guests.
        QTRY_VERIFY_WITH_TIMEOUT(
            tableAtServer(QStringLiteral("T2")).value(QStringLiteral("guests")).toArray().isEmpty(),
            20000);
        const QJsonObject bill = serverGet(QStringLiteral("bills/getbill/") + order)
                                     .value(QStringLiteral("data"))
                                     .toObject()
                                     .value(QStringLiteral("bill"))
                                     .toObject();
        // A balance of 0 would also be read from an empty answer; the total above 0, checked next,
        // shows that a real bill was found and paid.
        QCOMPARE(bill.value(QStringLiteral("balance_due_amount")).toString().toDouble(), 0.0);
        QVERIFY(bill.value(QStringLiteral("total_amount")).toString().toDouble() > 0);
        QVERIFY(m_app.shot(QStringLiteral("table-settled")));
    }
};

// Starts the application object the widgets need and runs the slots; the moc include after it
// belongs to the Q_OBJECT class declared in this source file.
QTEST_MAIN(RoadEveningTest)
#include "test_road_evening.moc"
