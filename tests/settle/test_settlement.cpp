/*
 * Runs the list of due bills and the settle sheet against a test server, and checks both what the
 * widgets show and what the server recorded under kToken. The list tests push a SettleAmount page
 * and follow its paging; the sheet tests open a SettleBillSheet directly with made-up arguments,
 * type amounts per account id and read errors, totals or the payments to be sent. The restaurant
 * provider outlives the single test, so cleanup() waits for its loads to end, and a list may at
 * first show rows loaded by an earlier test.
 */
#include <QClipboard>
#include <QDate>
#include <QGuiApplication>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>

#include "billview/settle/SettleAmount.h"
#include "billview/settle/TableBillCard.h"
#include "core/realtime/SocketIoClient.h"
#include "core/text/ShopClock.h"
#include "settle/SettleTestSupport.h"
#include "state/restaurant/RestaurantProvider.h"
#include "ui/PlaceholderPage.h"

using namespace settletest;
using commontest::dump;

namespace {

const QString kToken = QStringLiteral("settle-list-test");

RestaurantProvider *restaurant() {
    return appContainer().read(restaurantProvider);
}

QStringList titlesOf(const SettleAmount *screen) {
    QStringList titles;
    for (const TableBillCard *card : screen->cards()) {
        titles << card->values().cardTitle;
    }
    return titles;
}

// The page numbers the server recorded, in the order they were asked, repeats included: opening
// the list and then pulling it gives 1, 1, 2. Tests compare the whole sequence, so a needless
// request fails them too.
QList<int> pagesAsked() {
    QList<int> pages;
    const ordered_json asked = seen(kToken);
    for (const auto &page : asked["pending"]) {
        pages << page.get<int>();
    }
    return pages;
}

// Holds for later requests as well, so a test that slows the server sets it back to 0. The object
// check comes first because value() throws on JSON that is not an object; such a reply counts as
// failure.
bool delayAnswers(int ms) {
    const ordered_json answer =
        commontest::call(HttpMethod::post, QStringLiteral("test/settle/script"),
                         ordered_json{{"token", kToken.toStdString()}, {"delayMs", ms}});
    return answer.is_object() && answer.value("status", false);
}

// Also true before a load has begun, so callers pair it with a sign that one took place, such as
// cards on the screen or a page the server has seen.
bool restaurantIdle() {
    const SettlementPagination &paging = restaurant()->settlementPagination();
    return !paging.isLoading && !paging.isLoadingMore;
}

}  // namespace

class SettlementTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<Navigator> m_nav;

    SettleAmount *openList() {
        SettleAmount *screen = nullptr;
        // The lambda holds the local by reference, so this relies on pushPage() running the
        // builder before it returns.
        m_nav->pushPage(QStringLiteral("/"), [&screen](QWidget *parent) {
            screen = new SettleAmount(parent);
            return screen;
        });
        return screen;
    }

    SettleBillSheet *openSheet(SettleBillSheetArgs args) {
        SettleBillSheet::show(m_nav.get(), std::move(args));
        // The qualifier is needed: unqualified, the name would find this member, which hides the
        // helper of the same name in settletest.
        return settletest::openSheet(m_nav.get());
    }

    static SettleBillSheetArgs due(const char *amount, bool walkIn = false) {
        SettleBillSheetArgs args;
        args.orderId = QStringLiteral("ORD-4502");
        args.businessId = 4501;
        // The parse result is dereferenced unchecked, so amount has to be a valid decimal text.
        args.dueAmount = *Decimal::parse(std::string_view(amount));
        args.isWalkIn = walkIn;
        if (walkIn) {
            args.billId = 4521;
        }
        return args;
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        signIn(m_dir, kToken);
    }

    void init() {
        // Starts the server's record afresh, so pagesAsked() and the first "settle" entry speak of
        // the running test.
        reset(kToken);
        m_nav = std::make_unique<Navigator>();
        m_nav->setKey(navigatorKey);
        m_nav->resize(440, 900);
        m_nav->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_nav.get()));
    }

    void cleanup() {
        // Screens go first so that they can't ask for more; then the provider finishes what is
        // under way, so that no late page lands in the next test. The panels are reset last, or
        // topPanelName() could still name a panel opened here.
        m_nav.reset();
        QTRY_VERIFY(restaurantIdle());
        panels()->reset();
    }

    // The first open of the list: a spinner while page 1 loads, only the bills with
    // something due, no second page for a list that was never shown; a pull reloads
    // page 1 and asks for page 2 at once while the rows fit; a scroll to the end brings
    // the last page, and the closing spinner goes.
    void listsDueBillsAndPages() {
        // Slow answers keep page 1 away long enough for the spinner to be caught by the polling
        // check below.
        QVERIFY(delayAnswers(400));
        SettleAmount *screen = openList();
        // Checked without waiting: the screen starts out empty, and the spinner follows later,
        // hence the retrying check after it.
        QVERIFY(screen->showsEmpty());
        QTRY_VERIFY(screen->showsSpinner());
        QTRY_VERIFY(restaurantIdle() && !screen->cards().isEmpty());
        QVERIFY(delayAnswers(0));
        QCOMPARE(titlesOf(screen),
                 QStringList({QStringLiteral("Invoice INV42"), QStringLiteral("Order ORD-4502")}));
        QCOMPARE(pagesAsked(), QList<int>({1}));
        // More pages exist although none was asked for, so the closing spinner already stands at
        // the end of the list.
        QVERIFY(screen->showsMoreSpinner());
        QCOMPARE(screen->cards().first()->values().tableName, QStringLiteral("T1"));

        commontest::Done pulled;
        screen->_refresh(pulled.completion());
        QVERIFY(pulled.wait());
        // The pull may report done while page 2 is still loading, so the card count is waited for
        // too: two from page 1 and one from page 2.
        QTRY_VERIFY(restaurantIdle() && screen->cards().size() == 3);
        QCOMPARE(pagesAsked(), QList<int>({1, 1, 2}));
        // 4503 of page 2 has nothing due.
        QCOMPARE(titlesOf(screen).last(), QStringLiteral("Order ORD-4504"));
        QVERIFY(screen->showsMoreSpinner());

        // At a height of 900 the rows fit and there is nothing to scroll; the lower window gives
        // the bar a range, which the scroll to the end needs.
        m_nav->resize(440, 360);
        QTRY_VERIFY(screen->scrollArea()->verticalScrollBar()->maximum() > 0);
        QScrollBar *bar = screen->scrollArea()->verticalScrollBar();
        bar->setValue(bar->maximum());
        QTRY_VERIFY(restaurantIdle() && screen->cards().size() == 4);
        QCOMPARE(pagesAsked(), QList<int>({1, 1, 2, 3}));
        QVERIFY(!screen->showsMoreSpinner());
        // The row from page 3 made the list longer, so the old end is no longer the maximum and
        // the bar is moved there once more.
        bar->setValue(bar->maximum());
        QTest::qWait(100);  // the last page is in: nothing more is asked (a bounded look)
        QCOMPARE(pagesAsked().size(), 4);
        QVERIFY(widgetwaits::resizedTo(m_nav.get(), QSize(440, 900)));
        QVERIFY(widgetwaits::drawn(m_nav.get()));
        m_nav->grab().save(QStringLiteral("settlement_list.png"));
    }

    void statusChip_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QColor>("color");
        // The label does not copy the case of the status: "PAID" reads "Paid" and "due" reads
        // "Due". An empty status is "Unknown" and shares the red of a due bill.
        QTest::newRow("paid") << "PAID"
                              << "Paid" << QColor(0x16, 0xA3, 0x4A);
        QTest::newRow("partly") << "Partially Paid"
                                << "Partially paid" << QColor(0xF5, 0x9E, 0x0B);
        QTest::newRow("none") << ""
                              << "Unknown" << QColor(0xDC, 0x26, 0x26);
        QTest::newRow("due") << "due"
                             << "Due" << QColor(0xDC, 0x26, 0x26);
    }
    void statusChip() {
        QFETCH(QString, status);
        QFETCH(QString, label);
        QFETCH(QColor, color);
        QCOMPARE(TableBillCard::_statusLabel(status), label);
        QCOMPARE(TableBillCard::_statusColor(status), color);
    }

    // A table bill settled over cash and UPI: the request the server keeps, the notice a
    // second device of the business hears, the list reloaded without the bill, the sheet
    // closed and the settled bill's view opened.
    void settlesTableBillOverCashAndUpi() {
        SocketIoOptions options;
        options.auth = [] { return ordered_json{{"token", "settle-watcher"}}; };
        SocketIoClient watcher(qEnvironmentVariable("TANDIRO_TEST_SERVER"), options);
        QList<ordered_json> heard;
        // Registered before connecting, so a notice can't arrive without a handler.
        watcher.on(QStringLiteral("pos_update"), m_nav.get(),
                   [&heard](const ordered_json &args, const SocketAck &) { heard << args; });
        watcher.connect();
        QVERIFY(QTest::qWaitFor([&] { return watcher.connected(); }, 5000));
        commontest::Outcome<SocketAckReply> joined;
        watcher.emitWithAck(QStringLiteral("join_business"), ordered_json{{"businessid", 4501}},
                            nullptr, joined.completion());
        // The settlement must wait for this reply: a notice sent before the watcher has joined
        // business 4501 would not reach it.
        QVERIFY(joined.wait());

        SettleAmount *screen = openList();
        // The list of the test before shows until page 1 (and perhaps page 2) is in.
        QTRY_VERIFY(!pagesAsked().isEmpty());
        QTRY_VERIFY(restaurantIdle());
        // Compares the first two titles, since a row of page 2 may already follow them.
        QTRY_COMPARE_WITH_TIMEOUT(
            titlesOf(screen).mid(0, 2),
            QStringList({QStringLiteral("Invoice INV42"), QStringLiteral("Order ORD-4502")}),
            10000);
        // Idle once more, so that no load changes the cards while the button is looked up and
        // clicked.
        QTRY_VERIFY(restaurantIdle());
        auto *settle =
            screen->cards().at(1)->findChild<QPushButton *>(QStringLiteral("tableCardSettle"));
        QVERIFY(settle);
        QTest::mouseClick(settle, Qt::LeftButton);
        SettleBillSheet *sheet = settletest::openSheet(m_nav.get());
        QVERIFY(sheet);
        QCOMPARE(sheet->findChild<QLabel *>(QStringLiteral("settleDue"))->text(),
                 QStringLiteral("Amount due: ₹150"));
        // The whole due goes into the first account when none is named.
        QCOMPARE(amountOf(sheet, 1)->text(), QStringLiteral("150"));
        // Cash drops from the prefilled 150 to 100, which leaves 50 for the UPI row to take on
        // focus.
        amountOf(sheet, 1)->setText(QStringLiteral("100"));
        QLineEdit *upi = amountOf(sheet, 2);
        upi->setFocus();
        QTRY_COMPARE(upi->text(), QStringLiteral("50"));  // what remains, on focus
        QTest::keyClicks(sheet->referenceField(*accountOf(sheet, 2)), QStringLiteral("utr77"));
        m_nav->grab().save(QStringLiteral("settle_sheet.png"));
        QTest::mouseClick(sheet->settleButton(), Qt::LeftButton);
        QVERIFY(confirm(m_nav.get()));

        QTRY_VERIFY_WITH_TIMEOUT(!seen(kToken)["settle"].empty(), 5000);
        const ordered_json request = seen(kToken)["settle"][0];
        QCOMPARE(commontest::text(request["orderId"]), QStringLiteral("ORD-4502"));
        // Compared as text, so the order of the keys and the form of the numbers count: 100, not
        // 100.0. The date is the shop clock's today, and the typed utr77 goes out in capitals.
        QCOMPARE(dump(request["body"]),
                 QStringLiteral(R"({"business_id":4501,"payment_date":"%1","payments":)"
                                R"([{"payment_mode":1,"amount":100},)"
                                R"({"payment_mode":2,"amount":50,"utr":"UTR77"}]})")
                     .arg(ShopClock::today().toString(QStringLiteral("yyyy-MM-dd"))));

        QTRY_VERIFY_WITH_TIMEOUT(!heard.isEmpty(), 5000);
        // Each entry of heard is the list of the event's arguments; the notice itself is the first
        // of them.
        const ordered_json notice = heard.first()[0];
        QCOMPARE(commontest::text(notice["action"]), QStringLiteral("settlement_done"));
        QCOMPARE(commontest::text(notice["orderId"]), QStringLiteral("ORD-4502"));
        QCOMPARE(dump(notice["businessid"]), QStringLiteral("4501"));
        QCOMPARE(commontest::text(notice["user_id"]), QStringLiteral("3301"));

        QTRY_VERIFY(m_nav->findChild<SettleBillSheet *>() == nullptr);
        // Page 1 again, without the settled bill.
        QCOMPARE(titlesOf(screen), QStringList({QStringLiteral("Invoice INV42")}));
        // Cash 100 and UPI 50 together, as a text with two decimals.
        QCOMPARE(restaurant()->receivedAmount(), QStringLiteral("150.00"));
        QCOMPARE(topPanelName(), QStringLiteral("BillInvoiceScreen"));
        // heard is declared after watcher and is therefore destroyed before it; disconnecting
        // first ends the deliveries that write to it.
        watcher.disconnect();
    }

    // A guest's bill paid at the table opens the bill view of the new bill.
    void aPaidFinalizeOpensTheBillView() {
        commontest::Outcome<RestaurantProvider::FinalizeResult> done;
        restaurant()->Kitchensettlebill({}, QStringLiteral("4501"), m_nav.get(), {}, {}, 51, {},
                                        true, {}, {}, {}, {}, QStringLiteral("45"), {},
                                        done.completion());
        // wait() stands first so that the value is not dereferenced when no answer came.
        QVERIFY(done.wait() && done.value->ok);
        QTRY_COMPARE(topPanelName(), QStringLiteral("BillInvoiceScreen"));
    }

    // A refused settlement keeps the sheet open with everything typed.
    void refusedSettlementKeepsTheSheet() {
        SettleBillSheetArgs args = due("40");
        // The order id that the test server answers with a refusal. The due of 40 is prefilled, so
        // the amounts add up without typing.
        args.orderId = QStringLiteral("ORD-FAIL");
        SettleBillSheet *sheet = openSheet(args);
        QVERIFY(sheet);
        // Goes past the button and its question straight to the sending.
        sheet->_submit();
        QTRY_VERIFY(!seen(kToken)["settle"].empty());
        // The request being recorded does not mean its answer has been handled; submitting()
        // turning false does.
        QTRY_VERIFY(!sheet->submitting());
        QTest::qWait(50);  // the refused sheet is to stay: a bounded look
        QVERIFY(m_nav->findChild<SettleBillSheet *>() == sheet);
        QCOMPARE(amountOf(sheet, 1)->text(), QStringLiteral("40"));
    }

    // Which row says what when the amounts pass the due (150).
    void rowErrors_data() {
        QTest::addColumn<QStringList>("typed");   // "id=amount"
        QTest::addColumn<QStringList>("errors");  // "id=text" for every row with an error
        QTest::addColumn<QString>("rest");
        // The total is 200 against 150. Cash alone fits the due, so the error goes to the UPI row
        // and names cash as the amount to reduce.
        QTest::newRow("cash prefilled and upi on top")
            << QStringList{"1=150", "2=50"}
            << QStringList{"2=Cash already has ₹150. Reduce the Cash amount first."}
            << "Exceeds due by ₹50";
        QTest::newRow("cash alone too high")
            << QStringList{"1=200"} << QStringList{"1=Amount cannot be more than ₹150."}
            << "Exceeds due by ₹50";
        // "1=" empties the prefilled cash. Then 100 + 80 is 30 over the due; the card may have 150
        // - 80 = 70 and the bank 150 - 100 = 50, so each row is told what the other leaves it.
        QTest::newRow("card and bank without cash")
            << QStringList{"1=", "3=100", "4=80"}
            << QStringList{"3=Only ₹70 is left to settle. Reduce another method's amount first.",
                           "4=Only ₹50 is left to settle. Reduce another method's amount first."}
            << "Exceeds due by ₹30";
        // Too little is no error of a row: 150 - 99.99 leaves 50.01, shown in the rest label.
        QTest::newRow("partly entered")
            << QStringList{"1=99.99"} << QStringList{} << "Remaining ₹50.01";
    }
    void rowErrors() {
        QFETCH(QStringList, typed);
        QFETCH(QStringList, errors);
        QFETCH(QString, rest);
        SettleBillSheet *sheet = openSheet(due("150"));
        QVERIFY(sheet);
        for (const QString &entry : typed) {
            amountOf(sheet, entry.section('=', 0, 0).toLongLong())->setText(entry.section('=', 1));
        }
        QStringList shown;
        // Collected in the order of the sheet's accounts, so the expected errors must be listed in
        // that order too.
        for (const PaymentMethodResult &account : sheet->accounts()) {
            const QString error = sheet->_fieldError(account);
            if (!error.isEmpty()) {
                shown << QString::number(*account.id) + QLatin1Char('=') + error;
            }
        }
        QCOMPARE(shown, errors);
        if (QByteArray(QTest::currentDataTag()) == "card and bank without cash") {
            QVERIFY(widgetwaits::drawn(m_nav.get()));
            m_nav->grab().save(QStringLiteral("settle_sheet_errors.png"));
        }
        QCOMPARE(sheet->findChild<QLabel *>(QStringLiteral("settleRestLabel"))->text() +
                     QLatin1Char(' ') +
                     sheet->findChild<QLabel *>(QStringLiteral("settleRest"))->text(),
                 rest);
        // Settle does nothing unless the amounts add up.
        QTest::mouseClick(sheet->settleButton(), Qt::LeftButton);
        QTest::qWait(50);  // no question is to open: a bounded look
        QVERIFY(m_nav->findChild<QPushButton *>(QStringLiteral("settleConfirmYes")) == nullptr);
    }

    // What a settlement sends per account: whole numbers stay whole, cash (by id or by
    // name) sends no reference, a walk-in bill names the account payment_mode_id.
    void paymentsSent_data() {
        QTest::addColumn<bool>("walkIn");
        QTest::addColumn<QStringList>("typed");  // "id=amount[/utr]"
        QTest::addColumn<QString>("payments");
        QTest::newRow("fraction and whole") << false << QStringList{"1=100.5", "3=49.5/r1"}
                                            << R"([{"payment_mode":1,"amount":100.5},)"
                                               R"({"payment_mode":3,"amount":49.5,"utr":"R1"}])";
        // Account 7 counts as cash through its name, not its id, so no utr is sent for it. The
        // prefilled first account is emptied and does not appear in the payments.
        QTest::newRow("cash by name")
            << true << QStringList{"1=", "7=150"} << R"([{"payment_mode_id":7,"amount":150}])";
        // A reference of nothing but spaces is left out instead of being sent as an empty utr.
        QTest::newRow("blank reference")
            << true << QStringList{"1=", "4=150/  "} << R"([{"payment_mode_id":4,"amount":150}])";
    }
    void paymentsSent() {
        QFETCH(bool, walkIn);
        QFETCH(QStringList, typed);
        QFETCH(QString, payments);
        SettleBillSheet *sheet = openSheet(due("150", walkIn));
        QVERIFY(sheet);
        for (const QString &entry : typed) {
            // "3=49.5/r1" splits into id 3, amount 49.5 and reference r1. Without a slash the
            // reference field is not touched.
            const qint64 id = entry.section('=', 0, 0).toLongLong();
            const QString value = entry.section('=', 1);
            amountOf(sheet, id)->setText(value.section('/', 0, 0));
            if (value.contains('/')) {
                QLineEdit *reference = sheet->referenceField(*accountOf(sheet, id));
                QVERIFY(reference);
                QTest::keyClicks(reference, value.section('/', 1));
            }
        }
        QVERIFY(sheet->matches());
        QCOMPARE(dump(sheet->paymentsList()), payments);
        QVERIFY(sheet->referenceField(*accountOf(sheet, 7)) == nullptr);
    }

    // Account rows: the UPI id and account number join the label unless the name has them.
    void accountLabels_data() {
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("upi");
        QTest::newRow("cash") << qint64(1) << "Counter"
                              << "";
        QTest::newRow("upi id") << qint64(2) << "Shop UPI (shop@okbank)"
                                << "shop@okbank";
        QTest::newRow("bank") << qint64(4) << "State Bank (A/C 00112233)"
                              << "";
        // The handle is already part of the name, so the label does not repeat it, while _upiOf()
        // still returns it.
        QTest::newRow("handle in the name") << qint64(8) << "PhonePe owner@ybl"
                                            << "owner@ybl";
        QTest::newRow("card") << qint64(3) << "Card terminal"
                              << "";
    }
    void accountLabels() {
        QFETCH(qint64, id);
        QFETCH(QString, label);
        QFETCH(QString, upi);
        SettleBillSheet *sheet = openSheet(due("10"));
        QVERIFY(sheet);
        const PaymentMethodResult *account = accountOf(sheet, id);
        QVERIFY(account);
        QCOMPARE(SettleBillSheet::_labelOf(*account), label);
        QCOMPARE(SettleBillSheet::_upiOf(*account), upi);
    }

    // A pasted "1,000" is a thousand: grouping commas are dropped. Any other stray
    // character, or a third decimal, is refused and the field keeps what it had.
    void pastedAmounts_data() {
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("shown");
        QTest::newRow("grouping commas") << "1,000"
                                         << "1000";
        QTest::newRow("lakh grouping and paise") << "1,00,000.50"
                                                 << "100000.50";
        QTest::newRow("a letter") << "1o00"
                                  << "25";
        QTest::newRow("a rupee sign") << "\u20B91,000"
                                      << "25";
        // Refused as a whole, neither rounded nor cut to 10.00.
        QTest::newRow("three decimals") << "10.005"
                                        << "25";
    }
    void pastedAmounts() {
        QFETCH(QString, pasted);
        QFETCH(QString, shown);
        // Above the largest paste, 100000.50, so none of these amounts passes the due.
        SettleBillSheet *sheet = openSheet(due("200000"));
        QVERIFY(sheet);
        QLineEdit *cash = amountOf(sheet, 1);
        QVERIFY(cash);
        // Replaces the prefilled due with a known text, which a refused paste must leave in place.
        // With it selected, an accepted paste replaces it instead of being inserted into it.
        cash->setText(QStringLiteral("25"));
        cash->setFocus();
        cash->selectAll();
        QGuiApplication::clipboard()->setText(pasted);
        QTest::keyClick(cash, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(cash->text(), shown);
        // The total follows the field: the other accounts are empty, so it equals the shown
        // amount, 1000 after "1,000" and 25 after a refusal.
        QCOMPARE(sheet->_totalOf(), *Decimal::parse(QStringView(shown)));
    }

    // The named account gets the due; a name no account has gives it to the first.
    void prefill_data() {
        QTest::addColumn<qint64>("account");
        QTest::addColumn<qint64>("filled");
        QTest::newRow("named") << qint64(3) << qint64(3);
        // No account has id 99, so the due falls to account 1.
        QTest::newRow("unknown") << qint64(99) << qint64(1);
    }
    void prefill() {
        QFETCH(qint64, account);
        QFETCH(qint64, filled);
        SettleBillSheetArgs args = due("150.5");
        args.defaultAccountId = account;
        SettleBillSheet *sheet = openSheet(args);
        QVERIFY(sheet);
        // A due with a fraction is filled in with two decimals, while a whole one such as 150 is
        // filled in without any.
        QCOMPARE(amountOf(sheet, filled)->text(), QStringLiteral("150.50"));
        // Equal to the due, which shows that no second account was filled as well.
        QCOMPARE(sheet->_totalOf(), *Decimal::parse(std::string_view("150.5")));
    }
};

QTEST_MAIN(SettlementTest)
#include "test_settlement.moc"
