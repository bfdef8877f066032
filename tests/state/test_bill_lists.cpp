/*
 * Runs the bill lists of AddBusinesProvider against a test server and checks three things: what
 * the provider holds, which requests the server saw and what the user was told. A test shapes a
 * reply with billstest::script(), starts a load, waits on an Outcome for its completion, then
 * reads the provider's getters and billstest::seen(). Two stores are exercised: the dashboard list
 * behind billList() and the per-party entries behind partyBillPage(). init() resets the server's
 * records and selects business 57 on a fresh provider, so a test can count requests from zero.
 */
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "core/preferences/PrefStore.h"
#include "core/preferences/PrefUtils.h"
#include "shared/BillsTestSupport.h"
#include "shared/BusinessTestSupport.h"
#include "state/AddBusinesProvider.h"

using billstest::queryOf;
using billstest::Script;
using commontest::Outcome;
using commontest::ScreenRecorder;
using nlohmann::ordered_json;

namespace {

// Both sides must use the same value: initTestCase() stores it as the session token, and the
// script and record calls name it to reach this session's replies and requests.
const QString kToken = QStringLiteral("bill-lists-test");

// A bill without an order id adds an empty string instead of being skipped, so the result has one
// entry per bill and its size can stand for the length of the list.
QStringList orderIdsOf(const QList<InvoiceBill> &bills) {
    QStringList ids;
    for (const InvoiceBill &bill : bills) {
        ids << bill.order_id.value_or(QString());
    }
    return ids;
}

// A null entry and an entry without a list both give an empty result. A test that must tell "never
// loaded" from "loaded but empty" checks the entry itself first.
QStringList idsOf(const std::shared_ptr<const business::PartyBillPage> &entry) {
    QStringList ids;
    if (entry && entry->list) {
        for (const business::PartyBillRow &row : *entry->list) {
            // Dumping keeps the JSON type visible: a numeric 5 becomes 5, a text 5 keeps its
            // quotes, and a missing id becomes null instead of throwing.
            ids << QString::fromStdString(row->json().value("id", ordered_json()).dump());
        }
    }
    return ids;
}

// Keeps the order of arrival and any repeats, so one comparison checks which pages were asked for,
// in which order and how often.
QStringList pagesAsked(const ordered_json &requests) {
    QStringList pages;
    for (const ordered_json &request : requests) {
        pages << queryOf(request, "page");
    }
    return pages;
}

// Sets business_id and leaves the record id alone, so the requests seen in this suite can only
// have taken their business from business_id.
MybusinessDatum businessNumbered(qint64 id) {
    MybusinessDatum business;
    business.business_id = id;
    return business;
}

// Results of these queries are read through partyBillPage(), where type "1" is found under "sale"
// and "2" under "sale_return". A query without callingfrom and partyid fills billList() instead.
business::BillListQuery partyQuery(qint64 party, const QString &types, bool refresh = false,
                                   bool more = false) {
    business::BillListQuery query;
    query.callingfrom = 2;
    query.partyid = party;
    query.bill_type = types;
    query.isRefresh = refresh;
    query.loadMore = more;
    return query;
}

// Names neither a business nor a page: the provider adds both from its own state, so after page 1
// of business 57 this sends page 2 for 57.
business::BillListQuery loadMoreQuery() {
    business::BillListQuery query;
    query.loadMore = true;
    return query;
}

}  // namespace

// The temporary directory lives as long as the suite because the preferences file lies in it; the
// provider and the recorder are rebuilt around each test.
class BillListsTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<AddBusinesProvider> m_provider;
    std::unique_ptr<ScreenRecorder> m_notices;
    // Passed to loads as the calling screen. It lives as long as the suite and so outlasts a
    // request still under way when a test ends.
    QObject m_screen;

    // Waits for the selection to complete before a test goes on. A failing QVERIFY returns from
    // this helper alone: the test is marked failed, but the calling slot continues.
    void select(qint64 businessId) {
        commontest::Done selected;
        m_provider->setSelectedBusiness(businessNumbered(businessId), selected.completion());
        QVERIFY(selected.wait());
    }

    // True needs a completion in time, exactly one call of it and the value true, so a completion
    // called twice counts as a failure too.
    bool load(const business::BillListQuery &query) {
        Outcome<bool> loaded;
        m_provider->getgetbilllist(query, &m_screen, loaded.completion());
        return loaded.wait() && loaded.calls == 1 && loaded.value == true;
    }

    // Keeps only what was shown as a notice, in the order shown; other kinds of recorded output
    // are ignored.
    QStringList toasts() const {
        QStringList texts;
        for (const auto &shown : m_notices->shown()) {
            if (shown.what == QLatin1String("notice")) {
                texts << shown.text;
            }
        }
        return texts;
    }

