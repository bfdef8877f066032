/*
 * Checks how the expense book and its date-range sheet turn a day into financial years, ranges,
 * views and labels, and how amounts are written as rupees. The tests run without a window:
 * PinnedBook gives the provider a fixed day and book start, and DateRangeSheetModel receives its
 * day as an argument. Most steps on the sheet change its pending range, which rangeText flattens
 * into one line for comparison. _apply then either hands that range out or gives a refusal.
 */
#include <QTest>

#include "expenses/rules/DateRangeSheetModel.h"
#include "expenses/rules/ExpenseMoney.h"
#include "expenses/rules/ExpensesProvider.h"
#include "shared/MachineZone.h"

// QTest stores table columns as QVariant, so the optional needs a metatype before addColumn and
// QFETCH can use it. The macro must stand at global scope, outside the namespace below.
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// A book whose clock and business are pinned.
struct PinnedBook {
    ExpensesProvider book;
    QDate today;
    std::optional<QString> bookStart;

    // A start left out means the business has no book start, which is a case of its own in the
    // tests below.
    explicit PinnedBook(QDate day, std::optional<QString> start = std::nullopt)
        : today(day), bookStart(std::move(start)) {
        // Both callbacks reach the fields through this and read them on each call, so the struct
        // must stay at its address for as long as the book is used.
        book.setClock([this] { return today; });
        // The start is passed on as raw text; the book does its own parsing, so tests can feed it
        // blanks and unreadable dates.
        book.setBusinessSource([this] {
            return ExpensesProvider::Business{QStringLiteral("501"), bookStart};
        });
    }
};

// Writes a range as "from..to label view", for example "2025-04-01..2026-03-31 FY 2025-26 year",
// with "-" for an open end. The four-argument arg() fills all places in one pass, so a percent
// sign within a label is not taken for a place.
QString rangeText(const DateRangeResult &range) {
    return QStringLiteral("%1..%2 %3 %4")
        .arg(range.from ? range.from->toString(Qt::ISODate) : QStringLiteral("-"),
             range.to ? range.to->toString(Qt::ISODate) : QStringLiteral("-"), range.label,
             range.view);
}

}  // namespace

