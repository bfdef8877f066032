/*
 * Checks the requests the expense book sends and the state it keeps from the answers, with no
 * window. Each test gets a fresh ExpensesProvider from init(), scripts the server's next answers
 * where the usual ones do not serve, starts a load, waits on a completion or polls a flag, and
 * then compares the provider's state with the requests the server recorded. Scripts and records
 * are kept under one token for the whole run, so init() clears them before each test. The selected
 * business lives in the application's shared container, so cleanup() has to put it back.
 */
#include <QTemporaryDir>
#include <QTest>

#include "core/preferences/PrefStore.h"
#include "core/preferences/PrefUtils.h"
#include "expenses/rules/ExpensesProvider.h"
#include "shared/CommonTestSupport.h"
#include "shared/ExpensesTestSupport.h"
#include "state/AddBusinesProvider.h"

using commontest::Outcome;
using commontest::text;
using nlohmann::ordered_json;

namespace {

// The same token goes into the preferences and into the helper calls that script, reset and read
// the server, which is how a test finds the requests of its own book.
const QString kToken = QStringLiteral("expense-state-test");

// The two ids differ on purpose of the checks: a request built from the row id would carry 7 where
// the tests expect 501 or 502. The start date lies in the financial year 2023-24, April to March,
// the oldest year these tests load.
MybusinessDatum shopBusiness(qint64 businessId) {
    MybusinessDatum business;
    business.id = 7;  // the row id, never sent
    business.business_id = businessId;
    business.book_start_date = QStringLiteral("2023-06-01");
    return business;
}

// Keeps the order of the entries, so comparing the result checks their order too. An entry without
// an id becomes -1 and still counts towards the length.
QList<qint64> idsOf(const QList<ExpensesIncomeDatum> &entries) {
    QList<qint64> ids;
    for (const ExpensesIncomeDatum &entry : entries) {
        ids << entry.id.value_or(-1);
    }
    return ids;
}

}  // namespace

// The book's state against the test server's expense routes, today pinned to 10 June 2025
// and the current business 501 (row id 7) starting its books on 1 June 2023.
class ExpenseStateTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Made anew for each test, so entries, summary and the list request counter start afresh.
    std::unique_ptr<ExpensesProvider> m_book;
    std::unique_ptr<commontest::ScreenRecorder> m_shown;
    QObject m_screen;
    int m_loadingOpened = 0;
    int m_loadingClosed = 0;

    ordered_json seen(const char *route) { return expensestest::seen(kToken, route); }

