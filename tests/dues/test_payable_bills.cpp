/*
 * Checks two sets of rules without a window: how a party's raw JSON bills are read and picked for
 * settlement, and how a collected sum is split over bills. Table tests come in pairs: a slot
 * ending in _data fills the rows, and the slot of the same name runs once per row. The readers are
 * tried alone first and then together through dueInvoices, whose result is read back with
 * _invoiceKey and totalDueOverall. Amounts enter the split in whole paise and leave it as rupees
 * in JSON. The tests share no state, so their order doesn't matter.
 */
#include <QTest>

#include "dues/rules/DuesSubmission.h"
#include "dues/rules/PayableBills.h"

using nlohmann::ordered_json;
using namespace payablebills;

// The readings of a party's raw bills and the paise split of a collection, as tables.
class PayableBillsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each refused row spoils one condition of a bill that would otherwise pass: the status, the
    // settlement number or the absence of extra data.
    void payable_data() {
        QTest::addColumn<ordered_json>("bill");
        QTest::addColumn<bool>("payable");
        // The status is compared without its trailing blank and without regard to case, and
        // need_settlement may be a number or text.
        QTest::newRow("Partial with a blank, settlement number 2")
            << ordered_json{{"payment_status", "Partial "}, {"need_settlement", 2}} << true;
        QTest::newRow("due, camel keys")
            << ordered_json{{"paymentStatus", "DUE"}, {"needSettlement", "2"}} << true;
        QTest::newRow("paid") << ordered_json{{"payment_status", "paid"}, {"need_settlement", "2"}}
                              << false;
        QTest::newRow("settlement 1")
            << ordered_json{{"payment_status", "due"}, {"need_settlement", "1"}} << false;
        // Even an empty string counts as extra data, while the null in the next row counts as
        // none.
        QTest::newRow("any extra data")
            << ordered_json{{"payment_status", "due"}, {"need_settlement", "2"}, {"extra_data", ""}}
            << false;
        QTest::newRow("extra data null") << ordered_json{{"payment_status", "due"},
                                                         {"need_settlement", "2"},
                                                         {"extra_data", nullptr}}
                                         << true;
    }
    void payable() {
        QFETCH(ordered_json, bill);
        QFETCH(bool, payable);
        QCOMPARE(PayableBill::isPayable(bill), payable);
    }

    void readings() {
        // The sign is dropped: "-250" reads as 250 due.
        QCOMPARE(_dueOf({{"balance_due_amount", "-250"}}), 250.0);
        // due_amount goes before due, so 12.5 wins over 99.
        QCOMPARE(_dueOf({{"due_amount", 12.5}, {"due", 99}}), 12.5);
        // Text that isn't a number reads as zero instead of failing.
        QCOMPARE(_dueOf({{"due", "abc"}}), 0.0);
        QCOMPARE(_lastPaidOf({{"last_paid", "50.5"}}), 50.5);
        QCOMPARE(_invoiceKey({{"order_id", "A-1"}}), QStringLiteral("A-1"));
        // id goes before order_id, and a number comes back as text: 7 gives "7".
        QCOMPARE(_invoiceKey({{"id", 7}, {"order_id", "A-1"}}), QStringLiteral("7"));
        // Without a type on the bill, the list it came from decides; an explicit type wins over
        // the source and is trimmed, so " 3 " from a sale gives "3".
        QCOMPARE(_billTypeOf({{"_source", "purchase_return"}}), QStringLiteral("4"));
        QCOMPARE(_billTypeOf({{"_source", "sale_return"}}), QStringLiteral("2"));
        QCOMPARE(_billTypeOf({{"type", " 3 "}, {"_source", "sale"}}), QStringLiteral("3"));
        // An unknown source has no type. QString compares null and empty as equal, so either would
        // pass here.
        QCOMPARE(_typeFromSource(QStringLiteral("other")), QString());
    }

    void dates_data() {
        QTest::addColumn<ordered_json>("bill");
        QTest::addColumn<QDate>("date");
        // Slashed dates are read day first: 10/03/2024 is 10 March, not 3 October.
        QTest::newRow("bill_date text")
            << ordered_json{{"bill_date", "10/03/2024"}} << QDate(2024, 3, 10);
        QTest::newRow("ISO date-time")
            << ordered_json{{"invoice_date", "2024-04-10T18:30:00"}} << QDate(2024, 4, 10);
        QTest::newRow("month name") << ordered_json{{"date", "05 Jan 2024"}} << QDate(2024, 1, 5);
        QTest::newRow("year first") << ordered_json{{"date", "2024/01/05"}} << QDate(2024, 1, 5);
        // 31 February must not roll over to 2 March; the bill simply has no date.
        QTest::newRow("no such day") << ordered_json{{"invoice_date", "31-02-2024"}} << QDate();
        // The word NULL counts as no date, so the reading moves on to created_at.
        QTest::newRow("null text, then created_at")
            << ordered_json{{"invoice_date", "NULL"}, {"created_at", "2024-02-01"}}
            << QDate(2024, 2, 1);
    }
    void dates() {
        QFETCH(ordered_json, bill);
        QFETCH(QDate, date);
        // A bill without a date becomes an invalid QDate, which lets one column hold both
        // outcomes.
        QCOMPARE(_billDateOf(bill).value_or(QDate()), date);
    }

    void earliestDate() {
        const QDate today(2024, 6, 1);
        // The two bills use different keys and formats, so the dates must be compared as dates and
        // not as text.
        QCOMPARE(_earliestBillDate(
                     {{{"invoice_date", "2024-04-10"}}, {{"bill_date", "10/03/2024"}}}, today),
                 QDate(2024, 3, 10));
        // When no bill has a readable date, today is the answer.
        QCOMPARE(_earliestBillDate({{{"invoice_date", "bad"}}}, today), today);
        // A future bill date is the earliest date here; the date picker then starts at today.
        QCOMPARE(std::min(_earliestBillDate({{{"invoice_date", "2030-01-01"}}}, today), today),
                 today);
    }

    // The first copy of an order id decides, offered or not; kinds and dues filter.
    void dueInvoiceList() {
        // This paid sale shares order id D-1 with dueReturn. Its list comes first, so it claims
        // the id and the return is dropped, although 70 is still due on it.
        const ordered_json paidSale{{"id", 1},
                                    {"order_id", "D-1"},
                                    {"bill_type", 1},
                                    {"payment_status", "paid"},
                                    {"need_settlement", "2"},
                                    {"balance_due_amount", 0}};
        const ordered_json dueReturn{{"id", 2},
                                     {"order_id", "D-1"},
                                     {"bill_type", 2},
                                     {"payment_status", "due"},
                                     {"need_settlement", "2"},
                                     {"balance_due_amount", 70}};
        // Appears in both the sale and the sale_return list; the copy from the sale list is the
        // one kept.
        const ordered_json twice{{"id", 3},
                                 {"order_id", "A-1"},
                                 {"payment_status", "due"},
                                 {"need_settlement", "2"},
                                 {"balance_due_amount", "300"}};
        // Payable by status, but left out because nothing is due. Neither this bill nor
        // purchaseReturn has an order id, and they must not be taken for copies of each other.
        const ordered_json zeroDue{{"id", 4},
                                   {"payment_status", "due"},
                                   {"need_settlement", "2"},
                                   {"balance_due_amount", "0"}};
        const ordered_json purchaseReturn{{"id", 5},
                                          {"payment_status", "due"},
                                          {"need_settlement", "2"},
                                          {"balance_due_amount", 40}};
        // The lists hold pointers to the bills above, so those must stay alive while dueInvoices
        // reads them. The order of the lists decides which copy comes first.
        const QList<SourceList> lists{
            {QStringLiteral("sale"), {&paidSale, &twice, &zeroDue}},
            {QStringLiteral("sale_return"), {&dueReturn, &twice}},
            {QStringLiteral("purchase_return"), {&purchaseReturn}},
        };
        const QList<ordered_json> offered = dueInvoices(lists, QStringLiteral("1, 2,4"));
        QStringList keys;
        for (const ordered_json &bill : offered) {
            // The bills above carry no _source, so the key also checks that dueInvoices writes the
            // list's name into what it offers.
            keys << _invoiceKey(bill) + QLatin1Char('/') +
                        QString::fromStdString(bill.value("_source", std::string()));
        }
        QCOMPARE(keys, QStringList({"3/sale", "5/purchase_return"}));
        // 300 given as text plus 40 given as a number.
        QCOMPARE(totalDueOverall(offered), 340.0);
        // Copies are settled before kinds are filtered: the paid sale still blocks dueReturn here,
        // though kind 1 isn't asked for.
        QVERIFY(dueInvoices(lists, QStringLiteral("2")).isEmpty());
        QVERIFY(dueInvoices({}, QStringLiteral("1")).isEmpty());
    }

    void modeEntries() {
        using duessubmit::_modeEntry;
        // The amount goes in as paise and comes out as rupees. Comparing the dumped text also pins
        // the key order and that urt is left out without a reference.
        QCOMPARE(_modeEntry(1, 25000, {}).dump(),
                 std::string(R"({"payment_mode":1,"amount":250})"));
        QCOMPARE(_modeEntry(21, 20050, QStringLiteral("R1")).dump(),
                 std::string(R"({"payment_mode":21,"amount":200.5,"urt":"R1"})"));
        // 0.29 * 100 is slightly under 29 in floating point, so cutting off the fraction would
        // lose a paisa; the value must be rounded.
        QCOMPARE(duessubmit::paiseOf(duessubmit::parseAmount(QStringLiteral("0.29"))), 29);
        QCOMPARE(_modeEntry(1, 29, {}).dump(), std::string(R"({"payment_mode":1,"amount":0.29})"));
        QCOMPARE(duessubmit::parseAmount(QStringLiteral(" x ")), 0.0);
    }

    // Bills A 300.00 and B 200.50 against cash 250.00 and UPI 250.50: A takes the cash and
    // 50 of the UPI, B the rest of the UPI.
    void workedSplit() {
        // The third bill needs nothing and gets no request, hence two requests for three bills.
        const QList<duessubmit::BillNeed> bills{
            {ordered_json(101), 30000}, {ordered_json("102"), 20050}, {ordered_json(103), 0}};
        const QList<duessubmit::MethodShare> shares{{1, 25000, {}},
                                                    {21, 25050, QStringLiteral("UTR9")}};
        const QList<duessubmit::BillRequest> requests = duessubmit::splitOverBills(bills, shares);
        QCOMPARE(requests.size(), 2);
        // Ids keep their JSON type: the number 101 stays bare, the text "102" keeps its quotes.
        QCOMPARE(requests[0].billId.dump(), std::string("101"));
        QCOMPARE(requests[0].payment.dump(),
                 std::string(R"([{"payment_mode":1,"amount":250},)"
                             R"({"payment_mode":21,"amount":50,"urt":"UTR9"}])"));
        QCOMPARE(requests[1].billId.dump(), std::string("\"102\""));
        QCOMPARE(requests[1].payment.dump(),
                 std::string(R"([{"payment_mode":21,"amount":200.5,"urt":"UTR9"}])"));
        // One bill takes the shares as given, with no need to measure them against.
        const duessubmit::BillRequest locked =
            duessubmit::lockedRequest(ordered_json(7), {{1, 10000, {}}});
        QCOMPARE(locked.payment.dump(), std::string(R"([{"payment_mode":1,"amount":100}])"));
    }

    // Readable text is trimmed and turned into ISO form; anything else falls back to the day
    // passed in, which keeps the test independent of the clock.
    void paymentDate() {
        const QDate today(2025, 1, 2);
        QCOMPARE(duessubmit::paymentDateOf(QStringLiteral(" 05 Mar 2024 "), today),
                 QStringLiteral("2024-03-05"));
        QCOMPARE(duessubmit::paymentDateOf(QStringLiteral("yesterday"), today),
                 QStringLiteral("2025-01-02"));
    }
};

QTEST_GUILESS_MAIN(PayableBillsTest)
#include "test_payable_bills.moc"
