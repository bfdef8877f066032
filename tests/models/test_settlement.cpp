/*
 * A pending settlement fixture is changed at one or more JSON pointers and read again, to pin
 * which values the model takes, which it turns into null or an empty list, and which end the read.
 * The getters slot patches the same fixture but checks the amounts and the bill number worked out
 * from the first bill. Because the rows start from one file, a change to its first bill can alter
 * the expected values of many of them.
 */
#include <QTest>

#include "models/SettlementListModel.h"
#include "support/ModelCases.h"

using cases::failsAt;
using cases::readsAs;

class SettlementTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void roundTrips() {
        cases::checkRoundTrip<SettlementListModel>("settlement/pending_settlement.json");
    }

    void cases_data() {
        // The columns have to exist before the first row is added, because Qt Test checks row
        // values against them.
        cases::addColumns();
        // The patch place is a JSON pointer with slashes, the expected error key a path with dots
        // and bracketed indexes.
        failsAt("invoice number as text", "/data/bills/0/invoice_id", R"("42")",
                "data.bills[0].invoice_id");
        failsAt("party as text", "/data/bills/0/party_id", R"("0")", "data.bills[0].party_id");
        // Charges are written back with the kind they came in, here an object and below a number,
        // so code using them cannot assume either.
        readsAs("charges kept as an object", "/data/bills/0/extra_charges", R"({"a":[1,"x"]})",
                "/data/bills/0/extra_charges", R"({"a":[1,"x"]})");
        readsAs("charges kept as a number", "/data/bills/0/extra_charges", "0",
                "/data/bills/0/extra_charges", "0");
        // Text that is no date becomes null, but a number in the same field fails: the kind is
        // strict, the content is not.
        readsAs("invoice date no date", "/data/bills/0/invoice_date", R"("someday")",
                "/data/bills/0/invoice_date", "null");
        failsAt("invoice date number", "/data/bills/0/invoice_date", "20240501",
                "data.bills[0].invoice_date");
        readsAs("created no date", "/data/bills/0/createdAt", R"("later")",
                "/data/bills/0/createdAt", "null");
        failsAt("updated flag", "/data/bills/0/updatedAt", "false", "data.bills[0].updatedAt");
        failsAt("table as text", "/data/bills/0/extra_data", R"("T7")", "data.bills[0].extra_data");
        failsAt("guest no object", "/data/bills/0/extra_data/guests/1", R"("Guest 2")",
                "data.bills[0].extra_data.guests[1]");
        failsAt("guests no list", "/data/bills/0/extra_data/guests", "{}",
                "data.bills[0].extra_data.guests");
        // Null counts as an empty list, whereas the object in the row above is an error.
        readsAs("no guests", "/data/bills/0/extra_data/guests", "null",
                "/data/bills/0/extra_data/guests", "[]");
        // 1.0 equals a whole number but is a real in JSON, and the flag takes no real.
        failsAt("settlement flag as fraction", "/data/bills/0/need_settlement", "1.0",
                "data.bills[0].need_settlement");
        // The marker <absent> takes the key out of the reply instead of giving it a value.
        readsAs("no bills", "/data/bills", "<absent>", "/data/bills", "[]");
        failsAt("data as list", "/data", "[]", "data");
    }
    void cases() { cases::runCase<SettlementListModel>("settlement/pending_settlement.json"); }

    void getters_data() {
        QTest::addColumn<QString>("pointer");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("total");
        QTest::addColumn<QString>("paid");
        QTest::addColumn<QString>("balance");
        QTest::addColumn<QString>("invoiceNo");
        const char *b = "/data/bills/0/";
        // Keys and values are lists joined by "|" and matched by position: balance_due_amount and
        // due_amount with "250.00"|"300.00" set the first to 250.00 and the second to 300.00. The
        // keys come by value because the prefix is added to them in place.
        auto row = [b](const char *name, QStringList keys, const char *value, const char *total,
                       const char *paid, const char *balance, const char *number) {
            for (QString &key : keys) {
                key.prepend(QLatin1String(b));
            }
            QTest::newRow(name) << keys.join(QLatin1Char('|')) << QString::fromUtf8(value) << total
                                << paid << balance << number;
        };
        // With no pointer and no value the fixture stays as it is, which gives the baseline for
        // the rows below.
        row("as sent", {}, "", "630.00", "0.00", "630.00", "RST-42");
        row("balance before due", {"balance_due_amount", "due_amount"}, R"("250.00"|"300.00")",
            "630.00", "0.00", "250.00", "RST-42");
        row("no balance falls back to due", {"balance_due_amount", "due_amount"},
            R"(<absent>|"300.00")", "630.00", "0.00", "300.00", "RST-42");
        // A present but empty balance is 0, not the amount due.
        row("empty balance", {"balance_due_amount"}, R"("")", "630.00", "0.00", "0", "RST-42");
        // An amount that is missing or no number counts as 0. The balance stays 630.00 because it
        // comes from its own field and is not worked out from the total.
        row("no total", {"total_amount"}, "<absent>", "0", "0.00", "630.00", "RST-42");
        row("total letters", {"total_amount"}, R"("n/a")", "0", "0.00", "630.00", "RST-42");
        // Blanks are trimmed and the sent scale is kept, so 630.5 is not padded to 630.50.
        row("total with blanks", {"total_amount"}, R"(" 630.5 ")", "630.5", "0.00", "630.00",
            "RST-42");
        row("no prefix", {"invoice_prefix"}, "<absent>", "630.00", "0.00", "630.00", "42");
        row("no number parts", {"invoice_prefix", "invoice_id"}, "<absent>|null", "630.00", "0.00",
            "630.00", "");
    }
    void getters() {
        QFETCH(QString, pointer);
        QFETCH(QString, value);
        QFETCH(QString, total);
        QFETCH(QString, paid);
        QFETCH(QString, balance);
        QFETCH(QString, invoiceNo);
        const auto base = cases::loadFixture("settlement/pending_settlement.json");
        // Leaves the slot when the fixture did not load, before base is dereferenced.
        QVERIFY(base);
        const auto model = SettlementListModel::fromJson(cases::patched(*base, pointer, value));
        QVERIFY2(model.ok(), qPrintable(model.errorText()));
        const SettlementBill &bill = model->data->bills[0];
        // The amounts are compared as text, so the number of decimals is checked too.
        QCOMPARE(bill.totalValue().toString(), total);
        QCOMPARE(bill.paidValue().toString(), paid);
        QCOMPARE(bill.balanceDueValue().toString(), balance);
        QCOMPARE(bill.invoiceNo(), invoiceNo);
    }
};

QTEST_GUILESS_MAIN(SettlementTest)
#include "test_settlement.moc"