private Q_SLOTS:
    // Runs once, before the first init(). The preferences file is moved into the temporary
    // directory before the token is written.
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        PrefStore::init(m_dir.filePath("preferences.json"));
        PrefUtils::setToken(kToken);
    }

    // Runs before each test and each data row. The resets come first, so that neither a leftover
    // script nor an old request record can affect the provider built after them.
    void init() {
        billstest::reset(kToken);
        businesstest::reset(kToken);
        m_provider = std::make_unique<AddBusinesProvider>();
        m_notices = std::make_unique<ScreenRecorder>();
        select(57);
    }

    void cleanup() {
        m_notices.reset();
        m_provider.reset();
    }

    // Business 57 has 25 bills on the test server, which makes pages of 10, 10 and 5: the total is
    // 3 pages and the list grows from 10 to 20 to 25.
    void theDashboardListPagesTenAtATime() {
        Outcome<bool> first;
        m_provider->refreshInvoiceList(QStringLiteral("57"), &m_screen, first.completion());
        QVERIFY(first.wait());
        QCOMPARE(first.value, true);
        QCOMPARE(m_provider->billList().size(), 10);
        QCOMPARE(m_provider->billListTotalPages(), qint64(3));
        QVERIFY(m_provider->billListLoaded());
        QVERIFY(!m_provider->billListLoading());
        QVERIFY(!m_provider->billListBusy());

        QVERIFY(load(loadMoreQuery()));
        QCOMPARE(m_provider->billList().size(), 20);
        QCOMPARE(m_provider->billListPage(), qint64(2));
        QVERIFY(load(loadMoreQuery()));
        QCOMPARE(m_provider->billList().size(), 25);
        QVERIFY(!m_provider->billListHasMore());
        // The first and last ids show that later pages were appended behind the earlier ones.
        QCOMPARE(orderIdsOf(m_provider->billList()).first(), QStringLiteral("B57-1"));
        QCOMPARE(orderIdsOf(m_provider->billList()).last(), QStringLiteral("B57-25"));

        // No page left: refused unsent.
        Outcome<bool> more;
        m_provider->getgetbilllist(loadMoreQuery(), &m_screen, more.completion());
        QVERIFY(more.wait());
        QCOMPARE(more.value, false);
        // Four loads were called but three requests arrived: the refused one must leave no trace
        // here.
        const ordered_json asked = billstest::seen(kToken, QStringLiteral("bills"));
        QCOMPARE(pagesAsked(asked), QStringList({"1", "2", "3"}));
        // The load-more queries named no business, so this also checks that the provider filled it
        // in.
        for (const ordered_json &request : asked) {
            QCOMPARE(queryOf(request, "limit"), QStringLiteral("10"));
            QCOMPARE(queryOf(request, "business_id"), QStringLiteral("57"));
        }
    }

    // Bills without an order id stay apart, each known by its own id; one listed twice
    // (by a refresh overtaking a page) still shows once.
    void billsWithoutAnOrderIdAreKeptApartByTheirId() {
        // The two rows for 71 have no order id and 72 has a null one. Using the missing order id
        // as the key would fold 71 and 72 together; keyed by their own ids, the four rows become
        // 71, 72, 73.
        const ordered_json page{
            {"status", true},
            {"data",
             {{"bills", ordered_json::array({{{"id", 71}, {"bill_type", 1}},
                                             {{"id", 72}, {"bill_type", 1}, {"order_id", nullptr}},
                                             {{"id", 73}, {"bill_type", 1}, {"order_id", "B-73"}},
                                             {{"id", 71}, {"bill_type", 1}}})},
              {"totalPages", 1}}}};
        QVERIFY(billstest::script(kToken, QStringLiteral("bills"), Script{.body = page}));
        Outcome<bool> first;
        m_provider->refreshInvoiceList(QStringLiteral("57"), &m_screen, first.completion());
        QVERIFY(first.wait());
        QCOMPARE(first.value, true);
        QStringList ids;
        for (const InvoiceBill &bill : m_provider->billList()) {
            ids << QString::number(bill.id.value_or(0));
        }
        QCOMPARE(ids, QStringList({"71", "72", "73"}));
    }

    // The delay holds the first page back long enough for the load-more to be called meanwhile.
    // The refusal must come from the provider itself, which is why a single request is expected at
    // the end.
    void aLoadMoreWhileTheFirstPageLoadsIsRefusedUnsent() {
        QVERIFY(billstest::script(kToken, QStringLiteral("bills"), Script{.delayMs = 300}));
        Outcome<bool> first;
        m_provider->refreshInvoiceList(QStringLiteral("57"), &m_screen, first.completion());
        // The flag has to be up as soon as the call returns, before the event loop has run.
        QVERIFY(m_provider->billListLoading());
        Outcome<bool> more;
        m_provider->getgetbilllist(loadMoreQuery(), &m_screen, more.completion());
        QVERIFY(more.wait());
        QCOMPARE(more.value, false);
        QVERIFY(first.wait());
        QCOMPARE(billstest::seen(kToken, QStringLiteral("bills")).size(), 1u);
    }

    void aRefreshOvertakingALoadMoreShowsEachBillOnce() {
        // Loads page 1 without a script, so that there is a list for the load-more to continue.
        QVERIFY(load(business::BillListQuery{.business_id = QStringLiteral("57")}));
        // The load-more answers late; the refresh started after it answers first.
        QVERIFY(billstest::script(kToken, QStringLiteral("bills"), Script{.delayMs = 600}));
        Outcome<bool> more;
        m_provider->getgetbilllist(loadMoreQuery(), &m_screen, more.completion());
        Outcome<bool> refreshed;
        m_provider->refreshInvoiceList(QStringLiteral("57"), &m_screen, refreshed.completion());
        QVERIFY(refreshed.wait());
        QCOMPARE(refreshed.value, true);

        // Created after the refresh has finished, so it counts only signals caused by the late
        // load-more. The dropped reply must end with false and emit nothing.
        QSignalSpy changes(m_provider.get(), &AddBusinesProvider::changed);
        QVERIFY(more.wait());
        QCOMPARE(more.value, false);
        QCOMPARE(changes.count(), 0);
        const QStringList ids = orderIdsOf(m_provider->billList());
        QCOMPARE(ids.size(), 10);
        // The set has as many members as the list only when no order id repeats.
        QCOMPARE(QSet<QString>(ids.cbegin(), ids.cend()).size(), 10);
        QCOMPARE(m_provider->billListPage(), qint64(1));
        // A dropped reply must still clear its own busy flag.
        QVERIFY(!m_provider->billListLoadingMore());
    }

    // The two rows cover two ways to go wrong: the late reply could overwrite the new business's
    // page, or fill a list that nobody has asked for yet.
    void aLateFirstPageOfThePreviousBusinessIsDropped_data() {
        QTest::addColumn<bool>("newBusinessLoads");
        QTest::newRow("the new business's page came first") << true;
        QTest::newRow("no request for the new business yet") << false;
    }

    void aLateFirstPageOfThePreviousBusinessIsDropped() {
        QFETCH(bool, newBusinessLoads);
        QVERIFY(billstest::script(kToken, QStringLiteral("bills"), Script{.delayMs = 600}));
        Outcome<bool> old;
        m_provider->refreshInvoiceList(QStringLiteral("57"), &m_screen, old.completion());
        select(63);
        // Switching the business clears the flag at once, although the old request is still
        // unanswered.
        QVERIFY(!m_provider->billListLoading());
        if (newBusinessLoads) {
            Outcome<bool> current;
            m_provider->refreshInvoiceList(QStringLiteral("63"), &m_screen, current.completion());
            QVERIFY(current.wait());
            QCOMPARE(current.value, true);
        }
        // The caller of the dropped load still gets its completion, with false.
        QVERIFY(old.wait());
        QCOMPARE(old.value, false);
        const QStringList ids = orderIdsOf(m_provider->billList());
        QCOMPARE(ids.size(), newBusinessLoads ? 10 : 0);
        // The test server puts the business number into its order ids, so a bill of business 57
        // would show as "B57-". In the row without a new load the list is empty and the size check
        // above does the work.
        for (const QString &id : ids) {
            QVERIFY2(id.startsWith(QLatin1String("B63-")), qPrintable(id));
        }
        // Without a request for 63 the list must count as not loaded, which differs from loaded
        // and empty.
        QCOMPARE(m_provider->billListLoaded(), newBusinessLoads);
        QVERIFY(!m_provider->billListLoading());
    }

    // Business 57 is selected at this point, yet an empty business argument is refused:
    // refreshInvoiceList() does not fall back to the selection.
    void noBusinessShowsAToastAndSendsNothing() {
        Outcome<bool> loaded;
        m_provider->refreshInvoiceList(QString(), &m_screen, loaded.completion());
        QVERIFY(loaded.wait());
        QCOMPARE(loaded.value, false);
        QCOMPARE(toasts(), QStringList({"No business selected"}));
        QVERIFY(billstest::seen(kToken, QStringLiteral("bills")).empty());
    }

    void aPartysPagesAreCachedPerType() {
        QVERIFY(load(partyQuery(5, QStringLiteral("1"))));
        auto sale = m_provider->partyBillPage(QStringLiteral("5"), QStringLiteral("sale"));
        QVERIFY(sale);
        QCOMPARE(idsOf(sale).size(), 10);
        // 23 is the server's count for this party and type, while ten rows are held so far.
        QCOMPARE(sale->total, std::optional<qint64>(23));
        QCOMPARE(sale->has_more, std::optional(true));
        QCOMPARE(sale->page, std::optional<qint64>(1));

        // A cached entry answers at once and sends nothing.
        QVERIFY(load(partyQuery(5, QStringLiteral("1"))));
        QCOMPARE(billstest::seen(kToken, QStringLiteral("bills")).size(), 1u);

        // A page added later is a new entry: the one held before stays as it was.
        QVERIFY(load(partyQuery(5, QStringLiteral("1"), false, true)));
        QCOMPARE(idsOf(sale).size(), 10);
        const auto more = m_provider->partyBillPage(QStringLiteral("5"), QStringLiteral("sale"));
        QCOMPARE(idsOf(more).size(), 20);
        QCOMPARE(more->page, std::optional<qint64>(2));
        const ordered_json asked = billstest::seen(kToken, QStringLiteral("bills"));
        // Index 1 is the load-more: the load answered from the cache sent nothing, so it takes no
        // place in the record.
        QCOMPARE(queryOf(asked[1], "party_id"), QStringLiteral("5"));
        QCOMPARE(queryOf(asked[1], "bill_type"), QStringLiteral("1"));
        QCOMPARE(queryOf(asked[1], "page"), QStringLiteral("2"));
    }

    // Each further page is checked against the bills listed before it, and a refresh
    // starts the list again: its next page is listed whole, not taken for bills seen.
    void aPartysFurtherPagesListEachBillOnceAcrossARefresh() {
        QVERIFY(load(partyQuery(5, QStringLiteral("1"))));
        QVERIFY(load(partyQuery(5, QStringLiteral("1"), false, true)));
        // Reads the cache anew on each call, since an entry held from before would not grow. The
        // returned list is a temporary, so removeDuplicates() alters nothing kept and its result,
        // the number removed, must be 0.
        const auto sale = [this] {
            return idsOf(m_provider->partyBillPage(QStringLiteral("5"), QStringLiteral("sale")));
        };
        QCOMPARE(sale().size(), 20);
        QCOMPARE(sale().removeDuplicates(), 0);
        // The refresh cuts 20 rows to 10. Page 2 then brings bills that were already listed before
        // the refresh; ids remembered across it would leave the list at 10 instead of 20, then 23.
        QVERIFY(load(partyQuery(5, QStringLiteral("1"), true)));
        QCOMPARE(sale().size(), 10);
        QVERIFY(load(partyQuery(5, QStringLiteral("1"), false, true)));
        QCOMPARE(sale().size(), 20);
        QVERIFY(load(partyQuery(5, QStringLiteral("1"), false, true)));
        QCOMPARE(sale().size(), 23);
        QCOMPARE(sale().removeDuplicates(), 0);
    }

    // With no entry the load-more still continues from page 1, so it asks for page 2 and lists
    // those ten bills without fetching page 1 first.
    void aLoadMoreOfANeverLoadedEntryAsksForPageTwo() {
        QVERIFY(load(partyQuery(5, QStringLiteral("1"), false, true)));
        const ordered_json asked = billstest::seen(kToken, QStringLiteral("bills"));
        QCOMPARE(pagesAsked(asked), QStringList({"2"}));
        QCOMPARE(
            idsOf(m_provider->partyBillPage(QStringLiteral("5"), QStringLiteral("sale"))).size(),
            10);
    }

    void typesOfACommaListLoadTogetherAndAllMustSucceed() {
        QVERIFY(load(partyQuery(5, QStringLiteral("1,2"), true)));
        QCOMPARE(
            idsOf(m_provider->partyBillPage(QStringLiteral("5"), QStringLiteral("sale_return")))
                .size(),
            3);
        // One refused type makes the whole call false; the other type is still applied.
        QVERIFY(billstest::script(kToken, QStringLiteral("bills"),
                                  Script{.body = {{"status", false}}}));
        Outcome<bool> both;
        m_provider->getgetbilllist(partyQuery(6, QStringLiteral("1, 2"), true), &m_screen,
                                   both.completion());
        QVERIFY(both.wait());
        QCOMPARE(both.value, false);
        // A refused type still gets an entry, so both can be read; the refused one has no rows.
        const auto sale = m_provider->partyBillPage(QStringLiteral("6"), QStringLiteral("sale"));
        const auto returns =
            m_provider->partyBillPage(QStringLiteral("6"), QStringLiteral("sale_return"));
        QVERIFY(sale && returns);
        // Whichever answered first was refused and stays empty.
        QVERIFY(idsOf(sale).isEmpty() != idsOf(returns).isEmpty());
        // The loading mark must go from the refused entry as well.
        QVERIFY(!sale->is_loading && !returns->is_loading);
    }

    void aBadBillTypeFailsUnsent_data() {
        QTest::addColumn<QString>("types");
        QTest::newRow("none") << "";
        QTest::newRow("blank") << "  ";
        QTest::newRow("unknown") << "5";
    }

    // An empty list, blanks and an unknown number all end in a completion with false, and the
    // server must see no request for any of them.
    void aBadBillTypeFailsUnsent() {
        QFETCH(QString, types);
        Outcome<bool> loaded;
        m_provider->getgetbilllist(partyQuery(5, types), &m_screen, loaded.completion());
        QVERIFY(loaded.wait());
        QCOMPARE(loaded.value, false);
        QVERIFY(billstest::seen(kToken, QStringLiteral("bills")).empty());
    }

    void aPageOfOtherTypesOnlyAsksForTheNextAtOnce() {
        // Type 1 is asked for but both rows are of type 2, one given as a number in "bill_type",
        // the other as text in "type". Nothing is left to list, while totalPages "3" says that
        // more pages follow.
        const ordered_json otherTypes{
            {"status", true},
            {"data",
             {{"bills",
               ordered_json::array({{{"id", 1}, {"bill_type", 2}}, {{"id", 2}, {"type", "2"}}})},
              {"totalPages", "3"}}}};
        QVERIFY(billstest::script(kToken, QStringLiteral("bills"), Script{.body = otherTypes}));
        // The entry as the first reply left it, before the next page comes in.
        std::shared_ptr<const business::PartyBillPage> entry;
        Outcome<bool> first;
        m_provider->getgetbilllist(
            partyQuery(5, QStringLiteral("1"), true), &m_screen,
            Completion<bool>([this, &entry, done = first.completion()](bool ok) {
                // Taken inside the completion, because the provider goes on to page 2 by itself
                // and replaces the entry; read after wait(), it might already hold ten bills.
                entry = m_provider->partyBillPage(QStringLiteral("5"), QStringLiteral("sale"));
                done(ok);
            }));
        QVERIFY(first.wait());
        QCOMPARE(first.value, true);
        QVERIFY(entry && entry->list);
        QCOMPARE(idsOf(entry).size(), 0);
        QCOMPARE(entry->total, std::optional<qint64>(0));
        QCOMPARE(entry->has_more, std::optional(true));
        // No call in this test sends the second request, so the test polls until it appears. The
        // script served the first reply only; page 2 comes from the server's own data.
        QTRY_COMPARE(billstest::seen(kToken, QStringLiteral("bills")).size(), 2u);
        QTRY_COMPARE(
            idsOf(m_provider->partyBillPage(QStringLiteral("5"), QStringLiteral("sale"))).size(),
            10);
        QCOMPARE(pagesAsked(billstest::seen(kToken, QStringLiteral("bills"))),
                 QStringList({"1", "2"}));
    }

    // One bill or party whose row breaks its record is left out and the list shows the
    // rest; a reply that cannot be read at all, or a refusal, marks the list failed so that
    // a screen offers Retry instead of an empty list.
    void aBadRowCostsOnlyItselfAndAnUnreadableListFails() {
        ordered_json bills = ordered_json::array();
        for (int n = 1; n <= 4; ++n) {
            bills.push_back(
                {{"id", n}, {"order_id", "L-" + std::to_string(n)}, {"total_amount", "10.00"}});
        }
        bills[1]["total_amount"] = 10;   // a number for a text
        bills[2]["session_id"] = "s-3";  // a text for a whole number
        // totalPages is a parameter because it decides the outcome: 1 lets the good rows through,
        // "one" makes the same rows part of an unreadable reply.
        const auto page = [](const ordered_json &rows, const ordered_json &totalPages) {
            return ordered_json{
                {"status", true},
                {"message", "Bills fetched"},
                {"data", {{"bills", rows}, {"page", 1}, {"totalPages", totalPages}}}};
        };
        QVERIFY(billstest::script(kToken, QStringLiteral("bills"), {.body = page(bills, 1)}));
        QVERIFY(load(business::BillListQuery{}));
        QCOMPARE(orderIdsOf(m_provider->billList()), QStringList({"L-1", "L-4"}));
        QVERIFY(!m_provider->billListFailed());

        QVERIFY(billstest::script(kToken, QStringLiteral("bills"), {.body = page(bills, "one")}));
        QVERIFY(!load(business::BillListQuery{}));
        QVERIFY(m_provider->billListFailed());
        // The two bills of the earlier reply must be gone, and billListFailed() tells this empty
        // list from that of a business without bills.
        QVERIFY(m_provider->billList().isEmpty());
        QVERIFY(billstest::script(kToken, QStringLiteral("bills"),
                                  {.body = ordered_json{{"status", false}}}));
        QVERIFY(!load(business::BillListQuery{}));
        QVERIFY(m_provider->billListFailed());

        // The second row has a text for its id and the third a number for its amount, so the first
        // and the fourth remain.
        ordered_json parties =
            ordered_json::array({{{"id", 1}, {"party_name", "Asha"}, {"total_due", "100"}},
                                 {{"id", "two"}, {"party_name", "Ravi"}, {"total_due", "50"}},
                                 {{"id", 3}, {"party_name", "Meena"}, {"total_due", 75}},
                                 {{"id", 4}, {"party_name", "Kiran"}, {"total_due", "20"}}});
        QVERIFY(commontest::scriptFor(
            "business", kToken, QStringLiteral("due-list"),
            {.body = ordered_json{{"success", true}, {"message", "Dues"}, {"data", parties}}}));
        Outcome<bool> dues;
        m_provider->getduepartylist(QStringLiteral("57"), nullptr, dues.completion());
        QVERIFY(dues.wait() && dues.value == true);
        QStringList names;
        for (const DuePartyListDatum &party : m_provider->duePartyList()) {
            names << party.party_name.value_or(QString());
        }
        QCOMPARE(names, QStringList({"Asha", "Kiran"}));
        QVERIFY(!m_provider->duePartyListFailed());
        // The rows are those accepted above; the text in "total" is what makes the whole reply
        // unreadable.
        QVERIFY(commontest::scriptFor(
            "business", kToken, QStringLiteral("due-list"),
            {.body = ordered_json{{"success", true}, {"total", "many"}, {"data", parties}}}));
        Outcome<bool> unreadable;
        m_provider->getduepartylist(QStringLiteral("57"), nullptr, unreadable.completion());
        QVERIFY(unreadable.wait() && unreadable.value == false);
        QVERIFY(m_provider->duePartyListFailed());
    }

    void loadAllBillsReadsEveryPageOfEachType() {
        // Stays empty until the completion runs, which keeps "not finished" apart from "finished
        // with false".
        std::optional<bool> read;
        m_provider->loadAllBills(QStringLiteral("1,2"), 5, &m_screen,
                                 Completion<bool>([&read](bool ok) { read = ok; }));
        QTRY_VERIFY_WITH_TIMEOUT(read.has_value(), 15000);
        QVERIFY(*read);
        const QStringList sale =
            idsOf(m_provider->partyBillPage(QStringLiteral("5"), QStringLiteral("sale")));
        QCOMPARE(sale.size(), 23);
        QCOMPARE(QSet<QString>(sale.cbegin(), sale.cend()).size(), 23);
        QCOMPARE(
            idsOf(m_provider->partyBillPage(QStringLiteral("5"), QStringLiteral("sale_return")))
                .size(),
            3);
        QStringList asked;
        for (const ordered_json &request : billstest::seen(kToken, QStringLiteral("bills"))) {
            asked << queryOf(request, "bill_type") + QLatin1Char(':') + queryOf(request, "page");
        }
        // 23 sales need three pages and 3 returns need one. The order shows that the second type
        // starts after the last page of the first.
        QCOMPARE(asked, QStringList({"1:1", "1:2", "1:3", "2:1"}));
    }

    // The delay makes the reply arrive after the switch to 63. The cache is read only once that
    // reply is in, so the check covers both the emptying and the dropping.
    void aBusinessChangeEmptiesThePartyCacheAndDropsItsLateReplies() {
        QVERIFY(billstest::script(kToken, QStringLiteral("bills"), Script{.delayMs = 400}));
        Outcome<bool> late;
        m_provider->getgetbilllist(partyQuery(5, QStringLiteral("1"), true), &m_screen,
                                   late.completion());
        select(63);
        QVERIFY(late.wait());
        QCOMPARE(late.value, false);
        QVERIFY(m_provider->partyBills().isEmpty());
    }

    // A bill id from the server is one path segment of the bill load whatever it holds:
    // the server reads back the same id, not another path or a query.
    void aBillIdIsOnePathSegment() {
        // The single-bill route keeps its own record on the server, separate from the one that
        // init() clears.
        commontest::call(HttpMethod::post, QStringLiteral("test/dashboard/reset"),
                         {{"token", kToken.toStdString()}});
        // The first id holds a slash, dots, a question mark and a hash; the second already
        // contains %2F. Its percent sign must be escaped too, or the server would read a slash
        // there.
        for (const QString &id :
             {QStringLiteral("ORD/../7?bill_type=4#x"), QStringLiteral("a b%2F&c")}) {
            Outcome<bool> loaded;
            m_provider->getgetbill(id, &m_screen, loaded.completion());
            QVERIFY(loaded.wait());
        }
        const ordered_json seen =
            commontest::call(HttpMethod::get, QStringLiteral("test/dashboard/seen"),
                             {{"token", kToken.toStdString()}});
        QCOMPARE(QString::fromStdString(seen.value("bills", ordered_json::array()).dump()),
                 QStringLiteral(R"(["ORD/../7?bill_type=4#x","a b%2F&c"])"));
    }

    void theInvoiceListIsReadAndARefusalShown() {
        Outcome<bool> loaded;
        m_provider->getInvoiceList(QStringLiteral("57"), &m_screen, loaded.completion());
        QVERIFY(loaded.wait());
        QCOMPARE(loaded.value, true);
        QVERIFY(!m_provider->invoiceList().isEmpty());
        const ordered_json asked = billstest::seen(kToken, QStringLiteral("invoice_list"));
        // The filter fields are sent although they are empty, and the names are compared exactly
        // as they go out.
        QCOMPARE(businesstest::partsOf(asked[0]),
                 QStringList({"bussiness_id=57", "bill_status=", "payment_mode=", "form_date=",
                              "to_date=", "search="}));

        QVERIFY(billstest::script(
            kToken, QStringLiteral("invoice_list"),
            Script{.body = {{"status", false}, {"message", "No invoices for you"}}}));
        Outcome<bool> refused;
        m_provider->getInvoiceList(QStringLiteral("57"), &m_screen, refused.completion());
        QVERIFY(refused.wait());
        QCOMPARE(refused.value, false);
        QCOMPARE(toasts(), QStringList({"No invoices for you"}));
        // A refusal leaves the invoices read before in place, unlike the dashboard list, which is
        // emptied when its load fails.
        QVERIFY(!m_provider->invoiceList().isEmpty());
    }
};

// Runs the tests under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(BillListsTest)
#include "test_bill_lists.moc"
