/*
 * Runs AddBusinesProvider against scripted replies and checks both the state it keeps and the
 * requests it sent. Each test starts from a new provider that has already loaded the stock rows.
 * Where a test needs particular replies, it queues them before the call, then waits for the
 * completion and reads the state and the recorded requests. The audit tests cover paging, the log
 * search and settlement, while the sticker tests change selections and counts on the same rows.
 */
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "core/preferences/PrefStore.h"
#include "core/preferences/PrefUtils.h"
#include "shared/CatalogueTestSupport.h"

using namespace cataloguetest;
using commontest::Done;
using commontest::Outcome;
using commontest::ScreenRecorder;

namespace {

const QString kToken = QStringLiteral("stock-audit-test");
const QString kReasons = QStringLiteral("audit_reasons");
const QString kLogs = QStringLiteral("audit_logs");
const QString kSettle = QStringLiteral("audit_settle");

ordered_json reasonPage(const QList<qint64> &ids, qint64 totalPages) {
    // Starting from an explicit array makes an empty id list come out as [] and not as null.
    ordered_json items = ordered_json::array();
    for (const qint64 id : ids) {
        items.push_back({{"id", id}, {"adjustment_reason", "reason " + std::to_string(id)}});
    }
    return {{"success", true}, {"data", {{"data", items}, {"totalPages", totalPages}}}};
}

QList<qint64> reasonIds(const QList<StockAuditReasonDatum> &reasons) {
    QList<qint64> ids;
    for (const StockAuditReasonDatum &reason : reasons) {
        // A reason without an id shows up as -1, so it breaks the comparison instead of going
        // unnoticed.
        ids << reason.id.value_or(-1);
    }
    return ids;
}

}  // namespace

