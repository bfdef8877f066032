/*
 * Checks the calculations and texts behind the report screen by calling the rule functions
 * directly, without a window or a server. Most tests are pairs: a slot ending in _data lists the
 * rows, and the slot of the same name runs once per row and compares exact results. Loose report
 * values go in as JSON or as hand-filled model structs and come out as rupee texts, labels, shares
 * and colours. Only the period tests touch shared state, the pinned clock, and cleanup releases it
 * after every row.
 */
#include <QTest>

#include "models/rules/InrFormat.h"
#include "reports/rules/PayGroups.h"
#include "reports/rules/ReportFigures.h"
#include "reports/rules/ReportPeriod.h"

using nlohmann::ordered_json;
using rules::inr;

namespace {

// Makes a decimal from literal text, so the amounts are exact and do not pass through a double.
// The text must not be null, since its length is read at once.
std::optional<Decimal> dec(const char *text) {
    return Decimal::parse(std::string_view(text));
}

// Builds one payment row. A null argument leaves the field unset, while "" sets it to an empty
// text; payGroups uses both, because a missing bank name and an empty one must lead to the same
// fallback.
PaymentModeItem payRow(std::optional<QString> type, const char *amount, const char *mode = "",
                       const char *app = nullptr, const char *upi = nullptr,
                       const char *bank = nullptr, const char *masked = nullptr) {
    PaymentModeItem row;
    row.type = std::move(type);
    row.amount = dec(amount);
    row.payment_mode = QString::fromUtf8(mode);
    const auto opt = [](const char *text) {
        return text ? std::optional<QString>(QString::fromUtf8(text)) : std::nullopt;
    };
    row.app_name = opt(app);
    row.upi_id = opt(upi);
    row.bank_name = opt(bank);
    row.account_no_masked = opt(masked);
    return row;
}

}  // namespace

