/*
 * Checks the functions that turn JSON records into the amounts, keys, colours and dates shown to
 * the user. Each test builds its input in memory, passes it to duestext or duesledger and compares
 * the returned values exactly, with no state carried between tests. Where a test has a partner
 * ending in _data, that one fills a table and the test body runs once per row, fetching columns by
 * name. Values arrive in mixed forms, such as numbers, numeric text, null or missing keys, so many
 * rows pin down what a malformed or absent value becomes.
 */
#include <QTest>

#include "dues/rules/DuesText.h"
#include "dues/rules/LedgerRules.h"

using nlohmann::ordered_json;

// The dues screens' number texts and the readings of the ledger, bill and payment records,
// as tables of cases.
class DuesLedgerRulesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each value is checked in three forms: the shortest text that still identifies the double,
    // two decimals, and no decimals. The shortest form keeps at least one decimal, so 1250 reads
    // "1250.0".
    void numberTexts_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("shortest");
        QTest::addColumn<QString>("twoDecimals");
        QTest::addColumn<QString>("whole");
        QTest::newRow("whole") << 1250.0 << "1250.0"
                               << "1250.00"
                               << "1250";
        QTest::newRow("half") << 99.5 << "99.5"
                              << "99.50"
                              << "100";
        QTest::newRow("received half") << 49.5 << "49.5"
                                       << "49.50"
                                       << "50";
        // The double nearest to 0.285 lies slightly below it, so rounding the binary value would
        // give 0.28. The expected 0.29 requires rounding by the decimal digits of the shortest
        // text.
        QTest::newRow("binary half") << 0.285 << "0.285"
                                     << "0.29"
                                     << "0";
        QTest::newRow("float noise") << 0.1 + 0.2 << "0.30000000000000004"
                                     << "0.30"
                                     << "0";
        // Halves go away from zero: -2.5 becomes -3, where rounding to even or upwards would give
        // -2.
        QTest::newRow("negative half") << -2.5 << "-2.5"
                                       << "-2.50"
                                       << "-3";
        // The carry runs through every digit and lengthens the number: 9.995 becomes 10.00.
        QTest::newRow("carry") << 9.995 << "9.995"
                               << "10.00"
                               << "10";
        QTest::newRow("zero") << 0.0 << "0.0"
                              << "0.00"
                              << "0";
        // A negative value that rounds to zero loses its minus sign, so "-0.00" is not shown.
        QTest::newRow("tiny negative") << -0.001 << "-0.001"
                                       << "0.00"
                                       << "0";
    }
    void numberTexts() {
        QFETCH(double, value);
        QFETCH(QString, shortest);
        QFETCH(QString, twoDecimals);
        QFETCH(QString, whole);
        QCOMPARE(duestext::shortestDecimal(value), shortest);
        QCOMPARE(duestext::rupees2(value), twoDecimals);
        QCOMPARE(duestext::rounded(value, 0), whole);
    }

    // Reading a number does not fail on bad input: null, text that is not a number and booleans
    // become 0.0, and spaces around a number are ignored. asReceived returns text instead, giving
    // "0" for null and the same "3" for the number and the string.
    void lenientReadings() {
        QCOMPARE(duestext::toDouble(ordered_json()), 0.0);
        QCOMPARE(duestext::toDouble(ordered_json(12.5)), 12.5);
        QCOMPARE(duestext::toDouble(ordered_json(" 7.25 ")), 7.25);
        QCOMPARE(duestext::toDouble(ordered_json("abc")), 0.0);
        QCOMPARE(duestext::toDouble(ordered_json(true)), 0.0);
        QCOMPARE(duestext::asReceived(ordered_json()), QStringLiteral("0"));
        QCOMPARE(duestext::asReceived(ordered_json("3")), QStringLiteral("3"));
        QCOMPARE(duestext::asReceived(ordered_json(3)), QStringLiteral("3"));
    }

    // An empty ledger is all zeros and settled; the net due is what the party owes less
    // what the business owes it, its size shown unsigned with the side that pays.
    void ledgerFigures() {
        const duesledger::LedgerFigures none = duesledger::readLedger(ordered_json::object());
        const duesledger::NetDue settled = duesledger::netDueOf(none);
        QCOMPARE(settled.amount, QStringLiteral("\u20B90.00"));
        // A net of exactly zero has a key of its own, since neither side pays.
        QCOMPARE(settled.directionKey, QStringLiteral("due"));
        QCOMPARE(none.saleReturnCountText, QStringLiteral("0"));
        const duesledger::LedgerFigures f =
            duesledger::readLedger({{"total_sale_due", "100"},
                                    {"total_sale_return_due", 350.75},
                                    {"total_purchase_due", "40.5"},
                                    {"total_purchase_return_due", "oops"},
                                    {"sale_return_count", "2"}});
        QCOMPARE(f.saleReturnCountText, QStringLiteral("2"));
        // The net is (sale due - sale return due) - (purchase due - purchase return due). In the
        // second case that is (1122 - 100.25) - (400 - 25.5) = 1021.75 - 374.5 = 647.25. A
        // positive net is to be received and a negative one to be paid, and the amount drops the
        // sign because the key carries it.
        const struct {
            ordered_json ledger;
            QString amount;
            QString key;
        } cases[] = {
            // the party owes 100 - 350.75, the business 40.5: the business pays 291.25
            {{{"total_sale_due", "100"},
              {"total_sale_return_due", 350.75},
              {"total_purchase_due", "40.5"},
              {"total_purchase_return_due", "oops"}},
             "\u20B9291.25",
             "netdue_pay"},
            // what the business owes the party is taken off, never added
            {{{"total_sale_due", 1122},
              {"total_sale_return_due", "100.25"},
              {"total_purchase_due", 400},
              {"total_purchase_return_due", 25.5}},
             "\u20B9647.25",
             "netdue_receive"},
            // more returned to a supplier than owed to it: it is to pay, with no float noise
            {{{"total_purchase_due", 0.1}, {"total_purchase_return_due", 0.3}},
             "\u20B90.20",
             "netdue_receive"},
            {{{"total_sale_due", 0.1}, {"total_purchase_due", 0.1}}, "\u20B90.00", "due"},
        };
        for (const auto &c : cases) {
            // Each ledger goes through readLedger first, because netDueOf works on the figures and
            // not on the JSON. Keys left out of a case count as 0, which is why the last two cases
            // name only two fields.
            const duesledger::NetDue net = duesledger::netDueOf(duesledger::readLedger(c.ledger));
            QCOMPARE(net.amount, c.amount);
            QCOMPARE(net.directionKey, c.key);
        }
    }

    void sectionBillTypes() {
        // The first four sections each ask for a single bill type, while the last two both combine
        // types 1 and 3. The order of this list is the order of the section indexes, so moving a
        // section means changing both.
        const QStringList expected{"1", "2", "3", "4", "1,3", "1,3"};
        for (int index = 0; index < 6; ++index) {
            QCOMPARE(duesledger::sectionBillTypes(index), expected.at(index));
        }
        QCOMPARE(duesledger::bucketOf(QStringLiteral("2")), QStringLiteral("sale_return"));
        // "9" is not among the types used above, yet it still gets a bucket: an unknown type falls
        // to purchase_return rather than to an empty key.
        QCOMPARE(duesledger::bucketOf(QStringLiteral("9")), QStringLiteral("purchase_return"));
    }

    // When both flags are set, self wins over market, in the key as well as in the colours. In the
    // dark theme the two kinds share one pair of colours, so there only the text key tells them
    // apart.
    void defaulterBadge_data() {
        QTest::addColumn<ordered_json>("entry");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("ink");
        QTest::addColumn<QString>("fill");
        const ordered_json self{{"self", true}, {"market", false}};
        const ordered_json market{{"self", false}, {"market", true}};
        const ordered_json both{{"self", true}, {"market", true}};
        // The flag must be a real boolean: the string "true" does not count, so this entry shows
        // no badge. This is stricter than the amounts, where numeric text is accepted.
        const ordered_json neither{{"self", false}, {"market", "true"}};
        QTest::newRow("self light") << self << false << true << "defaulter"
                                    << "#FF0000"
                                    << "#FFF0F0";
        QTest::newRow("market light") << market << false << true << "market_warning"
                                      << "#FF8D28"
                                      << "#FFF1C2";
        QTest::newRow("both light") << both << false << true << "defaulter"
                                    << "#FF0000"
                                    << "#FFF0F0";
        QTest::newRow("neither light") << neither << false << false << ""
                                       << ""
                                       << "";
        QTest::newRow("self dark") << self << true << true << "defaulter"
                                   << "#FFFFFF"
                                   << "#0B141B";
        QTest::newRow("market dark") << market << true << true << "market_warning"
                                     << "#FFFFFF"
                                     << "#0B141B";
        QTest::newRow("both dark") << both << true << true << "defaulter"
                                   << "#FFFFFF"
                                   << "#0B141B";
        QTest::newRow("neither dark") << neither << true << false << ""
                                      << ""
                                      << "";
        // A null entry stands for a key that is absent from the map. The result is the same as for
        // an entry with no flag set: not shown, with empty key and colours.
        QTest::newRow("no entry") << ordered_json() << false << false << ""
                                  << ""
                                  << "";
    }
    void defaulterBadge() {
        QFETCH(ordered_json, entry);
        QFETCH(bool, dark);
        QFETCH(bool, shown);
        QFETCH(QString, key);
        QFETCH(QString, ink);
        QFETCH(QString, fill);
        ordered_json map = ordered_json::object();
        // Null is left out of the map instead of being stored, so the lookup meets a missing key
        // and not a null value.
        if (!entry.is_null()) {
            map["9876543210"] = entry;
        }
        const auto badge = duesledger::defaulterBadge(map, QStringLiteral("9876543210"), dark);
        QCOMPARE(badge.shown, shown);
        QCOMPARE(badge.textKey, key);
        QCOMPARE(badge.textColour, ink);
        QCOMPARE(badge.background, fill);
    }

    // Pay is shown when the status is "partial" or "due", need_settlement is 2 as text or number,
    // and there is no extra data. The rows break one condition at a time, so a failing row points
    // at the condition that changed.
    void cardPay_data() {
        QTest::addColumn<ordered_json>("bill");
        QTest::addColumn<bool>("pay");
        QTest::newRow("paid") << ordered_json{{"payment_status", "paid"}, {"need_settlement", "2"}}
                              << false;
        QTest::newRow("partial") << ordered_json{{"payment_status", "partial"},
                                                 {"need_settlement", "2"}}
                                 << true;
        QTest::newRow("due") << ordered_json{{"payment_status", "due"}, {"need_settlement", 2}}
                             << true;
        QTest::newRow("needs settlement")
            << ordered_json{{"payment_status", "due"}, {"need_settlement", "1"}} << false;
        // A missing flag is not treated as 2, so a bill without need_settlement gets no pay button
        // even though it is due.
        QTest::newRow("no settlement flag") << ordered_json{{"payment_status", "due"}} << false;
        QTest::newRow("extra data") << ordered_json{{"payment_status", "partial"},
                                                    {"need_settlement", "2"},
                                                    {"extra_data", {{"table", 4}}}}
                                    << false;
        // A null extra_data counts as absent, unlike the object in the row before, so testing
        // merely for the presence of the key would give the wrong answer here.
        QTest::newRow("extra data null") << ordered_json{{"payment_status", "partial"},
                                                         {"need_settlement", "2"},
                                                         {"extra_data", nullptr}}
                                         << true;
    }
    void cardPay() {
        QFETCH(ordered_json, bill);
        QFETCH(bool, pay);
        QCOMPARE(duesledger::cardShowsPay(bill), pay);
    }

    // A payment without a transaction type is treated as received, with a plus sign and the green
    // colour. A date that starts with the year is reordered, so 2025-03-31 becomes 31/03/2025.
    void paymentRows_data() {
        QTest::addColumn<ordered_json>("payment");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("colour");
        QTest::addColumn<QString>("date");
        QTest::newRow("no type") << ordered_json{{"amount", "50"},
                                                 {"payment_mode", "Cash"},
                                                 {"payment_date", "2025-03-31"}}
                                 << "Cash Received"
                                 << "+\u20B950.00"
                                 << "#16A34A"
                                 << "31/03/2025";
        // Only the debit type turns the row into "Paid", with a minus sign and red. The date
        // already starts with the day and is passed through unchanged, dashes included.
        QTest::newRow("upi debit") << ordered_json{{"amount", 500},
                                                   {"payment_mode", "UPI"},
                                                   {"transaction_type", "debit"},
                                                   {"payment_date", "31-03-2025"}}
                                   << "UPI Paid"
                                   << "-\u20B9500.00"
                                   << "#FF0000"
                                   << "31-03-2025";
        // Missing parts leave gaps rather than errors: without a mode the title keeps its leading
        // space, the unreadable amount becomes 0.00 and the absent date is empty.
        QTest::newRow("no mode") << ordered_json{{"amount", "x"}, {"transaction_type", "credit"}}
                                 << " Received"
                                 << "+\u20B90.00"
                                 << "#16A34A"
                                 << "";
    }
    void paymentRows() {
        QFETCH(ordered_json, payment);
        QFETCH(QString, title);
        QFETCH(QString, amount);
        QFETCH(QString, colour);
        QFETCH(QString, date);
        const duesledger::PaymentRow row = duesledger::paymentRow(payment);
        QCOMPARE(row.title, title);
        QCOMPARE(row.amount, amount);
        QCOMPARE(row.colour, colour);
        QCOMPARE(row.date, date);
    }
};

// This main creates no GUI application, which is enough because colours are compared as plain
// strings. A test added here that needs widgets or fonts would need QTEST_MAIN.
QTEST_GUILESS_MAIN(DuesLedgerRulesTest)
#include "test_dues_ledger_rules.moc"