// The audit calls and the sticker selection: both work on the stock rows.
class StockAuditTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<AddBusinesProvider> m_provider;
    std::unique_ptr<ScreenRecorder> m_notices;
    LoadingCounter m_loading;
    QObject m_screen;

    // Looks the row up in the current list on each call, so a test sees the latest values. Callers
    // dereference the result unchecked, so pass only ids that the fixture holds.
    StockRow row(qint64 id) const {
        for (const StockRow &r : m_provider->stockList()) {
            if (r->stock_id == id) {
                return r;
            }
        }
        return nullptr;
    }

    // Sends a fixed count of 45 for row 301 with reason 2; only the note varies. False means
    // either that no completion came or that it carried another value.
    bool settle(const QString &note, std::optional<bool> expected) {
        Outcome<bool> settled;
        m_provider->settleStockAudit(QStringLiteral("45"), &m_screen, note, 2, 301,
                                     settled.completion());
        return settled.wait() && settled.value == expected;
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        PrefStore::init(m_dir.filePath("preferences.json"));
        PrefUtils::setToken(kToken);
    }

    // Qt Test calls this before each test function and before each data row, so typed counts from
    // one row cannot reach the next.
    void init() {
        reset(kToken);
        m_provider = std::make_unique<AddBusinesProvider>();
        m_notices = std::make_unique<ScreenRecorder>();
        // The counter outlives a single test, so it is replaced before being attached to the new
        // provider.
        m_loading = {};
        m_loading.attach(*m_provider);
        // The fixture's rows: 301 (batches), 415 (serials), 520.
        Outcome<bool> loaded;
        m_provider->getStock_list(false, QStringLiteral("1"), QStringLiteral("42"), nullptr,
                                  loaded.completion());
        // Tests dereference rows such as 301 straight away, so the load must finish first; a
        // failure here keeps the test function from running.
        QVERIFY(loaded.wait());
        QCOMPARE(m_provider->stockList().size(), 3);
    }

    void cleanup() {
        m_notices.reset();
        m_provider.reset();
    }

    // Id 2 comes on both of the first two pages: 1, 2 then 2, 3 then 4 must give 1, 2, 3, 4, with
    // the first-seen order kept.
    void reasonPagesAddOnlyNewIds() {
        QVERIFY(scriptBody(kToken, kReasons, reasonPage({1, 2}, 3)));
        QVERIFY(scriptBody(kToken, kReasons, reasonPage({2, 3}, 3)));
        QVERIFY(scriptBody(kToken, kReasons, reasonPage({4}, 3)));
        Done all;
        m_provider->loadAllAuditReasons(nullptr, all.completion());
        QVERIFY(all.wait());
        QCOMPARE(reasonIds(m_provider->auditReasons()), QList<qint64>({1, 2, 3, 4}));
        QCOMPARE(m_provider->auditReasonsPage(), 3);
        QVERIFY(!m_provider->auditReasonsHasMore());
        const ordered_json sent = seen(kToken, kReasons);
        QCOMPARE(sent.size(), 3u);
        // No page is anywhere near 20 items, yet three requests go out: paging follows totalPages,
        // not how full a page is.
        QCOMPARE(queryOf(sent[2]), QStringLiteral("page=3&limit=20"));
    }

    void theLogSearchIsTrimmedAndKeptForMore() {
        // The lists are empty, but a totalPages of 2 still leaves a second page to ask for.
        ordered_json twoPages = {{"success", true},
                                 {"data", {{"data", ordered_json::array()}, {"totalPages", 2}}}};
        QVERIFY(scriptBody(kToken, kLogs, twoPages));
        Outcome<bool> first;
        m_provider->getAuditLogs(false, QStringLiteral("  rice "), nullptr, first.completion());
        QVERIFY(first.wait());
        QCOMPARE(m_provider->auditLogSearch(), QStringLiteral("rice"));
        Outcome<bool> more;
        // Loading more must use the search kept from the first call, so this different text may
        // not appear in the request.
        m_provider->getAuditLogs(true, QStringLiteral("ignored"), nullptr, more.completion());
        QVERIFY(more.wait());
        Outcome<bool> plain;
        m_provider->getAuditLogs(false, std::nullopt, nullptr, plain.completion());
        QVERIFY(plain.wait());
        QVERIFY(m_provider->auditLogSearch().isEmpty());

        const ordered_json sent = seen(kToken, kLogs);
        QCOMPARE(sent.size(), 3u);
        // An empty shop_id stays in the query, whereas the search parameter is left out altogether
        // when there is none, as the third request shows.
        QCOMPARE(queryOf(sent[0]), QStringLiteral("shop_id=&page=1&limit=20&search=rice"));
        QCOMPARE(queryOf(sent[1]), QStringLiteral("shop_id=&page=2&limit=20&search=rice"));
        QCOMPARE(queryOf(sent[2]), QStringLiteral("shop_id=&page=1&limit=20"));
    }

    void aSettlementShowsTheCountAtOnce() {
        Outcome<bool> settled;
        m_provider->settleStockAudit(QStringLiteral("45"), &m_screen, QStringLiteral(" "), 2, 301,
                                     Completion<bool>([this, &settled](bool ok) {
                                         // Before the summary and the log come back.
                                         QCOMPARE(row(301)->qty_on_hand.value_or(QString()),
                                                  QStringLiteral("45"));
                                         QVERIFY(!m_provider->auditSummary());
                                         // A failed check above returns from this lambda only. The
                                         // outcome is then never passed on, so the wait below
                                         // fails as well.
                                         settled.completion()(ok);
                                     }));
        QVERIFY(settled.wait());
        QCOMPARE(settled.value, true);
        const ordered_json sent = seen(kToken, kSettle);
        QCOMPARE(sent.size(), 1u);
        // The blank note is dropped after trimming, so no note part is expected here.
        QCOMPARE(businesstest::partsOf(sent[0]),
                 QStringList({"shop_id=", "stock_id=301", "actual_qty=45", "reason_id=2"}));
        QCOMPARE(m_notices->snacks(), QStringList({"Stock settled"}));
        QCOMPARE(m_loading.closed, 1);
        QVERIFY(!m_provider->auditSettling());
        // The log's newest entry read before the count went out, then the log again.
        QTRY_COMPARE(seen(kToken, kLogs).size(), 2u);
        QTRY_COMPARE(seen(kToken, QStringLiteral("audit_summary")).size(), 1u);
        // A recorded request does not mean that its reply has been handled, so the summary itself
        // is polled too.
        QTRY_VERIFY(m_provider->auditSummary().has_value());
    }

    void oneSettlementAtATime() {
        Script slow;
        slow.body = {{"success", false}};
        // The delay keeps the first settlement pending while the second is tried; without it the
        // two might not overlap.
        slow.delayMs = 300;
        QVERIFY(script(kToken, kSettle, slow));
        Outcome<bool> first;
        m_provider->settleStockAudit(QStringLiteral("45"), &m_screen, QStringLiteral(" counted "),
                                     2, 301, first.completion());
        QVERIFY(settle({}, false));
        // Shows that the second call was turned down while the first was still waiting, not after
        // it had finished.
        QCOMPARE(first.calls, 0);
        QVERIFY(first.wait());
        QCOMPARE(first.value, false);
        const ordered_json sent = seen(kToken, kSettle);
        QCOMPARE(sent.size(), 1u);
        QCOMPARE(businesstest::partsOf(sent[0]).last(), QStringLiteral("note=counted"));
        // One message for two failed calls: the settlement turned down for overlapping shows none.
        QCOMPARE(m_notices->snacks(), QStringList({"Failed to settle stock"}));
        QCOMPARE(row(301)->qty_on_hand.value_or(QString()), QStringLiteral("48.000"));
        // Only the read before the count went out: a refused count reloads nothing.
        QCOMPARE(seen(kToken, kLogs).size(), 1u);
    }

    // Stickers: the counts are keyed by the row's stock id.
    void stickerCountsMoveByOneAndNeverBelowOne() {
        const StockRow rice = row(301);
        QSignalSpy changed(m_provider.get(), &AddBusinesProvider::changed);
        // A row without a count starts from 1, so the first increase gives 2.
        m_provider->increasesticker(*rice);
        QCOMPARE(m_provider->stickerCounts().value(301), 2);
        m_provider->setStickerCountField(301, QStringLiteral("2"));
        m_provider->decreasesticker(*rice);
        QCOMPARE(m_provider->stickerCounts().value(301), 1);
        QCOMPARE(m_provider->stickerCountFields().value(301), QStringLiteral("1"));
        changed.clear();
        // At 1 there is nothing left to lower, yet the change signal is still sent exactly once.
        m_provider->decreasesticker(*rice);
        QCOMPARE(m_provider->stickerCounts().value(301), 1);
        QCOMPARE(changed.size(), 1);
        m_provider->decreasesticker(*row(415));  // no count yet: counts as 1
        QVERIFY(!m_provider->stickerCounts().contains(415));
    }

    // Text that is no number and numbers below 1 both give 0, while "07" parses to 7. The column
    // names and types must match the QFETCH calls.
    void typedStickerCounts_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("count");
        QTest::newRow("letters") << "abc" << 0;
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("negative") << "-3" << 0;
        QTest::newRow("zero") << "0" << 0;
        QTest::newRow("leading zero") << "07" << 7;
    }

    void typedStickerCounts() {
        QFETCH(QString, typed);
        QFETCH(int, count);
        const StockRow rice = row(301);
        m_provider->setStickerCountField(301, typed);
        m_provider->setStickerCountFromText(*rice, typed);
        // The default of -1 tells a stored 0 apart from a missing entry.
        QCOMPARE(m_provider->stickerCounts().value(301, -1), count);
        QCOMPARE(m_provider->stickerCountFields().value(301), typed);
        // Leaving the field raises what is below 1 to 1.
        m_provider->finalizeStickerCount(*rice);
        QCOMPARE(m_provider->stickerCounts().value(301), qMax(count, 1));
        // Only a raised count rewrites the text: "-3" gives 0, then 1 with the field "1", while
        // "07" stays at 7 and keeps its leading zero.
        QCOMPARE(m_provider->stickerCountFields().value(301),
                 count >= 1 ? typed : QStringLiteral("1"));
    }

    void removingAndResettingTheSelection() {
        for (const StockRow &r : m_provider->stockList()) {
            r->isSelected = true;
            m_provider->setStickerCount(*r->stock_id, 3);
            m_provider->setStickerCode(*r->stock_id, QStringLiteral("code"));
            m_provider->setStickerCountField(*r->stock_id, QStringLiteral("3"));
        }
        m_provider->removestickerItem(*row(415));
        // The fallback is the opposite of the expected value, so an unset flag fails the check;
        // the flag must really be false.
        QVERIFY(!row(415)->isSelected.value_or(true));
        QVERIFY(row(301)->isSelected.value_or(false));
        QCOMPARE(m_provider->stickerCounts().size(), 2);

        // A row the list no longer shows still leaves the maps.
        StockListDatum gone;
        gone.stock_id = 520;
        m_provider->setStickerCount(999, 1);
        gone.stock_id = 999;
        m_provider->removestickerItem(gone);
        QVERIFY(!m_provider->stickerCounts().contains(999));

        // Rows 301 and 520 still have entries at this point, so the reset has something to clear
        // in all three maps.
        m_provider->resetBarcodeSelection();
        for (const StockRow &r : m_provider->stockList()) {
            QVERIFY(!r->isSelected.value_or(true));
        }
        QVERIFY(m_provider->stickerCounts().isEmpty());
        QVERIFY(m_provider->stickerCodes().isEmpty());
        QVERIFY(m_provider->stickerCountFields().isEmpty());
    }
};

QTEST_GUILESS_MAIN(StockAuditTest)
#include "test_stock_audit.moc"