// The report screen's rules apart from its widgets: the rupee text, the period with the
// clock pinned, the pay groups and the figures drawn from loose report values.
class ReportRulesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs after each row, also when a check failed and left the test early, so a date pinned by
    // periods never reaches the next test.
    void cleanup() { reportclock::setToday({}); }

    void rupees_data() {
        QTest::addColumn<QString>("amount");  // "none" for a missing amount
        QTest::addColumn<QString>("shown");
        QTest::newRow("none") << "none" << QStringLiteral("₹0");
        // Halves round away from zero: 0.5 becomes 1 here and -2.5 becomes -3 further down.
        QTest::newRow("half up") << "0.5" << QStringLiteral("₹1");
        QTest::newRow("to a thousand") << "999.5" << QStringLiteral("₹1,000");
        // Indian grouping: the last three digits form one group and the digits before them go in
        // pairs, so 1234567.4 is rounded to 1234567 and shown as 12,34,567.
        QTest::newRow("lakhs") << "1234567.4" << QStringLiteral("₹12,34,567");
        QTest::newRow("one lakh") << "100000" << QStringLiteral("₹1,00,000");
        QTest::newRow("crores") << "123456789" << QStringLiteral("₹12,34,56,789");
        QTest::newRow("three digits") << "999" << QStringLiteral("₹999");
        QTest::newRow("negative") << "-1500" << QStringLiteral("-₹1,500");
        // The sign comes from the amount before rounding, so -0.4 rounds to 0 but keeps its minus.
        QTest::newRow("negative below a rupee") << "-0.4" << QStringLiteral("-₹0");
        QTest::newRow("negative half") << "-2.5" << QStringLiteral("-₹3");
        QTest::newRow("paise exact") << "1500.49" << QStringLiteral("₹1,500");
    }
    void rupees() {
        QFETCH(QString, amount);
        QFETCH(QString, shown);
        // The table can only hold text, so the word "none" stands for a missing amount and is
        // turned into one here. It must show as zero rupees, not as nothing.
        const std::optional<Decimal> value =
            amount == QLatin1String("none") ? std::nullopt : Decimal::parse(amount);
        QCOMPARE(inr(value), shown);
    }

    // Loose amounts: a grouped text reads (the mend), a text that is no number does not.
    void looseAmounts_data() {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("shown");
        // The column holds JSON source, so the inner quotes belong to the value: this is a JSON
        // text, whereas the "number" row is a bare number.
        QTest::newRow("grouped text") << R"("1,200")" << QStringLiteral("₹1,200");
        // Spaces, the rupee sign and the commas are dropped before reading. That leaves 125000.50,
        // which rounds up to 125001 and is grouped again for display.
        QTest::newRow("rupee sign") << R"(" ₹1,25,000.50 ")" << QStringLiteral("₹1,25,001");
        QTest::newRow("number") << "1200.5" << QStringLiteral("₹1,201");
        // What cannot be read counts as a missing amount and shows as zero, as the map in the next
        // row does.
        QTest::newRow("word") << R"("abc")" << QStringLiteral("₹0");
        QTest::newRow("map") << R"({"a":1})" << QStringLiteral("₹0");
    }
    void looseAmounts() {
        QFETCH(QString, json);
        QFETCH(QString, shown);
        QCOMPARE(inr(reportfigures::_num(ordered_json::parse(json.toStdString()))), shown);
    }

    void periods_data() {
        QTest::addColumn<QDate>("today");
        // The range travels as an int, so the enum needs no registration with Qt's meta types. The
        // test turns it back before use.
        QTest::addColumn<int>("range");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("label");
        const QDate march(2026, 3, 5);
        const QDate newYear(2027, 1, 1);
        QTest::newRow("today") << march << int(ReportRange::today) << R"({"date":"2026-03-05"})"
                               << "Today • 05 Mar 2026";
        QTest::newRow("month") << march << int(ReportRange::thisMonth) << R"({"month":"2026-03"})"
                               << "Mar 2026";
        QTest::newRow("year") << march << int(ReportRange::thisYear) << R"({"year":"2026"})"
                              << "Year 2026";
        // Without dates the query is an empty object, so the request carries no period at all, and
        // the label is only the separator.
        QTest::newRow("custom without dates") << march << int(ReportRange::custom) << "{}"
                                              << " - ";
        // On the first day of a year both the month and the year must already be the new ones,
        // 2027-01 and 2027.
        QTest::newRow("month on 1 January")
            << newYear << int(ReportRange::thisMonth) << R"({"month":"2027-01"})"
            << "Jan 2027";
        QTest::newRow("year on 1 January")
            << newYear << int(ReportRange::thisYear) << R"({"year":"2027"})"
            << "Year 2027";
    }
    void periods() {
        QFETCH(QDate, today);
        QFETCH(int, range);
        QFETCH(QString, query);
        QFETCH(QString, label);
        // Pinned before the filter is made and left in place while the query and label are read,
        // so the result does not depend on which of these steps asks for the date.
        reportclock::setToday([today] { return today; });
        const ReportFilter filter{ReportRange(range)};
        QCOMPARE(QString::fromStdString(filter.toQuery().dump()), query);
        QCOMPARE(filter.label(), label);
    }

    void customRange() {
        // With both ends set, the query carries two dates in ISO form while the label writes them
        // in words.
        const ReportFilter both(ReportRange::custom, QDate(2026, 3, 1), QDate(2026, 3, 5));
        QCOMPARE(QString::fromStdString(both.toQuery().dump()),
                 QStringLiteral(R"({"from_date":"2026-03-01","to_date":"2026-03-05"})"));
        QCOMPARE(both.label(), QStringLiteral("01 Mar 2026 - 05 Mar 2026"));
        // An open end leaves to_date out of the query instead of sending it empty, and the label
        // ends after the separator.
        const ReportFilter startOnly(ReportRange::custom, QDate(2026, 3, 1), std::nullopt);
        QCOMPARE(QString::fromStdString(startOnly.toQuery().dump()),
                 QStringLiteral(R"({"from_date":"2026-03-01"})"));
        QCOMPARE(startOnly.label(), QStringLiteral("01 Mar 2026 - "));
        // Another kind forgets the dates.
        QVERIFY(!ReportFilter(ReportRange::today, QDate(2026, 3, 1)).fromDate());
        // The end picker starts at the old end unless it lies before the new start.
        QCOMPARE(reportperiod::endPickerStart(QDate(2026, 3, 25), QDate(2026, 3, 20)),
                 QDate(2026, 3, 25));
        // The old end of 5 March lies before the new start of 20 March, so the picker begins at
        // the start. With no start at all, the old end is used as it is.
        QCOMPARE(reportperiod::endPickerStart(QDate(2026, 3, 5), QDate(2026, 3, 20)),
                 QDate(2026, 3, 20));
        QCOMPARE(reportperiod::endPickerStart(QDate(2026, 3, 5), std::nullopt), QDate(2026, 3, 5));
    }

    void payGroups() {
        // The rows are mixed on purpose, with cash in three spellings and apart from each other.
        // Groups must come out in the order in which their kind first appears, not sorted.
        const QList<paygroups::PayGroup> groups = paygroups::_buildPayGroups({
            payRow(QStringLiteral("cash"), "100.25", "Cash"),
            payRow(QStringLiteral("upi"), "50", "UPI", " PhonePe ", "shop@ybl"),
            payRow(QStringLiteral("Cash"), "0.50", "Counter"),
            payRow(QStringLiteral("wallet"), "10", "Paytm"),
            payRow(QStringLiteral("upi"), "25.5", "UPI", "", " owner@okaxis "),
            payRow(QStringLiteral("CASH"), "1", ""),
            payRow(QStringLiteral("cheque"), "70", ""),
            payRow(std::nullopt, "5", "Misc"),
            payRow(QStringLiteral("bank"), "900", "Bank", nullptr, nullptr, "HDFC", "XX78"),
            payRow(QStringLiteral("bank"), "1", "NEFT", nullptr, nullptr, "", ""),
            payRow(QStringLiteral("bank"), "2", "", nullptr, nullptr, nullptr, nullptr),
        });
        QStringList labels;
        // The totals are exact sums: cash is 100.25 + 0.50 + 1 = 101.75, UPI is 50 + 25.5 = 75.5
        // and bank is 900 + 1 + 2 = 903.
        for (const paygroups::PayGroup &group : groups) {
            labels << group.label + QLatin1Char('=') + group.total.toString();
        }
        // One cash group whatever the letter case; each unknown kind its own "Other" tile,
        // and a row without type joins "other".
        QCOMPARE(labels, QStringList({"Cash Sales=101.75", "UPI/QR=75.5", "Other=10", "Other=70",
                                      "Other=5", "Bank=903"}));
        QCOMPARE(groups[0].subs.size(), 3);
        QCOMPARE(groups[0].subs[2].label, QStringLiteral("Cash Sales"));  // no mode given
        // The app name comes in with spaces around it and is trimmed. With a name present, the UPI
        // id moves to the detail.
        QCOMPARE(groups[1].subs[0].label, QStringLiteral("PhonePe"));
        QCOMPARE(groups[1].subs[0].detail, std::optional<QString>(QStringLiteral("shop@ybl")));
        // An empty app name counts as missing, so the trimmed UPI id becomes the label, and it is
        // not repeated as the detail.
        QCOMPARE(groups[1].subs[1].label, QStringLiteral("owner@okaxis"));
        QVERIFY(!groups[1].subs[1].detail);
        // Group 3 is the cheque row, a kind without a tile of its own.
        QCOMPARE(groups[3].icon, QStringLiteral("assets/svg/cashsale.svg"));
        QCOMPARE(groups[5].subs[0].label, QStringLiteral("HDFC"));
        QCOMPARE(groups[5].subs[0].detail, std::optional<QString>(QStringLiteral("XX78")));
        // The label of a bank row falls back step by step: the bank's name, then the payment mode,
        // here NEFT, and at last plain "Bank" for the row that has neither.
        QCOMPARE(groups[5].subs[1].label, QStringLiteral("NEFT"));
        QVERIFY(!groups[5].subs[1].detail);
        QCOMPARE(groups[5].subs[2].label, QStringLiteral("Bank"));
        QVERIFY(paygroups::_buildPayGroups({}).isEmpty());
    }

    void reasonShares_data() {
        QTest::addColumn<QString>("percentage");
        QTest::addColumn<int>("shown");
        QTest::addColumn<double>("fraction");
        // The shown percentage is rounded to 36, but the bar uses the exact value, 0.355.
        QTest::newRow("35.5") << "35.5" << 36 << 0.355;
        // Values outside 0 to 100 are cut to the limits for both the text and the bar, so a bar
        // cannot run past its track or below nothing.
        QTest::newRow("140") << "140" << 100 << 1.0;
        QTest::newRow("-5") << "-5" << 0 << 0.0;
        QTest::newRow("absent") << "" << 0 << 0.0;
        QTest::newRow("half down side") << "12.49" << 12 << 0.1249;
    }
    void reasonShares() {
        QFETCH(QString, percentage);
        QFETCH(int, shown);
        QFETCH(double, fraction);
        const std::optional<Decimal> value = Decimal::parse(percentage);
        QCOMPARE(reportfigures::percentShown(value), shown);
        // Compared with a small tolerance, since fractions such as 0.355 have no exact double.
        QVERIFY(qAbs(reportfigures::_pctToFraction(value) - fraction) < 1e-9);
    }

    // Each bar is the amount divided by the largest one, but never by less than 1. So 0.5 alone
    // stays at 0.5 and does not fill the bar, while 400 and 100 give 1.0 and 0.25. An amount that
    // is not set gives 0.
    void shiftBars() {
        PaymentShiftBreakdown half;
        half.amount = dec("0.5");
        PaymentShiftBreakdown none;
        QCOMPARE(reportfigures::shiftFractions({half, none}), QList<double>({0.5, 0.0}));
        PaymentShiftBreakdown big;
        big.amount = dec("400");
        PaymentShiftBreakdown quarter;
        quarter.amount = dec("100");
        QCOMPARE(reportfigures::shiftFractions({big, quarter}), QList<double>({1.0, 0.25}));
    }

    void categories_data() {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QStringList>("row");  // name, sub, amount, note
        // The amount is text with a comma and still reads as a number. The percentage in the note
        // is shown as it came, not rounded.
        QTest::newRow("full map")
            << R"({"category_name":"Grocery","items_sold":12,"amount":"1,200","percentage":53.5})"
            << QStringList{"Grocery", "12 Items sold", "₹1,200", "53.5% of total"};
        // The same facts come under other keys here: name, qty_sold and, in the next row,
        // total_amount. Each part that is missing stays an empty text.
        QTest::newRow("name and qty")
            << R"({"name":"Dairy","qty_sold":4})" << QStringList{"Dairy", "4 Items sold", "", ""};
        QTest::newRow("nameless") << R"({"total_amount":99.5})"
                                  << QStringList{"Category", "", "₹100", ""};
        // An entry that is no map is taken as the category's name, and a bare number is written
        // out as text.
        QTest::newRow("plain text") << R"("Snacks")" << QStringList{"Snacks", "", "", ""};
        QTest::newRow("plain number") << "7" << QStringList{"7", "", "", ""};
    }
    void categories() {
        QFETCH(QString, json);
        QFETCH(QStringList, row);
        const reportfigures::CategoryRow got =
            reportfigures::categoryRow(ordered_json::parse(json.toStdString()));
        // The four fields are compared as one list, so a failure points at the first part that
        // differs.
        QCOMPARE(QStringList({got.name, got.sub, got.amount, got.note}), row);
    }

    void vendorPills_data() {
        QTest::addColumn<QString>("status");  // "-" for none
        QTest::addColumn<QString>("due");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("green");
        QTest::newRow("fully paid") << "Fully Paid"
                                    << ""
                                    << "Fully Paid" << true;
        // The text keeps its capitals, and only the choice of colour ignores the letter case.
        QTest::newRow("upper case") << "FULLY PAID"
                                    << ""
                                    << "FULLY PAID" << true;
        QTest::newRow("partial") << "Partially Paid"
                                 << ""
                                 << "Partially Paid" << false;
        // Without a status the amount due decides: anything owed gives the rounded sum in the
        // other colour, and nothing owed counts as fully paid.
        QTest::newRow("due") << "-"
                             << "1500.4"
                             << "Due ₹1,500" << false;
        QTest::newRow("nothing due") << "-"
                                     << "0"
                                     << "Fully Paid" << true;
    }
    void vendorPills() {
        QFETCH(QString, status);
        QFETCH(QString, due);
        QFETCH(QString, text);
        QFETCH(bool, green);
        TopVendor vendor;
        // For "-" the field is left unset, which is not the same as giving it an empty text.
        if (status != QLatin1String("-")) {
            vendor.payment_status = status;
        }
        vendor.due_amount = Decimal::parse(due);
        const reportfigures::Pill pill = reportfigures::vendorPill(vendor);
        QCOMPARE(pill.text, text);
        QCOMPARE(pill.green, green);
    }

    void entryPills_data() {
        QTest::addColumn<QString>("paymentStatus");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("green");
        // Two fields feed one pill. The text comes from the status when there is one and from the
        // payment status otherwise, while a paid bill is green whatever text is shown.
        QTest::newRow("paid, completed") << "Paid"
                                         << "completed"
                                         << "completed" << true;
        // A refunded bill is green although its payment is only partial.
        QTest::newRow("refunded") << "partial"
                                  << "Refunded"
                                  << "Refunded" << true;
        QTest::newRow("partial") << "partial"
                                 << ""
                                 << "partial" << false;
        QTest::newRow("upper paid") << "PAID"
                                    << ""
                                    << "PAID" << true;
        // The bill state codes are named, never shown as digits.
        QTest::newRow("code 1") << "partial"
                                << "1"
                                << "Published" << false;
        // The space before the 2 is ignored when the code is looked up. The text becomes "Draft",
        // but the colour still follows the payment.
        QTest::newRow("code 2, paid") << "paid"
                                      << " 2"
                                      << "Draft" << true;
        QTest::newRow("code 3") << ""
                                << "3"
                                << "Cancelled" << false;
        // A number outside the named codes has no name to show, so it appears as it came.
        QTest::newRow("other code") << ""
                                    << "7"
                                    << "7" << false;
    }
    void entryPills() {
        QFETCH(QString, paymentStatus);
        QFETCH(QString, status);
        QFETCH(QString, text);
        QFETCH(bool, green);
        ReportEntry entry;
        entry.payment_status = paymentStatus;
        entry.status = status;
        const reportfigures::Pill pill = reportfigures::entryPill(entry);
        QCOMPARE(pill.text, text);
        QCOMPARE(pill.green, green);
    }

    void entryDates_data() {
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("label");
        QTest::newRow("afternoon") << "2026-03-05"
                                   << "14:05:00"
                                   << "05 Mar 2026 • 02:05 PM";
        // The seconds may be missing, and the hour 00 is written as 12 AM on the twelve-hour
        // clock.
        QTest::newRow("after midnight") << "2026-03-05"
                                        << "00:15"
                                        << "05 Mar 2026 • 12:15 AM";
        // A date that cannot be read is passed through as text, so the entry still shows what the
        // server sent.
        QTest::newRow("no date") << "yesterday"
                                 << ""
                                 << "yesterday";
    }
    void entryDates() {
        QFETCH(QString, date);
        QFETCH(QString, time);
        QFETCH(QString, label);
        ReportEntry entry;
        entry.invoice_date = date;
        entry.invoice_time = time;
        QCOMPARE(entry.dateLabel(), label);
    }

    // Title and bill type are checked together for each report kind. POS is no report, so it shows
    // what other page types get: a general title and no bill type.
    void kinds() {
        QStringList types;
        for (const PageType type :
             {PageType::SaleReport, PageType::PurchaseReport, PageType::SaleReturnReport,
              PageType::PurchaseReturnReport, PageType::POS}) {
            types << reportfigures::kindInfo(type).title + QLatin1Char('/') +
                         reportfigures::kindInfo(type).billType;
        }
        QCOMPARE(types,
                 QStringList({"Sales Analytics & Report/1", "Purchase Report/3",
                              "Sale Return Report/2", "Purchase Return Report/4", "Report/"}));
        // Expenses have a report with chips of their own but no list of entries below it.
        QVERIFY(!reportfigures::kindInfo(PageType::ExpenseReport).entries);
        QCOMPARE(reportfigures::kindInfo(PageType::ExpenseReport).chips.first(),
                 QStringLiteral("All Expenses"));
    }
};

// This main creates no GUI application, so the tests run without a display. Anything that makes a
// widget or a pixmap belongs in the page test instead.
QTEST_GUILESS_MAIN(ReportRulesTest)
#include "test_report_rules.moc"