// Financial years and the date-range sheet's start, with today pinned.
class ExpensePeriodsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Unpinned, the book's today is the shop's, whatever day the machine's calendar is in.
    void todayIsTheShops() {
        const shoptest::MachineOffTheShopsDay offDay;
        // Without this check the test could prove nothing: if the machine and the shop had the
        // same day, a book reading the machine's date would pass too.
        QVERIFY(offDay.differs());
        const ExpensesProvider book;
        QCOMPARE(book.today(), ShopClock::today());
    }

    // The two days lie on either side of the April boundary: 15 March 2025 still belongs to the
    // year begun in April 2024, while 1 April 2025 opens the next one.
    void financialYearOfToday_data() {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QString>("range");
        QTest::addColumn<QString>("selected");
        QTest::newRow("15 Mar 2025")
            << QDate(2025, 3, 15) << "2024-04-01..2025-03-31 FY 2024-25 year"
            << "2024-25";
        QTest::newRow("1 Apr 2025") << QDate(2025, 4, 1) << "2025-04-01..2026-03-31 FY 2025-26 year"
                                    << "2025-26";
    }
    void financialYearOfToday() {
        QFETCH(QDate, today);
        QFETCH(QString, range);
        QFETCH(QString, selected);
        PinnedBook pinned(today);
        QCOMPARE(rangeText(pinned.book.defaultRange()), range);
        QCOMPARE(pinned.book.selectedFinancialYear(), selected);
        // The default range is exactly one financial year, so just that year's label is to be
        // fetched.
        QCOMPARE(pinned.book._yearsToFetch(), QStringList{selected});
    }

    void labels() {
        // A label is the start year and the last two digits of the year after, padded to two: 2008
        // gives "09", and 2099 is followed by 2100, which gives "00".
        QCOMPARE(ExpensesProvider::fyLabel(2024), QStringLiteral("2024-25"));
        QCOMPARE(ExpensesProvider::fyLabel(2008), QStringLiteral("2008-09"));
        QCOMPARE(ExpensesProvider::fyLabel(2099), QStringLiteral("2099-00"));
        QCOMPARE(ExpensesProvider::_apiDate(QDate(2024, 4, 7)), QStringLiteral("2024-04-07"));
        // No date gives an empty text, not an error.
        QCOMPARE(ExpensesProvider::_apiDate(std::nullopt), QString());
    }

    void firstFinancialYear_data() {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<std::optional<QString>>("bookStart");
        QTest::addColumn<int>("first");
        // August 2019 is after April, so the first financial year starts in 2019 itself.
        QTest::newRow("day-month-year start")
            << QDate(2025, 6, 10) << std::optional<QString>("15/08/2019") << 2019;
        // The blanks around the date are ignored. 31 March 2022 is the last day of the year begun
        // in April 2021, hence 2021.
        QTest::newRow("ISO start in March")
            << QDate(2025, 6, 10) << std::optional<QString>(" 2022-03-31 ") << 2021;
        // Without a usable start the book goes back one year before the current one: June 2025
        // lies in the year begun in 2025, so the answer is 2024. Blank and unreadable starts end
        // up the same way.
        QTest::newRow("no start") << QDate(2025, 6, 10) << std::optional<QString>() << 2024;
        QTest::newRow("blank start") << QDate(2025, 6, 10) << std::optional<QString>("  ") << 2024;
        // A start after today is held to the current financial year, so the first year never lies
        // ahead of it in this case.
        QTest::newRow("start in the future")
            << QDate(2025, 6, 10) << std::optional<QString>("2030-01-05") << 2025;
        // A two-digit year is not accepted, so this counts as no start at all.
        QTest::newRow("unreadable start")
            << QDate(2025, 6, 10) << std::optional<QString>("15/08/19") << 2024;
    }
    void firstFinancialYear() {
        QFETCH(QDate, today);
        QFETCH(std::optional<QString>, bookStart);
        QFETCH(int, first);
        PinnedBook pinned(today, bookStart);
        QCOMPARE(pinned.book.firstFyStartYear(), first);
    }

    // Days past the end of a month run on into the next: February 2023 has 28 days, so the 31st
    // lands three days later, on 3 March. Text with just two parts gives no date.
    void bookStartRollsOver() {
        QCOMPARE(ExpensesProvider::parseBookStartDate(QStringLiteral("31-02-2023")),
                 std::optional<QDate>(QDate(2023, 3, 3)));
        QCOMPARE(ExpensesProvider::parseBookStartDate(QStringLiteral("1 2")), std::nullopt);
    }

    void yearsToFetchNewestFirst() {
        PinnedBook pinned(QDate(2025, 6, 10));
        ExpensesProvider &book = pinned.book;
        // Stands in for the screen that applyRange takes as its first argument.
        QObject screen;
        // A range over two financial years; no server call is waited for.
        book.applyRange(&screen, {QDate(2023, 4, 1), QDate(2025, 3, 31), "Custom", "year"});
        // The range covers the years begun in April 2023 and April 2024. The newest comes first
        // and is also the one shown as selected.
        QCOMPARE(book._yearsToFetch(), (QStringList{"2024-25", "2023-24"}));
        QCOMPARE(book.selectedFinancialYear(), QStringLiteral("2024-25"));
        // The end lies before the start, so no financial year falls inside and nothing is to be
        // fetched.
        book.applyRange(&screen, {QDate(2025, 5, 1), QDate(2025, 3, 1), "Backwards", "month"});
        QVERIFY(book._yearsToFetch().isEmpty());
        book.applyRange(&screen, {std::nullopt, std::nullopt, "All", "year"});
        // Open ends are filled from the book's own years: from April 2024, the first year when
        // there is no book start, to the end of the current year in March 2026.
        QCOMPARE(book.rangeFrom(), QDate(2024, 4, 1));
        QCOMPARE(book.rangeTo(), QDate(2026, 3, 31));
    }

    void sheetYearOptions() {
        const DateRangeSheetModel sheet({"2024-25", "2023-24"}, {}, QDate(2025, 6, 10));
        QStringList labels;
        for (const YearOpt &option : sheet.yearOpts()) {
            labels << option.label;
        }
        // Financial years come first in the order given, followed by calendar years from newest to
        // oldest. FY 2023-24 begins in 2023 and today is in 2025, so three calendar years are
        // offered.
        QCOMPARE(labels,
                 (QStringList{"FY 2024-25", "FY 2023-24", "CY 2025", "CY 2024", "CY 2023"}));
        // The middle field tells a financial year from a calendar year, and the last is the year
        // in which the option starts.
        QCOMPARE(sheet.yearOpts()[1], (YearOpt{"FY 2023-24", true, 2023}));
        QCOMPARE(sheet.yearOpts()[2], (YearOpt{"CY 2025", false, 2025}));
        QCOMPARE(sheet.weekYear().label, QStringLiteral("FY 2024-25"));
        // The week tab opens on today's month, June, even though the year it opens on is the
        // newest financial year in the list.
        QCOMPARE(sheet.weekMonth(), 6);
        // Opened without a range, the newest financial year is pending.
        QCOMPARE(rangeText(sheet.pending()),
                 QStringLiteral("2024-04-01..2025-03-31 FY 2024-25 year"));
    }

    // A range passed to the sheet is kept as it is, label and view included, instead of being
    // replaced by the newest year.
    void sheetStartsOnTheRangeInForce() {
        PinnedBook pinned(QDate(2025, 6, 10));
        const DateRangeResult current = pinned.book.defaultRange();
        const DateRangeSheetModel sheet(pinned.book.financialYearOptions(), current, pinned.today);
        QCOMPARE(sheet.pending(), current);
        QCOMPARE(rangeText(sheet.pending()),
                 QStringLiteral("2025-04-01..2026-03-31 FY 2025-26 year"));
    }

    void sheetWholeFinancialYear() {
        DateRangeSheetModel sheet({"2024-25", "2023-24"}, {}, QDate(2025, 6, 10));
        // Choosing the year and making it the pending range are two steps: setFy picks the year
        // and _applyFullFy then spans it from 1 April to 31 March.
        sheet.setFy(QStringLiteral("2023-24"));
        sheet._applyFullFy();
        QCOMPARE(rangeText(sheet.pending()),
                 QStringLiteral("2023-04-01..2024-03-31 FY 2023-24 year"));
        QCOMPARE(DateRangeSheetModel::_startYear(QStringLiteral("2024-25")), 2024);
    }

    void viewFor_data() {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QString>("view");
        // The view follows the number of days with both ends counted: 1 is a day, 2 to 7 a week, 8
        // to 31 a month, and more a year. 1 May to 1 June makes 32 days, so it is already a year.
        QTest::newRow("1-1 May") << QDate(2025, 5, 1) << QDate(2025, 5, 1) << "day";
        QTest::newRow("1-2 May") << QDate(2025, 5, 1) << QDate(2025, 5, 2) << "week";
        QTest::newRow("1-7 May") << QDate(2025, 5, 1) << QDate(2025, 5, 7) << "week";
        QTest::newRow("1-8 May") << QDate(2025, 5, 1) << QDate(2025, 5, 8) << "month";
        QTest::newRow("1-31 May") << QDate(2025, 5, 1) << QDate(2025, 5, 31) << "month";
        QTest::newRow("1 May-1 Jun") << QDate(2025, 5, 1) << QDate(2025, 6, 1) << "year";
    }
    void viewFor() {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QString, view);
        QCOMPARE(DateRangeSheetModel::_viewFor(from, to), view);
    }

    // The same limits as in viewFor, this time reached through the sheet's custom dates, with rows
    // on each side of every change of view.
    void inclusiveDayCounts_data() {
        QTest::addColumn<int>("days");
        QTest::addColumn<QString>("view");
        QTest::newRow("1") << 1 << "day";
        QTest::newRow("2") << 2 << "week";
        QTest::newRow("7") << 7 << "week";
        QTest::newRow("8") << 8 << "month";
        QTest::newRow("31") << 31 << "month";
        QTest::newRow("32") << 32 << "year";
    }
    void inclusiveDayCounts() {
        QFETCH(int, days);
        QFETCH(QString, view);
        DateRangeSheetModel sheet({"2026-27"}, {}, QDate(2026, 12, 14));
        sheet.setCustomFrom(QDate(2026, 7, 1));
        // One is taken off because both ends count: 7 days from 1 July end on 7 July, and 32 days
        // end on 1 August.
        sheet.setCustomTo(QDate(2026, 7, 1).addDays(days - 1));
        QCOMPARE(sheet.pending().view, view);
        QCOMPARE(sheet.pending().label, QStringLiteral("Custom"));
    }

    // "option" is an index into the sheet's year options, where the one financial year stands at 0
    // and the calendar years follow. "month" is the calendar number, so 2 is February under either
    // kind of year.
    void weekBlocks_data() {
        QTest::addColumn<QStringList>("years");
        QTest::addColumn<int>("option");
        QTest::addColumn<int>("month");
        QTest::addColumn<QStringList>("blocks");
        // January to March of a financial year fall in its second calendar year, so February under
        // FY 2026-27 is February 2027. Blocks run seven days from the 1st whatever the weekday,
        // and 28 days fill four of them.
        QTest::newRow("February 2027 under FY 2026-27")
            << QStringList{"2026-27"} << 0 << 2
            << QStringList{"2027-02-01..2027-02-07", "2027-02-08..2027-02-14",
                           "2027-02-15..2027-02-21", "2027-02-22..2027-02-28"};
        // The days left after the fourth block form a short fifth one, here a single day.
        QTest::newRow("February 2028 has 29 alone")
            << QStringList{"2027-28"} << 0 << 2
            << QStringList{"2028-02-01..2028-02-07", "2028-02-08..2028-02-14",
                           "2028-02-15..2028-02-21", "2028-02-22..2028-02-28",
                           "2028-02-29..2028-02-29"};
        QTest::newRow("30-day month")
            << QStringList{"2026-27"} << 0 << 6
            << QStringList{"2026-06-01..2026-06-07", "2026-06-08..2026-06-14",
                           "2026-06-15..2026-06-21", "2026-06-22..2026-06-28",
                           "2026-06-29..2026-06-30"};
        // Option 1 is CY 2026, so January means January 2026. Under the financial year at option 0
        // it would be January 2027.
        QTest::newRow("31-day month of a calendar year")
            << QStringList{"2026-27"} << 1 << 1
            << QStringList{"2026-01-01..2026-01-07", "2026-01-08..2026-01-14",
                           "2026-01-15..2026-01-21", "2026-01-22..2026-01-28",
                           "2026-01-29..2026-01-31"};
    }
    void weekBlocks() {
        QFETCH(QStringList, years);
        QFETCH(int, option);
        QFETCH(int, month);
        QFETCH(QStringList, blocks);
        DateRangeSheetModel sheet(years, {}, QDate(2026, 12, 14));
        sheet.chooseWeekYear(option);
        sheet.chooseWeekMonth(month);
        QStringList shown;
        for (const DateRangeSheetModel::Week &week : sheet._weeks()) {
            shown << week.first.toString(Qt::ISODate) + QStringLiteral("..") +
                         week.last.toString(Qt::ISODate);
        }
        QCOMPARE(shown, blocks);
        // Changing the month chose the first block; a block past the end counts as the first.
        QCOMPARE(sheet.weekIndex(), 0);
        sheet._selectWeek(int(blocks.size()) - 1);
        // A chosen block keeps the view "week" even when it is just 29 February, which by its day
        // count would be "day".
        QCOMPARE(sheet.pending().view, QStringLiteral("week"));
        // The label counts from 1 while the index counts from 0: the last of four blocks is index
        // 3 and reads "Week 4".
        QCOMPARE(sheet.pending().label, QStringLiteral("Week %1 (%2)")
                                            .arg(blocks.size())
                                            .arg(DateRangeSheetModel::monthName(month)));
        sheet._selectWeek(9);
        QCOMPARE(sheet.weekIndex(), 0);
    }

    void monthsOfTheWeekTab() {
        DateRangeSheetModel sheet({"2026-27"}, {}, QDate(2026, 12, 14));
        // The months follow the chosen year: April to March under a financial year, and starting
        // with January once a calendar year is picked.
        QCOMPARE(sheet._weekMonths().first(), 4);
        QCOMPARE(sheet._weekMonths().last(), 3);
        sheet.chooseWeekYear(1);  // CY 2026
        QCOMPARE(sheet._weekMonths().first(), 1);
    }

    void yearOptionsByDate_data() {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QDate>("lastPickable");
        // CY 2027 is not offered in December 2026, although FY 2026-27 reaches into it; it appears
        // once today is in 2027.
        QTest::newRow("14 December 2026")
            << QDate(2026, 12, 14) << QStringList{"FY 2026-27", "FY 2025-26", "CY 2026", "CY 2025"}
            << QDate(2027, 3, 31);
        QTest::newRow("10 February 2027")
            << QDate(2027, 2, 10)
            << QStringList{"FY 2026-27", "FY 2025-26", "CY 2027", "CY 2026", "CY 2025"}
            << QDate(2027, 3, 31);
    }
    void yearOptionsByDate() {
        QFETCH(QDate, today);
        QFETCH(QStringList, labels);
        QFETCH(QDate, lastPickable);
        const DateRangeSheetModel sheet({"2026-27", "2025-26"}, {}, today);
        QStringList shown;
        for (const YearOpt &option : sheet.yearOpts()) {
            shown << option.label;
        }
        QCOMPARE(shown, labels);
        // The pickable days run from the start of the oldest listed financial year to the end of
        // the newest, so days after today can be picked too.
        QCOMPARE(sheet.firstPickable(), QDate(2025, 4, 1));
        QCOMPARE(sheet.lastPickable(), lastPickable);
    }

    void presets_data() {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("range");
        QTest::newRow("yesterday on 1 March") << QDate(2027, 3, 1) << "yesterday"
                                              << "2027-02-28..2027-02-28 Yesterday day";
        // Today is one of the seven: four days from 28 to 31 December and three from 1 to 3
        // January.
        QTest::newRow("last 7 days over the new year") << QDate(2027, 1, 3) << "last7"
                                                       << "2026-12-28..2027-01-03 Last 7 Days week";
        // The range runs to the end of the month, not just to today.
        QTest::newRow("this month ahead") << QDate(2027, 2, 3) << "thisMonth"
                                          << "2027-02-01..2027-02-28 This Month month";
        QTest::newRow("today") << QDate(2027, 2, 3) << "today"
                               << "2027-02-03..2027-02-03 Today day";
    }
    void presets() {
        QFETCH(QDate, today);
        QFETCH(QString, key);
        QFETCH(QString, range);
        DateRangeSheetModel sheet({"2026-27"}, {}, today);
        sheet._applyPreset(key);
        QCOMPARE(rangeText(sheet.pending()), range);
        QCOMPARE(sheet.presetKey(), key);
        // A preset also fills the custom date fields. That is why changing only the end date below
        // still leaves a complete range.
        QCOMPARE(sheet.customFrom(), sheet.pending().from);
        // One custom date after a preset: "Custom" from the other preset date.
        sheet.setCustomTo(QDate(2027, 3, 20));
        QVERIFY(sheet.presetKey().isEmpty());
        QCOMPARE(sheet.pending().label, QStringLiteral("Custom"));
        QCOMPARE(sheet.pending().from, sheet.customFrom());
    }

    void applyRefusals() {
        DateRangeSheetModel sheet({"2026-27"}, {}, QDate(2026, 12, 14));
        // Sets a range with no start. The sheet accepts it as pending, and it is _apply that
        // refuses it.
        sheet._setRange(std::nullopt, QDate(2026, 5, 1), "Custom", "day");
        QCOMPARE(sheet._apply().refusal, QStringLiteral("Please select a date range"));
        QCOMPARE(sheet.calculatedRange(), QStringLiteral("Not selected"));
        // The end is set before the start on purpose here: the setters accept it, and the order of
        // the dates is judged on apply.
        sheet.setCustomFrom(QDate(2026, 5, 9));
        sheet.setCustomTo(QDate(2026, 5, 2));
        QCOMPARE(sheet._apply().refusal,
                 QStringLiteral("\"To Date\" cannot be before \"From Date\""));
        QVERIFY(!sheet._apply().range);
        sheet.setCustomTo(QDate(2026, 5, 12));
        // The refusal is not remembered: with the end moved to 12 May, the next _apply hands out a
        // range.
        QCOMPARE(sheet._apply().range->label, QStringLiteral("Custom"));
        QCOMPARE(sheet.calculatedRange(), QStringLiteral("09-May-2026 to 12-May-2026"));
        QCOMPARE(rangeText(DateRangeSheetModel::allDates()), QStringLiteral("-..- All Dates year"));
        // Opened with all dates, the current financial year is pending.
        const DateRangeSheetModel opened({"2026-27"}, DateRangeSheetModel::allDates(),
                                         QDate(2026, 12, 14));
        QCOMPARE(rangeText(opened.pending()),
                 QStringLiteral("2026-04-01..2027-03-31 FY 2026-27 year"));
    }

    void financialYearOptions_data() {
        QTest::addColumn<std::optional<QString>>("bookStart");
        QTest::addColumn<QStringList>("labels");
        // June 2024 lies in the year begun in April 2024, so the list reaches back to 2024-25.
        // Without a start it holds the current year and the one before, in line with
        // firstFinancialYear.
        QTest::newRow("book from June 2024")
            << std::optional<QString>("2024-06-01") << QStringList{"2026-27", "2025-26", "2024-25"};
        QTest::newRow("no book start")
            << std::optional<QString>() << QStringList{"2026-27", "2025-26"};
    }
    void financialYearOptions() {
        QFETCH(std::optional<QString>, bookStart);
        QFETCH(QStringList, labels);
        PinnedBook pinned(QDate(2026, 12, 14), bookStart);
        QCOMPARE(pinned.book.financialYearOptions(), labels);
    }

    void money() {
        // Indian grouping: the last three digits form a group and those before them go in pairs,
        // so 123456 becomes 1,23,456. This form has a space after the rupee sign and pads to two
        // decimals.
        QCOMPARE(expenseMoney(*Decimal::parse(std::string_view("123456.5"))),
                 QStringLiteral("₹ 1,23,456.50"));
        QCOMPARE(expenseMoney(Decimal::fromWhole(0)), QStringLiteral("₹ 0.00"));
        // The minus goes before the rupee sign, not next to the digits.
        QCOMPARE(expenseSignedMoney(Decimal::fromWhole(-500)), QStringLiteral("-₹ 500.00"));
        // The compact form has no space, and whole amounts show no decimals.
        QCOMPARE(expenseInr(Decimal::fromWhole(123456)), QStringLiteral("₹1,23,456"));
        QCOMPARE(expenseInr(Decimal::fromWhole(-500)), QStringLiteral("-₹500"));
    }
};

// No widget is used here, so this main creates a QCoreApplication and needs no display.
QTEST_GUILESS_MAIN(ExpensePeriodsTest)
#include "test_expense_periods.moc"
