/*
 * Checks the report and export calls of AddBusinesProvider against a scripted server: period
 * summaries, paged entry lists, and the export path from request through polled history to the
 * decoded file. init() selects business 57, and that id then appears in the requests that the
 * tests compare in full. Replies scripted for one route are used up in order, so a delayed first
 * reply and a quick second one let a test overtake a request on purpose. Completions report true
 * only for a result that was applied; refused, superseded and unsent calls complete with false.
 * Polling runs on a hand-driven clock, while the replies still arrive through the real event loop.
 */
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "core/preferences/PrefStore.h"
#include "core/preferences/PrefUtils.h"
#include "shared/BillsTestSupport.h"
#include "shared/BusinessTestSupport.h"
#include "shared/ManualTimers.h"
#include "state/AddBusinesProvider.h"

using billstest::queryOf;
using billstest::Script;
using commontest::Outcome;
using commontest::ScreenRecorder;
using nlohmann::ordered_json;

namespace {

// The key under which replies are scripted and requests recorded. It differs from the other test's
// token, so neither sees the other's requests.
const QString kToken = QStringLiteral("report-export-test");

// Needs TANDIRO_FIXTURES to name the fixture folder. A file that cannot be read gives empty bytes
// and no failure here, so a wrong folder shows up only in the tests that use them.
QByteArray fixtureBytes(const QString &name) {
    QFile file(qEnvironmentVariable("TANDIRO_FIXTURES") + QLatin1Char('/') + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Keeps the order of the jobs, which the history tests compare along with the ids. A job without
// an id appears as -1.
QList<qint64> jobIds(const QList<Export> &jobs) {
    QList<qint64> ids;
    for (const Export &job : jobs) {
        ids << job.id.value_or(-1);
    }
    return ids;
}

// Builds a reply with the orders E-1 to E-n. The key of the list is a parameter because the
// provider has to find the entries under differing names, and the page count is JSON so that a
// test can send it as text.
ordered_json entriesPage(const char *listKey, int rows, const ordered_json &totalPages) {
    ordered_json list = ordered_json::array();
    for (int n = 1; n <= rows; ++n) {
        list.push_back({{"order_id", "E-" + std::to_string(n)}, {"total_amount", "10.00"}});
    }
    ordered_json data{{"summary", {{"count", rows}}}, {listKey, list}};
    // Null leaves the pagination block out altogether, which is a case of its own: the provider
    // then takes the reply as the only page.
    if (!totalPages.is_null()) {
        data["pagination"] = {{"totalPages", totalPages}};
    }
    return {{"status", true}, {"data", data}};
}

}  // namespace

// Each run of a slot gets its own provider and recorder, so no report, job list or message carries
// over to the next data row.
class ReportExportCallsTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<AddBusinesProvider> m_provider;
    std::unique_ptr<ScreenRecorder> m_notices;
    QObject m_screen;

    // Filters the recorded messages by kind, "notice" or "snack", and keeps the order in which
    // they appeared.
    QStringList shown(const char *what) const {
        QStringList texts;
        for (const auto &entry : m_notices->shown()) {
            if (entry.what == QLatin1String(what)) {
                texts << entry.text;
            }
        }
        return texts;
    }

    // Runs one download to its end. No completion, several completions and a completion without a
    // file all come back as nullopt, so a test that must tell these apart uses Outcome directly.
    std::optional<ExportFile> download(qint64 id, const QString &name, const QString &format) {
        Outcome<std::optional<ExportFile>> got;
        m_provider->downloadExportBytes(QStringLiteral("1"), &m_screen, id, name, format,
                                        got.completion());
        if (!got.wait() || got.calls != 1 || !got.value) {
            return std::nullopt;
        }
        return *got.value;
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        // The preferences are moved to the temporary folder before the token is written to them.
        PrefStore::init(m_dir.filePath("preferences.json"));
        PrefUtils::setToken(kToken);
    }

    void init() {
        billstest::reset(kToken);
        m_provider = std::make_unique<AddBusinesProvider>();
        m_notices = std::make_unique<ScreenRecorder>();
        MybusinessDatum business;
        business.business_id = 57;
        commontest::Done selected;
        // The selection completes asynchronously. Waiting here makes sure that business 57 is in
        // place before a test sends its first request.
        m_provider->setSelectedBusiness(business, selected.completion());
        QVERIFY(selected.wait());
    }

    // Both are dropped after every run, the recorder first, so the next init() starts with nothing
    // left over.
    void cleanup() {
        m_notices.reset();
        m_provider.reset();
    }

    // Which jobs keep the history polled: only pending, processing and completed ones not
    // yet downloadable; an unknown status such as "expired" is not waited for.
    void runningJobs_data() {
        QTest::addColumn<QString>("status");   // "-" for none
        QTest::addColumn<int>("canDownload");  // -1 absent
        QTest::addColumn<bool>("running");
        QTest::newRow("completed, downloadable") << "completed" << 1 << false;
        // The mixed case here and in "PROCESSING" shows that the status is compared regardless of
        // case.
        QTest::newRow("completed, not yet") << "Completed" << 0 << true;
        // A missing flag counts as not downloadable yet, so the job is still waited for.
        QTest::newRow("completed, flag absent") << "completed" << -1 << true;
        QTest::newRow("failed") << "failed" << -1 << false;
        QTest::newRow("pending") << "pending" << -1 << true;
        QTest::newRow("processing") << "PROCESSING" << 0 << true;
        QTest::newRow("expired") << "expired" << 0 << false;
        QTest::newRow("no status") << "-" << -1 << false;
    }
    void runningJobs() {
        QFETCH(QString, status);
        QFETCH(int, canDownload);
        QFETCH(bool, running);
        Export job;
        // "-" and -1 leave the optionals unset, which is not the same as an empty status or a flag
        // that is false.
        if (status != QLatin1String("-")) {
            job.status = status;
        }
        if (canDownload >= 0) {
            job.can_download = canDownload == 1;
        }
        QCOMPARE(business::ExportCallsGroup::exportRunning(job), running);
    }

    void theFourSummariesAskForThePeriod_data() {
        // The number picks the call in the switch and the slot in held[], so the two have to keep
        // the same order as these rows.
        QTest::addColumn<int>("report");
        QTest::addColumn<QString>("route");
        QTest::newRow("sales") << 0 << "salereport";
        QTest::newRow("purchases") << 1 << "purchase/report";
        QTest::newRow("sale returns") << 2 << "salereturn/report";
        QTest::newRow("purchase returns") << 3 << "purchasereturn/report";
    }

    void theFourSummariesAskForThePeriod() {
        QFETCH(int, report);
        QFETCH(QString, route);
        // The period goes into the query under the keys given here; the provider adds only the
        // business id.
        const ordered_json period{{"from_date", "2024-04-01"}, {"to_date", "2024-04-30"}};
        Outcome<bool> loaded;
        const auto done = loaded.completion();
        const auto stored = [&] {
            switch (report) {
                case 0:
                    m_provider->GetSaleReport(period, &m_screen, done);
                    return;
                case 1:
                    m_provider->GetPurchaseReport(period, &m_screen, done);
                    return;
                case 2:
                    m_provider->GetSaleReturnReport(period, &m_screen, done);
                    return;
                // Stands for 3, the purchase returns. A further report would need its own case
                // here and its own slot in held[].
                default:
                    m_provider->GetPurchaseReturnReport(period, &m_screen, done);
            }
        };
        stored();
        QVERIFY(loaded.wait());
        QCOMPARE(loaded.value, true);
        const bool held[] = {m_provider->saleReport().has_value(),
                             m_provider->purchaseReport().has_value(),
                             m_provider->saleReturnReport().has_value(),
                             m_provider->purchaseReturnReport().has_value()};
        // Each summary is stored in a place of its own, so the check looks at the one that belongs
        // to the call made.
        QVERIFY(held[report]);
        const ordered_json asked = billstest::seen(kToken, route);
        QCOMPARE(asked.size(), 1u);
        QCOMPARE(
            commontest::dump(asked[0]["query"]),
            commontest::dump(
                {{"business_id", "57"}, {"from_date", "2024-04-01"}, {"to_date", "2024-04-30"}}));
    }

    void aRefusedSummaryIsShownAndOnlyThePurchaseReportStays() {
        // Good for one request only: it serves the first sales call, and the second then meets the
        // refusal scripted next.
        QVERIFY(billstest::script(kToken, QStringLiteral("salereport"), Script{.times = 1}));
        QVERIFY(billstest::script(kToken, QStringLiteral("salereport"),
                                  Script{.body = {{"status", false}}}));
        // The 200 ms delay lets the sales refusal arrive first although its request goes out
        // later. The order of the two notices at the end depends on this.
        QVERIFY(billstest::script(
            kToken, QStringLiteral("purchase/report"),
            Script{.body = {{"status", false}, {"message", "Closed year"}}, .delayMs = 200}));
        Outcome<bool> first;
        m_provider->GetSaleReport({{"date", "2024-05-01"}}, &m_screen, first.completion());
        QVERIFY(first.wait());
        Outcome<bool> purchases;
        // Not waited for yet, so that two different reports are loading at the same time and each
        // has to settle on its own.
        m_provider->GetPurchaseReport({{"year", "2024"}}, &m_screen, purchases.completion());
        Outcome<bool> sales;
        m_provider->GetSaleReport({{"date", "2024-05-02"}}, &m_screen, sales.completion());
        QVERIFY(sales.wait() && purchases.wait());
        QCOMPARE(sales.value, false);
        // A refused reload clears the sales report, so figures of another period do not stay on
        // screen.
        QVERIFY(!m_provider->saleReport());
        QVERIFY(!m_provider->saleReportLoading());
        // A refusal without a message falls back to a general text, while one with a message shows
        // the server's own words.
        QCOMPARE(shown("notice"), QStringList({"Something went wrong", "Closed year"}));
    }

    void onlyTheLatestEntriesRequestOfAKindIsApplied() {
        // The older request gets the slow reply. It has 3 rows and the newer one 20, so the number
        // of entries tells which reply was applied.
        QVERIFY(billstest::script(
            kToken, QStringLiteral("sale/entries"),
            Script{.body = entriesPage("bills", 3, ordered_json()), .delayMs = 500}));
        QVERIFY(billstest::script(kToken, QStringLiteral("sale/entries"),
                                  Script{.body = entriesPage("entries", 20, "3")}));
        Outcome<bool> first;
        m_provider->getReportEntries(std::nullopt, {{"month", "2024-05"}}, ReportEntryKind::sale,
                                     false, std::nullopt, &m_screen, first.completion());
        Outcome<bool> second;
        m_provider->getReportEntries(QStringLiteral("98765"), {{"month", "2024-05"}},
                                     ReportEntryKind::sale, false, QString(), &m_screen,
                                     second.completion());
        // A load-more while the kind loads is refused unsent.
        Outcome<bool> more;
        m_provider->getReportEntries(std::nullopt, {}, ReportEntryKind::sale, true, std::nullopt,
                                     &m_screen, more.completion());
        // Completes without any reply from the server, because nothing was sent.
        QVERIFY(more.wait());
        QCOMPARE(more.value, false);
        QVERIFY(second.wait());
        QCOMPARE(second.value, true);
        const ReportEntriesState &sale = m_provider->entriesFor(ReportEntryKind::sale);
        QCOMPARE(sale.entries.size(), 20);
        QVERIFY(sale.hasMore);  // "3" pages, read from its text
        // Only now does the late reply arrive. It completes with false and must leave the 20
        // entries and the loading flag alone, which is why both are checked again afterwards.
        QVERIFY(first.wait());
        QCOMPARE(first.value, false);
        QCOMPARE(m_provider->entriesFor(ReportEntryKind::sale).entries.size(), 20);
        QVERIFY(!m_provider->entriesFor(ReportEntryKind::sale).loading);

        const ordered_json asked = billstest::seen(kToken, QStringLiteral("sale/entries"));
        // Two and not three: the refused load-more never reached the server.
        QCOMPARE(asked.size(), 2u);
        // The first argument is sent as contact_number, while the empty party name is left out of
        // the query instead of being sent blank.
        QCOMPARE(commontest::dump(asked[1]["query"]),
                 commontest::dump({{"business_id", "57"},
                                   {"month", "2024-05"},
                                   {"page", "1"},
                                   {"limit", "20"},
                                   {"contact_number", "98765"}}));
        // Another kind pages on its own.
        QVERIFY(m_provider->entriesFor(ReportEntryKind::purchase).entries.isEmpty());
    }

    // The list sits under "rows" here and under "entries" or "bills" in other replies, so it is
    // found without relying on one fixed key.
    void entriesUnderAnyKeyAndNoPaginationMeanOnePage() {
        QVERIFY(billstest::script(kToken, QStringLiteral("salereturn/entries"),
                                  Script{.body = entriesPage("rows", 4, ordered_json())}));
        Outcome<bool> loaded;
        m_provider->getReportEntries(std::nullopt, {}, ReportEntryKind::saleReturn, false,
                                     QStringLiteral("Ravi"), &m_screen, loaded.completion());
        QVERIFY(loaded.wait());
        const ReportEntriesState &state = m_provider->entriesFor(ReportEntryKind::saleReturn);
        QCOMPARE(state.entries.size(), 4);
        QCOMPARE(state.entries[0].order_id, QStringLiteral("E-1"));
        // Without a page count there is nothing further to ask for, and page 1 stays the current
        // one.
        QVERIFY(!state.hasMore);
        QCOMPARE(state.page, qint64(1));
        QCOMPARE(
            queryOf(billstest::seen(kToken, QStringLiteral("salereturn/entries"))[0], "party_name"),
            QStringLiteral("Ravi"));
    }

    void anExportIsRequestedPolledSilentlyAndDownloaded() {
        auto timers = std::make_unique<ManualTimers>();
        // The provider takes ownership of the timers. This plain pointer stays usable only as long
        // as the provider keeps them, that is until the end of this test.
        ManualTimers *clock = timers.get();
        // Installed before polling starts, so that its timer runs on the hand-driven clock and not
        // in real time.
        m_provider->setExportPollTimers(std::move(timers));

        Outcome<bool> asked;
        m_provider->generateExport(&m_screen, QStringLiteral("this_month"), QStringLiteral("1"),
                                   QStringLiteral("2"), {}, {}, asked.completion());
        // A second tap while the first request runs is refused unsent.
        Outcome<bool> again;
        m_provider->generateExport(&m_screen, QStringLiteral("this_month"), QStringLiteral("1"),
                                   QStringLiteral("2"), {}, {}, again.completion());
        // Both calls complete, but only the first returns true. The one snack and the one recorded
        // request below confirm that the second tap had no effect.
        QVERIFY(asked.wait() && again.wait());
        QCOMPARE(asked.value, true);
        QCOMPARE(again.value, false);
        QCOMPARE(shown("snack"), QStringList({"Export queued"}));
        const ordered_json requests = billstest::seen(kToken, QStringLiteral("export/base64"));
        QCOMPARE(requests.size(), 1u);
        // The two empty dates are not sent at all, since a named range needs none.
        QCOMPARE(businesstest::partsOf(requests[0]),
                 QStringList({"business_id=57", "range=this_month", "bill_type=1", "type=2"}));

        Outcome<bool> listed;
        m_provider->getExportHistory(QStringLiteral("1"), QString(), false, false, &m_screen,
                                     listed.completion());
        QVERIFY(listed.wait());
        QCOMPARE(jobIds(m_provider->exportJobs()), QList<qint64>({900}));
        // The job has to be running at this point, or polling would have nothing to wait for.
        QVERIFY(business::ExportCallsGroup::exportRunning(m_provider->exportJobs()[0]));

        m_provider->startExportPolling(QStringLiteral("1"));
        QVERIFY(m_provider->exportPolling());
        QSignalSpy changes(m_provider.get(), &AddBusinesProvider::changed);
        // Together the two steps pin the interval to 5000 ms: after 4999 ms there is still only
        // the one history request made above, and one more millisecond sends the next.
        clock->advance(std::chrono::milliseconds(4999));
        QCOMPARE(billstest::seen(kToken, QStringLiteral("export/history")).size(), 1u);
        clock->advance(std::chrono::milliseconds(1));
        // Moving the clock only triggers the request. The reply comes over the real event loop, so
        // the status has to be waited for.
        QTRY_COMPARE(m_provider->exportJobs()[0].status,
                     std::optional(QStringLiteral("completed")));
        // A poll reloads silently: no loading flag stays up and the page does not move.
        QVERIFY(!m_provider->exportHistoryLoading());
        QCOMPARE(m_provider->exportHistoryPage(), qint64(1));
        // Nothing runs any more: the polling ends by itself.
        QTRY_VERIFY(!m_provider->exportPolling());
        // A timer left behind would keep asking the server for a job that is already finished.
        QCOMPARE(clock->pendingCount(), 0u);

        // A copy, so that it stays valid should the job list be replaced later.
        const Export job = m_provider->exportJobs()[0];
        const auto file = download(*job.id, QStringLiteral("fallback.pdf"), QStringLiteral("pdf"));
        QVERIFY(file);
        QCOMPARE(file->bytes, fixtureBytes(QStringLiteral("exports/report.pdf")));
        // The name from the server wins over the "fallback.pdf" passed by the caller.
        QCOMPARE(file->fileName, QStringLiteral("sale_report_900.pdf"));
        QVERIFY(file->isPdf());
        QCOMPARE(file->mimeType, QStringLiteral("application/pdf"));
        const ordered_json fetched = billstest::seen(kToken, QStringLiteral("export/download"));
        // The job id travels in the route's parameters and the bill type in the query.
        QCOMPARE(commontest::text(fetched[0]["params"]["id"]), QStringLiteral("900"));
        QCOMPARE(queryOf(fetched[0], "bill_type"), QStringLiteral("1"));
    }

    void aSilentReloadPutsNewJobsOnTopAndKeepsThePaging() {
        Outcome<bool> listed;
        // The blanks around the search text are there to be trimmed: the query must say "sale".
        m_provider->getExportHistory(QStringLiteral("1"), QStringLiteral("  sale "), false, false,
                                     &m_screen, listed.completion());
        QVERIFY(listed.wait());
        QCOMPARE(queryOf(billstest::seen(kToken, QStringLiteral("export/history"))[0], "search"),
                 QStringLiteral("sale"));
        const QList<qint64> before = jobIds(m_provider->exportJobs());
        // The reload below refers to the second job by its id, so the list has to hold at least
        // two.
        QVERIFY(before.size() >= 2);
        // The page and the has-more flag are remembered, because the silent reload must not change
        // either.
        const qint64 page = m_provider->exportHistoryPage();
        const bool hasMore = m_provider->exportHistoryHasMore();

        // Job 501 is new, the second is already listed and now completed, and 500 is new again.
        // The total of 9 pages is bait: taking it over could change what the list believes about
        // further pages.
        const ordered_json reload{
            {"status", true},
            {"data",
             {{"exports", ordered_json::array(
                              {{{"id", 501}, {"status", "pending"}},
                               {{"id", before[1]}, {"status", "completed"}, {"can_download", true}},
                               {{"id", 500}, {"status", "processing"}}})},
              {"pagination", {{"total_pages", 9}}}}}};
        QVERIFY(
            billstest::script(kToken, QStringLiteral("export/history"), Script{.body = reload}));
        Outcome<bool> silent;
        m_provider->getExportHistory(QStringLiteral("1"), QString(), false, true, &m_screen,
                                     silent.completion());
        QVERIFY(silent.wait());
        QCOMPARE(silent.value, true);
        // New jobs go on top in the order of the reply, and the known ones keep their places even
        // if the reply omits them. Two new jobs push the former index 1 to index 3, where the
        // updated status is checked.
        QList<qint64> expected{501, 500};
        expected.append(before);
        QCOMPARE(jobIds(m_provider->exportJobs()), expected);
        QCOMPARE(m_provider->exportJobs()[3].status, std::optional(QStringLiteral("completed")));
        QCOMPARE(m_provider->exportHistoryPage(), page);
        QCOMPARE(m_provider->exportHistoryHasMore(), hasMore);

        // A refused silent reload shows nothing.
        QVERIFY(billstest::script(kToken, QStringLiteral("export/history"),
                                  Script{.body = {{"status", false}, {"message", "busy"}}}));
        Outcome<bool> refused;
        m_provider->getExportHistory(QStringLiteral("1"), QString(), false, true, &m_screen,
                                     refused.completion());
        // The caller still learns of the refusal through false; only the notice is held back, so a
        // failing poll does not disturb the user.
        QVERIFY(refused.wait());
        QCOMPARE(refused.value, false);
        QVERIFY(shown("notice").isEmpty());
    }

    void aFurtherPageAddsOnlyUnseenJobs() {
        // Builds one history page of three, with the given ids in the given order.
        const auto page = [](qint64 number, std::initializer_list<qint64> ids) {
            ordered_json exports = ordered_json::array();
            for (const qint64 id : ids) {
                exports.push_back({{"id", id}, {"status", "completed"}});
            }
            return ordered_json{
                {"status", true},
                {"data",
                 {{"exports", exports}, {"pagination", {{"page", number}, {"total_pages", 3}}}}}};
        };
        QVERIFY(billstest::script(kToken, QStringLiteral("export/history"),
                                  Script{.body = page(1, {1, 2, 3})}));
        // Job 3 is on both pages, as happens when a new job shifts the list between two requests.
        // Pages 1, 2, 3 and 3, 4 must therefore give 1, 2, 3, 4 without a double.
        QVERIFY(billstest::script(kToken, QStringLiteral("export/history"),
                                  Script{.body = page(2, {3, 4})}));
        Outcome<bool> first;
        m_provider->getExportHistory(QStringLiteral("1"), QString(), false, false, &m_screen,
                                     first.completion());
        QVERIFY(first.wait());
        Outcome<bool> more;
        m_provider->getExportHistory(QStringLiteral("1"), QString(), true, false, &m_screen,
                                     more.completion());
        QVERIFY(more.wait());
        QCOMPARE(jobIds(m_provider->exportJobs()), QList<qint64>({1, 2, 3, 4}));
        QCOMPARE(m_provider->exportHistoryPage(), qint64(2));
        // Page 2 of 3 has been loaded, so one more remains.
        QVERIFY(m_provider->exportHistoryHasMore());
        // A load-more asks for the page after the one held, here 1 + 1.
        QCOMPARE(queryOf(billstest::seen(kToken, QStringLiteral("export/history"))[1], "page"),
                 QStringLiteral("2"));
    }

    void onlyTheLatestPreviewIsStored() {
        // Only the first request gets this slow reply with the count 1. The second finds no script
        // and gets the server's usual answer, so it overtakes the first.
        QVERIFY(billstest::script(
            kToken, QStringLiteral("export/preview"),
            Script{.body = {{"status", true}, {"data", {{"bill_count", 1}}}}, .delayMs = 500}));
        Outcome<bool> first;
        m_provider->getExportPreview(&m_screen, QStringLiteral("today"), QStringLiteral("1"), {},
                                     {}, first.completion());
        Outcome<bool> second;
        m_provider->getExportPreview(&m_screen, QStringLiteral("custom"), QStringLiteral("1"),
                                     QStringLiteral("2024-04-01"), QStringLiteral("2024-04-30"),
                                     second.completion());
        QVERIFY(second.wait());
        QCOMPARE(second.value, true);
        const auto count = m_provider->exportPreview()->data->bill_count;
        // Set up after the second reply has been applied, so it counts only what the late first
        // reply causes. That must be nothing, not even a change signal.
        QSignalSpy changes(m_provider.get(), &AddBusinesProvider::changed);
        QVERIFY(first.wait());
        QCOMPARE(first.value, false);
        QCOMPARE(changes.count(), 0);
        QCOMPARE(m_provider->exportPreview()->data->bill_count, count);
        // Makes sure that the two replies differ in their count; if both said 1, the comparison
        // above would hold even with the wrong one stored.
        QVERIFY(count != std::optional<qint64>(1));
        const ordered_json asked = billstest::seen(kToken, QStringLiteral("export/preview"));
        // For the custom range both dates are in the query next to the range name.
        QCOMPARE(commontest::dump(asked[1]["query"]),
                 commontest::dump({{"business_id", "57"},
                                   {"range", "custom"},
                                   {"bill_type", "1"},
                                   {"from_date", "2024-04-01"},
                                   {"to_date", "2024-04-30"}}));
    }

    // The first four shapes are places where a reply may carry the file; the rest end in a snack.
    // An empty snack text stands for a download that succeeds.
    void theDownloadFindsAndDecodesTheFile_data() {
        QTest::addColumn<QString>("shape");
        QTest::addColumn<QString>("snack");  // empty: a file comes back
        QTest::newRow("base64 key") << "base64"
                                    << "";
        QTest::newRow("data is the text") << "text"
                                          << "";
        QTest::newRow("data URL with line breaks") << "data-url"
                                                   << "";
        QTest::newRow("longest text under another key") << "other-key"
                                                        << "";
        // Length is judged before content: 99 valid characters are too few and count as an empty
        // file, while the 150 in the next row are long enough but cannot be decoded. Each has its
        // own message.
        QTest::newRow("99 characters") << "short"
                                       << "File is empty";
        QTest::newRow("not base64") << "broken"
                                    << "Failed to read file";
        QTest::newRow("refused") << "refused"
                                 << "Failed to download file";
    }

    void theDownloadFindsAndDecodesTheFile() {
        QFETCH(QString, shape);
        QFETCH(QString, snack);
        const QByteArray bytes = fixtureBytes(QStringLiteral("exports/report.pdf"));
        const std::string base64 = bytes.toBase64().toStdString();
        ordered_json reply{{"status", true}};
        if (shape == QLatin1String("base64")) {
            reply["data"] = {{"file_name", "a.pdf"}, {"base64", base64}};
        } else if (shape == QLatin1String("text")) {
            reply["data"] = base64;
        } else if (shape == QLatin1String("data-url")) {
            // The prefix and the line breaks after every 76 characters, the usual MIME line
            // length, both have to go before decoding, or the bytes would not match the fixture.
            std::string wrapped = "data:application/pdf;base64,";
            for (std::size_t i = 0; i < base64.size(); i += 76) {
                wrapped += base64.substr(i, 76) + "\r\n";
            }
            reply["data"] = {{"base64", wrapped}};
        } else if (shape == QLatin1String("other-key")) {
            // Neither key is the expected one. "short text" has ten characters and the file far
            // more, so picking the longest text finds the payload.
            reply["data"] = {{"note", "short text"}, {"payload", base64}};
        } else if (shape == QLatin1String("short")) {
            reply["data"] = {{"base64", std::string(99, 'A')}};
        } else if (shape == QLatin1String("broken")) {
            reply["data"] = {{"base64", std::string(150, '!')}};
        } else {
            // The whole reply is replaced, so a refusal carries no data at all.
            reply = {{"status", false}};
        }
        QVERIFY(
            billstest::script(kToken, QStringLiteral("export/download"), Script{.body = reply}));
        // Used directly instead of through download(), because a failure has to complete without a
        // file, and that must be told apart from never completing.
        Outcome<std::optional<ExportFile>> got;
        // The name and the format contradict each other on purpose: the extension follows the
        // format, but the name still makes the file count as a PDF.
        m_provider->downloadExportBytes(QStringLiteral("1"), &m_screen, 7,
                                        QStringLiteral("report.PDF"), QStringLiteral("xlsx"),
                                        got.completion());
        QVERIFY(got.wait());
        if (snack.isEmpty()) {
            QVERIFY(got.value && *got.value);
            const ExportFile &file = **got.value;
            QCOMPARE(file.bytes, bytes);
            QCOMPARE(file.extension, QStringLiteral("xlsx"));
            // A name ending in ".PDF" makes it a PDF whatever the format said.
            QVERIFY(file.isPdf());
            QVERIFY(shown("snack").isEmpty());
        } else {
            // The outer value says that the call completed, the inner one that it brought no file.
            QVERIFY(got.value && !*got.value);
            QCOMPARE(shown("snack"), QStringList({snack}));
        }
    }

    // The expected names follow from a few rules: only the last part of a path is kept, control
    // characters are dropped, a colon becomes an underscore, and dots and blanks at the ends are
    // removed. If nothing is left, the caller's name is used.
    void hostileFileNamesGiveSafeNames_data() {
        QTest::addColumn<QString>("serverName");
        QTest::addColumn<QString>("safe");
        QTest::newRow("parent folder") << "../x.pdf"
                                       << "x.pdf";
        QTest::newRow("absolute path") << "/etc/passwd"
                                       << "passwd";
        // Joined from pieces, because a plain literal converted to a string would end at the NUL.
        QTest::newRow("NUL inside") << QStringLiteral("a") + QChar(0) + QStringLiteral("b") << "ab";
        QTest::newRow("empty: the caller's name") << ""
                                                  << "report.pdf";
        QTest::newRow("only dots") << ".."
                                   << "report.pdf";
        // A backslash separates folders on every platform, not only on Windows, since the name
        // comes from the server.
        QTest::newRow("Windows path") << "C:\\Users\\x\\..\\evil.pdf"
                                      << "evil.pdf";
        QTest::newRow("drive and stream") << "C:evil.pdf:hidden"
                                          << "C_evil.pdf_hidden";
        QTest::newRow("hidden file, trailing dots") << ".profile. . "
                                                    << "profile";
        // Only the control characters go. "[2J" consists of printable ones and stays in the name.
        QTest::newRow("control characters") << "sale\r\n\x1b[2Jreport.xlsx"
                                            << "sale[2Jreport.xlsx";
    }

    void hostileFileNamesGiveSafeNames() {
        QFETCH(QString, serverName);
        QFETCH(QString, safe);
        const ordered_json reply{
            {"status", true},
            {"data",
             {{"file_name", serverName.toStdString()},
              {"base64",
               fixtureBytes(QStringLiteral("exports/report.pdf")).toBase64().toStdString()}}}};
        QVERIFY(
            billstest::script(kToken, QStringLiteral("export/download"), Script{.body = reply}));
        // The caller's name goes through the same cleaning, so where it is used,
        // "../../report.pdf" comes out as "report.pdf".
        const auto file = download(7, QStringLiteral("../../report.pdf"), QStringLiteral("pdf"));
        QVERIFY(file);
        QCOMPARE(file->fileName, safe);
    }

    void aNameWithNothingLeftFallsBackToTheKind() {
        // Neither "/" nor ".." leaves a usable name, so a fixed one is built from the kind of
        // file; false here gives the spreadsheet extension.
        QCOMPARE(ExportFile::make(QStringLiteral("/"), QStringLiteral(".."), false, {}).fileName,
                 QStringLiteral("export.xlsx"));
        // 300 letters and ".pdf" make 304 characters. The cut to 200 is taken from the stem,
        // leaving 196 letters and the whole extension, so the file still opens as what it is.
        QCOMPARE(ExportFile::safeFileName(QString(300, QLatin1Char('a')) + QStringLiteral(".pdf"))
                     .size(),
                 200);
        QVERIFY(ExportFile::safeFileName(QString(300, QLatin1Char('a')) + QStringLiteral(".pdf"))
                    .endsWith(QLatin1String(".pdf")));
    }
};

// A QCoreApplication is enough, as nothing is drawn and the waits need only an event loop.
QTEST_GUILESS_MAIN(ReportExportCallsTest)
#include "test_report_export_calls.moc"