private Q_SLOTS:
    // The store is opened on a file in the temporary directory before the token is written, so the
    // run works on preferences of its own.
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        PrefStore::init(m_dir.filePath("preferences.json"));
        PrefUtils::setToken(kToken);
        appContainer().read(addBusinesProvider)->setSelectedBusiness(shopBusiness(501));
    }

    void init() {
        expensestest::reset(kToken);
        // The old recorder must go first: assigning the result of make_unique directly would
        // construct the new one while the old one is still alive.
        m_shown.reset();  // one presenter at a time
        m_shown = std::make_unique<commontest::ScreenRecorder>();
        m_book = std::make_unique<ExpensesProvider>();
        m_book->setClock([] { return QDate(2025, 6, 10); });
        m_loadingOpened = m_loadingClosed = 0;
        ExpensesProvider::Screens screens;
        // The provider calls this to open a loading screen and keeps the returned function to
        // close it. Both sides only count here.
        screens.showLoading = [this](QObject *) -> std::function<void()> {
            ++m_loadingOpened;
            return [this] { ++m_loadingClosed; };
        };
        m_book->setScreens(std::move(screens));
    }

    void cleanup() {
        // The book goes before the business is set back, so that change finds no book of this test
        // alive. Qt Test runs cleanup() after a failed test as well, so a test that selected 502
        // cannot pass it on.
        m_book.reset();
        appContainer().read(addBusinesProvider)->setSelectedBusiness(shopBusiness(501));
    }

    void yearsArePagedOneRequestAtATime() {
        // The first page waits; nothing else may be asked meanwhile.
        QVERIFY(expensestest::script(kToken, "payment/list", {.delayMs = 400}));
        commontest::Done done;
        m_book->applyRange(&m_screen, {QDate(2023, 4, 1), QDate(2025, 3, 31), "Custom", "year"},
                           done.completion());
        QVERIFY(m_book->isListLoading());
        // At 250 ms the first answer, held back for 400 ms, is still due, so a second request sent
        // alongside it would already be on record.
        QTest::qWait(250);  // nothing else is to be asked: a bounded look
        QCOMPARE(expensestest::pagesAsked(kToken).size(), 1);
        QVERIFY(done.wait());
        // The range covers two financial years. The newer is read to its last page, three here,
        // before the older one is asked for.
        QCOMPARE(expensestest::pagesAsked(kToken),
                 (QStringList{"2024-25#1", "2024-25#2", "2024-25#3", "2023-24#1"}));
        // The ids read as year, page and place: 202421 is the first entry of page 2 of 2024-25.
        // Entries therefore stay in the order the pages were asked for.
        QCOMPARE(idsOf(m_book->entries()),
                 (QList<qint64>{202411, 202412, 202421, 202422, 202431, 202432, 202311, 202312}));
        QVERIFY(!m_book->isListLoading());
        const ordered_json first = seen("payment/list")[0]["query"];
        QCOMPARE(text(first["bussiness_id"]), QStringLiteral("501"));
        QCOMPARE(text(first["reference_type"]), QStringLiteral("2"));
        QCOMPARE(text(first["limit"]), QStringLiteral("100"));
    }

    void aFailedPageEndsOnlyItsYear_data() {
        QTest::addColumn<bool>("textPages");
        QTest::addColumn<QStringList>("asked");
        QTest::addColumn<QList<qint64>>("ids");
        QTest::addColumn<QStringList>("snacks");
        // Page 1 of the year is kept, page 3 is not asked for, and the older year still loads.
        QTest::newRow("page 2 refused")
            << false << QStringList{"2024-25#1", "2024-25#2", "2023-24#1"}
            << QList<qint64>{202411, 202412, 202311, 202312}
            << QStringList{"Page 2 of 2024-25 refused"};
        // A page count sent as text costs the year even its first page: none of its entries are
        // kept and no message is shown, but the load goes on to 2023-24.
        QTest::newRow("totalPages as a text") << true << QStringList{"2024-25#1", "2023-24#1"}
                                              << QList<qint64>{202311, 202312} << QStringList{};
    }
    void aFailedPageEndsOnlyItsYear() {
        QFETCH(bool, textPages);
        QFETCH(QStringList, asked);
        QFETCH(QList<qint64>, ids);
        QFETCH(QStringList, snacks);
        // The scripted page answers one request, the first of 2024-25. The request for 2023-24
        // gets the route's usual answer, hence the ids 202311 and 202312.
        if (textPages) {
            QVERIFY(expensestest::script(kToken, "payment/list",
                                         {.fixture = "expenses/list_pages_text.json"}));
        } else {
            QVERIFY(expensestest::refuse(kToken, "2024-25", 2));
        }
        m_book->applyRange(&m_screen, {QDate(2023, 4, 1), QDate(2025, 3, 31), "Custom", "year"});
        // No completion is passed here, so the flag is polled. It is already set when applyRange()
        // returns, so the wait cannot end before the load has begun.
        QVERIFY(QTest::qWaitFor([this] { return !m_book->isListLoading(); }, 5000));
        QCOMPARE(expensestest::pagesAsked(kToken), asked);
        QCOMPARE(idsOf(m_book->entries()), ids);
        QCOMPARE(m_shown->snacks(), snacks);
    }

    void aNewerLoadOvertakesTheOlder() {
        const ordered_json stale = ordered_json::parse(
            R"({"status":true,"totalPages":1,"data":[{"id":999,"total_amount":"1"}]})");
        QVERIFY(expensestest::script(kToken, "payment/list", {.body = stale, .delayMs = 300}));
        QVERIFY(expensestest::script(kToken, "payment/list", {.delayMs = 900}));
        Outcome<bool> first;
        Outcome<bool> second;
        // The scripts are used in the order they were added: the first load gets entry 999 after
        // 300 ms, the second the usual page after 900 ms. The order of these two calls decides
        // which is which.
        m_book->getExpensesIncomeList(&m_screen, first.completion());
        m_book->getExpensesIncomeList(&m_screen, second.completion());
        QVERIFY(first.wait());
        QCOMPARE(*first.value, false);
        // The overtaken answer has arrived by now. It completes with false, must leave the flag to
        // the newer load, and must not put entry 999 into the book.
        QVERIFY(m_book->isListLoading());
        QVERIFY(m_book->entries().isEmpty());
        QVERIFY(second.wait());
        QCOMPARE(*second.value, true);
        QVERIFY(!m_book->isListLoading());
        QCOMPARE(idsOf(m_book->entries()), (QList<qint64>{202511, 202512}));
        QCOMPARE(m_book->listRequestId(), 2);
    }

    void summaryQueryFollowsTheView() {
        Outcome<bool> week;
        m_book->applyRange(&m_screen,
                           {QDate(2025, 5, 8), QDate(2025, 5, 14), "Week 2 (May)", "week"});
        QVERIFY(QTest::qWaitFor([this] { return seen("payment/summary").size() == 1; }, 5000));
        const ordered_json weekQuery = seen("payment/summary")[0]["query"];
        // Compared as a whole string, so the order of the keys counts and an extra key fails. A
        // week also sends its first day as date; 8 May 2025 falls in the year that began in April
        // 2025.
        QCOMPARE(commontest::dump(weekQuery),
                 QStringLiteral(R"({"reference_type":"2","bussiness_id":"501","from_date":)"
                                R"("2025-05-08","to_date":"2025-05-14","view":"week","date":)"
                                R"("2025-05-08","financial_year":"2025-26"})"));
        // The server records a request before the book has handled the answer, so the summary
        // needs a wait of its own.
        QTRY_VERIFY(m_book->summary().has_value());
        QCOMPARE(m_book->summary()->payment_modes.size(), 5);
        QCOMPARE(m_book->summary()->income, *Decimal::parse(std::string_view("15000.50")));

        // With today at 10 June 2025 the default range is the current financial year, starting on
        // 1 April 2025. Its year view sends no date key.
        m_book->applyRange(&m_screen, m_book->defaultRange());
        QVERIFY(QTest::qWaitFor([this] { return seen("payment/summary").size() == 2; }, 5000));
        const ordered_json yearQuery = seen("payment/summary")[1]["query"];
        QVERIFY(!yearQuery.contains("date"));
        QCOMPARE(text(yearQuery["view"]), QStringLiteral("year"));
        QCOMPARE(text(yearQuery["from_date"]), QStringLiteral("2025-04-01"));
        QCOMPARE(text(yearQuery["financial_year"]), QStringLiteral("2025-26"));

        // A failed summary keeps the one held.
        QVERIFY(expensestest::script(kToken, "payment/summary",
                                     {.body = ordered_json{{"status", false}}}));
        Outcome<bool> failed;
        m_book->getExpensesSummary(&m_screen, failed.completion());
        QVERIFY(failed.wait());
        QCOMPARE(*failed.value, false);
        QVERIFY(m_book->summary().has_value());
        QCOMPARE(m_shown->snacks().last(), QStringLiteral("Failed to load summary"));
    }

    void statisticsSendOnlyTheDatesGiven() {
        Outcome<bool> none;
        // The flag true asks for debits and false for credits. A date that is not given leaves its
        // key out of the query instead of sending it empty.
        m_book->getExpensesStats(&m_screen, std::nullopt, true, std::nullopt, none.completion());
        QVERIFY(m_book->isStatsLoading());
        QVERIFY(none.wait() && *none.value);
        QCOMPARE(m_book->stats().size(), 11);
        QVERIFY(!m_book->isStatsLoading());
        Outcome<bool> fromOnly;
        m_book->getExpensesStats(&m_screen, QDate(2025, 4, 1), false, std::nullopt,
                                 fromOnly.completion());
        QVERIFY(fromOnly.wait());
        const ordered_json requests = seen("payment/stats");
        QCOMPARE(commontest::dump(requests[0]["query"]),
                 QStringLiteral(R"({"transaction_type":"debit","reference_type":"2",)"
                                R"("bussiness_id":"501"})"));
        QCOMPARE(commontest::dump(requests[1]["query"]),
                 QStringLiteral(R"({"transaction_type":"credit","from_date":"2025-04-01",)"
                                R"("reference_type":"2","bussiness_id":"501"})"));

        QVERIFY(expensestest::script(kToken, "payment/stats",
                                     {.body = ordered_json{{"status", false}}}));
        Outcome<bool> refused;
        m_book->getExpensesStats(&m_screen, std::nullopt, true, std::nullopt, refused.completion());
        QVERIFY(refused.wait());
        QCOMPARE(*refused.value, false);
        // Unlike a failed summary, which keeps the old figures, refused statistics empty the list.
        // The 11 items loaded above are gone.
        QVERIFY(m_book->stats().isEmpty());
        QCOMPARE(m_shown->snacks(), QStringList{"Failed to load stats"});
    }

    void categoriesLoadFilterAndSave() {
        Outcome<bool> loaded;
        m_book->getExpensesCategoryList(&m_screen, loaded.completion());
        QVERIFY(m_book->isCategoryLoading());
        QVERIFY(loaded.wait() && *loaded.value);
        QCOMPARE(text(seen("payment/category/list")[0]["query"]["reference_id"]),
                 QStringLiteral("501"));
        QStringList names;
        for (const ExpensesCategoryDatum &category : m_book->categoriesFor("2")) {
            names << category.name.value_or(QString());
        }
        QCOMPARE(names, (QStringList{"fuel", "Rent", "Misc"}));

        // A saved category with a known id takes its place; a new one goes last.
        QVERIFY(expensestest::script(
            kToken, "payment/category/upsert",
            {.body = ordered_json::parse(
                 R"({"success":true,"data":{"id":2,"name":"Shop rent","transaction_type":"2"}})")}));
        Outcome<std::optional<ExpensesCategoryDatum>> replaced;
        m_book->expensesCategoryUpsert(&m_screen, "Shop rent", "2", replaced.completion());
        QVERIFY(replaced.wait() && replaced.value->has_value());
        // Six categories were loaded. The answer's id 2 is already among them, so the count stays
        // at six and the new name appears at index 1, where the old one stood.
        QCOMPARE(m_book->categories().size(), 6);
        QCOMPARE(m_book->categories()[1].name, std::optional<QString>("Shop rent"));
        Outcome<std::optional<ExpensesCategoryDatum>> added;
        m_book->expensesCategoryUpsert(&m_screen, "Fuel & Oil", "1", added.completion());
        QVERIFY(added.wait() && added.value->has_value());
        QCOMPARE(m_book->categories().size(), 7);
        QCOMPARE(m_book->categories().last().name, std::optional<QString>("Fuel & Oil"));
        // The ampersand reaches the server unchanged inside the JSON body. The kind of category
        // travels as transaction_type, here 1, while type is 2.
        QCOMPARE(commontest::text(seen("payment/category/upsert")[1]["raw"]),
                 QStringLiteral(R"({"type":"2","reference_id":"501","name":"Fuel & Oil",)"
                                R"("transaction_type":"1"})"));
        // One loading screen for each of the two saves; loading the category list opened none.
        QCOMPARE(m_loadingOpened, 2);
        QCOMPARE(m_loadingClosed, 2);

        // status true is not enough for a save.
        QVERIFY(expensestest::script(kToken, "payment/category/upsert",
                                     {.body = ordered_json{{"status", true}}}));
        Outcome<std::optional<ExpensesCategoryDatum>> refused;
        m_book->expensesCategoryUpsert(&m_screen, "Tea", "2", refused.completion());
        QVERIFY(refused.wait());
        QVERIFY(!refused.value->has_value());
        QCOMPARE(m_shown->snacks(), QStringList{"Failed to save category"});
    }

    void deleteRemovesTheEntryAndReloadsTheSummary() {
        Outcome<bool> loaded;
        m_book->getExpensesIncomeList(&m_screen, loaded.completion());
        QVERIFY(loaded.wait());
        QCOMPARE(m_book->entries().size(), 2);
        QCOMPARE(m_book->localSummary().expense, Decimal::fromWhole(100));
        Outcome<bool> deleted;
        m_book->expensesIncomeDelete(&m_screen, "202511", deleted.completion());
        QVERIFY(deleted.wait() && *deleted.value);
        QCOMPARE(idsOf(m_book->entries()), QList<qint64>{202512});
        // The period's figures lose the entry too, as if worked out afresh.
        const ExpenseFigures fresh =
            ExpenseFigures::of(m_book->entries(), m_book->rangeFrom(), m_book->rangeTo());
        QCOMPARE(idsOf(m_book->filteredEntries()), QList<qint64>{202512});
        QVERIFY(m_book->localSummary().expense.isZero());
        QCOMPARE(m_book->localSummary().income, Decimal::fromWhole(200));
        QList<Decimal> charted;
        QList<Decimal> expected;
        // Only the amounts are gathered, point by point, to compare the chart kept after the
        // delete with one worked out from the entries that remain.
        for (qsizetype i = 0; i < fresh.graph.size(); ++i) {
            charted << m_book->localGraph().at(i).amount;
            expected << fresh.graph.at(i).amount;
        }
        QCOMPARE(m_book->localGraph().size(), fresh.graph.size());
        QCOMPARE(charted, expected);
        const ordered_json request = seen("payment/delete")[0];
        QCOMPARE(text(request["method"]), QStringLiteral("DELETE"));
        QCOMPARE(text(request["url"]), QStringLiteral("/api/payment/delete/202511"));
        QVERIFY(request["parts"].is_array());
        // The summary is reloaded after the delete has completed, so its request is polled for.
        // The single list request checked below is the load at the start of the test.
        QTRY_COMPARE(int(seen("payment/summary").size()), 1);
        QTest::qWait(100);  // no list is to be asked: a bounded look
        QCOMPARE(int(seen("payment/list").size()), 1);
        QCOMPARE(m_loadingClosed, 1);

        QVERIFY(expensestest::script(
            kToken, "payment/delete",
            {.body = ordered_json{{"status", false}, {"msg", "Entry is locked"}}}));
        Outcome<bool> refused;
        m_book->expensesIncomeDelete(&m_screen, "202512", refused.completion());
        QVERIFY(refused.wait());
        QCOMPARE(*refused.value, false);
        QCOMPARE(m_book->entries().size(), 1);
        // The server's own msg is shown when it sends one, and the refused entry stays in the
        // book.
        QCOMPARE(m_shown->snacks(), QStringList{"Entry is locked"});
    }

    void aBusinessIdIsSentWhole() {
        // The id holds characters with a meaning in a URL. Joined in without escaping, it would
        // end at the ampersand, and view=day would become a parameter of its own; that is why the
        // summary's view is checked to be still year.
        m_book->setBusinessSource([] {
            return ExpensesProvider::Business{QStringLiteral("5&view=day#x?y"), std::nullopt};
        });
        Outcome<bool> list, summary, stats, categories;
        m_book->getExpensesIncomeList(&m_screen, list.completion());
        m_book->getExpensesSummary(&m_screen, summary.completion());
        m_book->getExpensesStats(&m_screen, std::nullopt, true, std::nullopt, stats.completion());
        m_book->getExpensesCategoryList(&m_screen, categories.completion());
        QVERIFY(list.wait() && summary.wait() && stats.wait() && categories.wait());
        const QString sent = QStringLiteral("5&view=day#x?y");
        QCOMPARE(text(seen("payment/list")[0]["query"]["bussiness_id"]), sent);
        const ordered_json summaryQuery = seen("payment/summary")[0]["query"];
        QCOMPARE(text(summaryQuery["bussiness_id"]), sent);
        QCOMPARE(text(summaryQuery["view"]), QStringLiteral("year"));
        QCOMPARE(text(seen("payment/stats")[0]["query"]["bussiness_id"]), sent);
        QCOMPARE(text(seen("payment/category/list")[0]["query"]["reference_id"]), sent);
    }

    void anotherBusinessEmptiesTheBook() {
        Outcome<bool> loaded;
        m_book->refreshAll(&m_screen);
        m_book->getExpensesStats(&m_screen, std::nullopt, true, std::nullopt, loaded.completion());
        QVERIFY(loaded.wait());
        // The completion above belongs to the statistics alone, so the list and the summary
        // started by refreshAll() are polled. All are loaded before the switch, or finding them
        // empty would prove nothing.
        QTRY_VERIFY(!m_book->entries().isEmpty() && m_book->summary().has_value());
        appContainer().read(addBusinesProvider)->setSelectedBusiness(shopBusiness(502));
        // No event loop runs between the switch and these checks: the book must empty itself
        // within setSelectedBusiness().
        QVERIFY(m_book->entries().isEmpty());
        QVERIFY(!m_book->summary().has_value());
        QVERIFY(m_book->stats().isEmpty());
        Outcome<bool> again;
        m_book->getExpensesIncomeList(&m_screen, again.completion());
        QVERIFY(again.wait());
        QCOMPARE(text(seen("payment/list").back()["query"]["bussiness_id"]), QStringLiteral("502"));
    }

    void figuresFromTheLoadedEntries_data() {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<int>("points");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::newRow("a financial year") << QDate(2025, 4, 1) << QDate(2026, 3, 31) << 12 << "Apr"
                                          << "Mar";
        QTest::newRow("1 to 31 May") << QDate(2025, 5, 1) << QDate(2025, 5, 31) << 31 << "1 May"
                                     << "31 May";
        // The 31 days of May give a point a day. One day more, reaching into June, gives a point a
        // month, so two points.
        QTest::newRow("1 May to 1 June") << QDate(2025, 5, 1) << QDate(2025, 6, 1) << 2 << "May"
                                         << "Jun";
        // Invalid dates stand for all dates, since a data column cannot hold the range's empty
        // optionals as plain QDate values.
        QTest::newRow("two financial years") << QDate() << QDate() << 24 << "Apr"
                                             << "Mar";
    }
    void figuresFromTheLoadedEntries() {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(int, points);
        QFETCH(QString, first);
        QFETCH(QString, last);
        // The newest year's first page; an older year gets the route's own entries.
        QVERIFY(expensestest::script(kToken, "payment/list",
                                     {.fixture = "expenses/period_entries.json"}));
        commontest::Done done;
        DateRangeResult range{from, to, "Custom", "year"};
        if (!from.isValid()) {
            range = {std::nullopt, std::nullopt, "All Dates", "year"};  // the books start 2023-24
            // 10 March 2025 still belongs to 2024-25, so all dates means two years, 24 months. The
            // clock has to be set before applyRange() works out the years.
            m_book->setClock([] { return QDate(2025, 3, 10); });
        }
        m_book->applyRange(&m_screen, range, done.completion());
        QVERIFY(done.wait());
        const QList<SummaryGraphPoint> graph = m_book->localGraph();
        QCOMPARE(int(graph.size()), points);
        QCOMPARE(graph.first().label, first);
        QCOMPARE(graph.last().label, last);
        Decimal charted;
        for (const SummaryGraphPoint &point : graph) {
            charted += point.amount;
        }
        const LocalSummary sums = m_book->localSummary();
        if (QByteArray(QTest::currentDataTag()) == "1 to 31 May") {
            // The dated expenses of May are charted, the unknown type with them as in the
            // totals; no income, no undated entry.
            QCOMPARE(charted, *Decimal::parse(std::string_view("140.50")));
            // Index 0 is 1 May, so index 2 is 3 May and index 4 is 5 May: 100.50 + 40 = 140.50.
            // The total below is 149.50, the other 9 being the undated entry, which has no day to
            // be drawn on.
            QCOMPARE(graph[2].amount, *Decimal::parse(std::string_view("100.50")));
            QCOMPARE(graph[4].amount, Decimal::fromWhole(40));
            // The undated entry and the unknown type count as expenses all the same.
            QCOMPARE(sums.expense, *Decimal::parse(std::string_view("149.50")));
            QCOMPARE(sums.income, Decimal::fromWhole(2000));
            QCOMPARE(m_book->filteredEntries().size(), 4);
        }
        if (QByteArray(QTest::currentDataTag()) == "two financial years") {
            QCOMPARE(expensestest::pagesAsked(kToken), (QStringList{"2024-25#1", "2023-24#1"}));
            // Points run on from April 2023 without merging months of the same name: index 1 is
            // May 2023, and index 20, eight past April 2024 at index 12, is December 2024.
            QCOMPARE(graph[1].label, QStringLiteral("May"));
            QCOMPARE(graph[1].amount, Decimal::fromWhole(100));
            QCOMPARE(graph[20].label, QStringLiteral("Dec"));
            QCOMPARE(graph[20].amount, Decimal::fromWhole(300));
        }
    }
};

// Runs on a QCoreApplication, so nothing in these tests may create a widget. The moc file is
// included because the class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(ExpenseStateTest)
#include "test_expense_state.moc"
