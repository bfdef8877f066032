#include <QTest>

#include "expenses/rules/DateRangeSheetModel.h"
#include "expenses/rules/ExpensesProvider.h"

Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// A book whose clock and business are pinned.
struct PinnedBook {
    ExpensesProvider book;
    QDate today;
    std::optional<QString> bookStart;

    explicit PinnedBook(QDate day, std::optional<QString> start = std::nullopt)
        : today(day), bookStart(std::move(start)) {
        book.setClock([this] { return today; });
        book.setBusinessSource([this] {
            return ExpensesProvider::Business{QStringLiteral("501"), bookStart};
        });
    }
};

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
        QCOMPARE(pinned.book._yearsToFetch(), QStringList{selected});
    }

    void labels() {
        QCOMPARE(ExpensesProvider::fyLabel(2024), QStringLiteral("2024-25"));
        QCOMPARE(ExpensesProvider::fyLabel(2008), QStringLiteral("2008-09"));
        QCOMPARE(ExpensesProvider::fyLabel(2099), QStringLiteral("2099-00"));
        QCOMPARE(ExpensesProvider::_apiDate(QDate(2024, 4, 7)), QStringLiteral("2024-04-07"));
        QCOMPARE(ExpensesProvider::_apiDate(std::nullopt), QString());
    }

    void firstFinancialYear_data() {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<std::optional<QString>>("bookStart");
        QTest::addColumn<int>("first");
        QTest::newRow("day-month-year start")
            << QDate(2025, 6, 10) << std::optional<QString>("15/08/2019") << 2019;
        QTest::newRow("ISO start in March")
            << QDate(2025, 6, 10) << std::optional<QString>(" 2022-03-31 ") << 2021;
        QTest::newRow("no start") << QDate(2025, 6, 10) << std::optional<QString>() << 2024;
        QTest::newRow("blank start") << QDate(2025, 6, 10) << std::optional<QString>("  ") << 2024;
        QTest::newRow("start in the future")
            << QDate(2025, 6, 10) << std::optional<QString>("2030-01-05") << 2025;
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

    void bookStartRollsOver() {
        QCOMPARE(ExpensesProvider::parseBookStartDate(QStringLiteral("31-02-2023")),
                 std::optional<QDate>(QDate(2023, 3, 3)));
        QCOMPARE(ExpensesProvider::parseBookStartDate(QStringLiteral("1 2")), std::nullopt);
    }

    void yearsToFetchNewestFirst() {
        PinnedBook pinned(QDate(2025, 6, 10));
        ExpensesProvider &book = pinned.book;
        QObject screen;
        // A range over two financial years; no server call is waited for.
        book.applyRange(&screen, {QDate(2023, 4, 1), QDate(2025, 3, 31), "Custom", "year"});
        QCOMPARE(book._yearsToFetch(), (QStringList{"2024-25", "2023-24"}));
        QCOMPARE(book.selectedFinancialYear(), QStringLiteral("2024-25"));
        book.applyRange(&screen, {QDate(2025, 5, 1), QDate(2025, 3, 1), "Backwards", "month"});
        QVERIFY(book._yearsToFetch().isEmpty());
        book.applyRange(&screen, {std::nullopt, std::nullopt, "All", "year"});
        QCOMPARE(book.rangeFrom(), QDate(2024, 4, 1));
        QCOMPARE(book.rangeTo(), QDate(2026, 3, 31));
    }

    void sheetYearOptions() {
        const DateRangeSheetModel sheet({"2024-25", "2023-24"}, {}, QDate(2025, 6, 10));
        QStringList labels;
        for (const YearOpt &option : sheet.yearOpts()) {
            labels << option.label;
        }
        QCOMPARE(labels,
                 (QStringList{"FY 2024-25", "FY 2023-24", "CY 2025", "CY 2024", "CY 2023"}));
        QCOMPARE(sheet.yearOpts()[1], (YearOpt{"FY 2023-24", true, 2023}));
        QCOMPARE(sheet.yearOpts()[2], (YearOpt{"CY 2025", false, 2025}));
        QCOMPARE(sheet.weekYear().label, QStringLiteral("FY 2024-25"));
        QCOMPARE(sheet.weekMonth(), 6);
        // Opened without a range, the newest financial year is pending.
        QCOMPARE(rangeText(sheet.pending()),
                 QStringLiteral("2024-04-01..2025-03-31 FY 2024-25 year"));
    }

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
};

QTEST_GUILESS_MAIN(ExpensePeriodsTest)
#include "test_expense_periods.moc"
