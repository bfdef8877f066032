/*
 * Checks a report row that is read without any way to fail: fromJson gives back the row itself,
 * and a missing or unusable value becomes a fallback such as an empty text, zero or none. The four
 * static converters are tested apart from the row through one table. The invoice date and time
 * stay as texts in the row, and dateLabel joins them for display only when it is called. isPaid
 * likewise works from the stored payment status.
 */
#include <QTest>

#include "models/ReportEntry.h"
#include "support/ModelCases.h"
#include "support/ReplyFixtures.h"

using namespace replyfixtures;
using rules::Json;

class ReportEntriesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Rows have no writer: the fixture page is checked field by field.
    void fixturePageReads() {
        const auto page = cases::loadFixture("report_entries/sale_entries.json");
        QVERIFY(page);
        // rows refers into page, so page must outlive it. Both are const, and nlohmann's const
        // operator[] needs its key to be present, so the fixture has to hold these two keys.
        const Json &rows = (*page)["data"]["entries"];
        const ReportEntry first = ReportEntry::fromJson(rows[0]);
        QCOMPARE(first.order_id, QStringLiteral("INV-2024-0412"));
        QCOMPARE(first.contact_number, QStringLiteral("9876543210"));
        // Amounts are compared as text because the decimals written count too: "2360.00" and
        // "2360" are equal in value but would be shown differently.
        QCOMPARE(first.total_amount.toString(), QStringLiteral("2360.00"));
        QCOMPARE(first.paid_amount.toString(), QStringLiteral("1500"));
        QVERIFY(first.refund_amount.isZero());
        QCOMPARE(first.due_amount.toString(), QStringLiteral("860.00"));
        QCOMPARE(first.total_products, 4);
        // Qt treats a null and an empty QString as equal, so this says only that there is no text.
        QCOMPARE(first.return_reason, QString());
        QCOMPARE(first.dateLabel(), QStringLiteral("05 Apr 2024 • 02:07 PM"));
        QVERIFY(!first.isPaid());

        const ReportEntry second = ReportEntry::fromJson(rows[1]);
        QCOMPARE(second.order_id, QStringLiteral("90415"));
        QCOMPARE(second.customer_name, QString());
        // contact_number can be unset, whereas customer_name above falls back to an empty text, so
        // only the number tells none from empty.
        QVERIFY(!second.contact_number);
        QCOMPARE(second.total_products, 1);
        QCOMPARE(second.dateLabel(), QStringLiteral("05 Apr 2024 • 12:15 AM"));
        QVERIFY(second.isPaid());
    }

    void emptyRow() {
        const ReportEntry entry = ReportEntry::fromJson(Json::object());
        QCOMPARE(entry.order_id, QString());
        QCOMPARE(entry.status, QString());
        QVERIFY(!entry.contact_number);
        QVERIFY(entry.total_amount.isZero() && entry.paid_amount.isZero() &&
                entry.refund_amount.isZero() && entry.due_amount.isZero());
        QCOMPARE(entry.total_products, 0);
        // With neither date nor time there is no separator left over either.
        QCOMPARE(entry.dateLabel(), QString());
    }

    // converter, value, what it gives.
    void conversions_data() {
        QTest::addColumn<QString>("converter");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("result");
        // Values must be streamed in the order of the columns; QTest stores each C string as a
        // QString, which is the type the columns declare.
        auto row = [](const char *name, const char *conv, const char *value, const char *result) {
            QTest::newRow(name) << conv << value << result;
        };
        row("S text untrimmed", "_toS", R"(" Ravi ")", " Ravi ");
        // The word "null" is plain text to _toS, but _toSN takes it for a missing value, as the
        // row "SN null word" shows.
        row("S null word stays", "_toS", R"("null")", "null");
        row("S null", "_toS", "null", "");
        row("S number", "_toS", "90415", "90415");
        row("SN null word", "_toSN", R"("null")", "none");
        row("SN empty", "_toSN", R"("")", "none");
        row("SN null", "_toSN", "null", "none");
        row("SN number", "_toSN", "9876543210", "9876543210");
        // A single blank is not empty: _toSN does not trim, so it counts as a value.
        row("SN blanks kept", "_toSN", R"(" ")", " ");
        row("D text", "_toD", R"("1250.50")", "1250.50");
        row("D grouped text", "_toD", R"("1,250.50")", "1250.50");
        // Commas are accepted after groups of two digits as well as three, so 12,50,000 reads as
        // 1250000, and blanks at the ends are dropped.
        row("D Indian grouping", "_toD", R"(" 12,50,000 ")", "1250000");
        // The comma is not simply removed, which would give 15: one digit after it is no group, so
        // the text is no number and gives 0.
        row("D misplaced comma", "_toD", R"("1,5")", "0");
        row("D number", "_toD", "120.5", "120.5");
        row("D whole number", "_toD", "1500", "1500");
        row("D word", "_toD", R"("abc")", "0");
        row("D flag", "_toD", "true", "0");
        row("D null", "_toD", "null", "0");
        row("I fraction cut", "_toI", "3.9", "3");
        // A JSON number is cut, 3.9 to 3, but a text must be a whole number as it stands, so "3.0"
        // gives 0 and not 3.
        row("I decimal text", "_toI", R"("3.0")", "0");
        row("I text with blanks", "_toI", R"(" 3 ")", "3");
        row("I null", "_toI", "null", "0");
        row("I word", "_toI", R"("three")", "0");
    }
    void conversions() {
        QFETCH(QString, converter);
        QFETCH(QString, value);
        QFETCH(QString, result);
        const Json in = parse(value.toUtf8().constData());
        QString out;
        if (converter == QLatin1String("_toS")) {
            out = ReportEntry::_toS(in);
        } else if (converter == QLatin1String("_toSN")) {
            out = ReportEntry::_toSN(in).value_or(QStringLiteral("none"));
        } else if (converter == QLatin1String("_toD")) {
            out = ReportEntry::_toD(in).toString();
        } else {
            // Any name not matched above ends up here, so a new converter needs a branch of its
            // own or its rows would run _toI.
            out = QString::number(ReportEntry::_toI(in));
        }
        QCOMPARE(out, result);
    }

    void dateLabel_data() {
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("label");
        // 14 - 12 gives hour 2, padded to 02, and the seconds are left out.
        QTest::newRow("afternoon") << "2024-04-05"
                                   << "14:07:09"
                                   << "05 Apr 2024 • 02:07 PM";
        // Hour 0 is shown as 12 AM; noon in the next row stays 12 and turns to PM.
        QTest::newRow("past midnight") << "2024-04-05"
                                       << "00:15"
                                       << "05 Apr 2024 • 12:15 AM";
        QTest::newRow("noon") << "2024-12-25"
                              << "12:00"
                              << "25 Dec 2024 • 12:00 PM";
        QTest::newRow("no time") << "2024-04-05"
                                 << ""
                                 << "05 Apr 2024";
        // A time inside the date text is ignored: only invoice_time can add a time to the label.
        QTest::newRow("date with time") << "2024-01-09T18:30:00"
                                        << ""
                                        << "09 Jan 2024";
        // A date that cannot be read is shown as it was sent, so the user still sees something.
        QTest::newRow("not a date") << "05/04/2024"
                                    << ""
                                    << "05/04/2024";
        QTest::newRow("time without colon") << "2024-04-05"
                                            << "1407"
                                            << "05 Apr 2024 • 1407";
        // An hour that is no number counts as 0 and so becomes 12 AM. The separator goes with the
        // time, so it stays even when the date is empty.
        QTest::newRow("hour no number") << ""
                                        << "ab:30"
                                        << " • 12:30 AM";
        // The hour is padded to 09, but the minutes are copied as sent, hence 9:5 gives "09:5".
        QTest::newRow("minutes as written") << "2024-04-05"
                                            << "9:5"
                                            << "05 Apr 2024 • 09:5 AM";
    }
    void dateLabel() {
        QFETCH(QString, date);
        QFETCH(QString, time);
        QFETCH(QString, label);
        ReportEntry entry;
        entry.invoice_date = date;
        entry.invoice_time = time;
        QCOMPARE(entry.dateLabel(), label);
    }

    void isPaid_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("paid");
        QTest::newRow("upper") << "PAID" << true;
        QTest::newRow("title") << "Paid" << true;
        // The whole status must match apart from case; merely containing "Paid" is not enough.
        QTest::newRow("partial") << "Partially Paid" << false;
        QTest::newRow("empty") << "" << false;
    }
    void isPaid() {
        QFETCH(QString, status);
        QFETCH(bool, paid);
        ReportEntry entry;
        entry.payment_status = status;
        QCOMPARE(entry.isPaid(), paid);
    }

    void kindsAndPagingState() {
        QCOMPARE(toString(ReportEntryKind::saleReturn),
                 QStringLiteral("ReportEntryKind.saleReturn"));
        QCOMPARE(toString(ReportEntryKind::purchaseReturn),
                 QStringLiteral("ReportEntryKind.purchaseReturn"));
        const ReportEntriesState state;
        QVERIFY(state.entries.isEmpty());
        QVERIFY(!state.loading);
        // A fresh state is not an exhausted one: it has no rows and stands at page 0, yet hasMore
        // starts as true.
        QVERIFY(state.hasMore);
        QCOMPARE(state.page, 0);
    }
};

QTEST_GUILESS_MAIN(ReportEntriesTest)
#include "test_report_entries.moc"
