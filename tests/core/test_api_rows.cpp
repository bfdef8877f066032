/*
 * Sends a page of stock rows to the echo route twice, once read as a whole tree and once row by
 * row, and compares the outcomes. The slot builds the page with stockPage, calls echo for each
 * mode and takes the whole read as the expected result. echo swaps the process-wide message
 * handler and category filter for the length of a run and collects messages in a file-level list,
 * so the two runs must follow each other and cannot overlap.
 */
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QScopeGuard>
#include <QTest>

#include "core/gateway/Api.h"
#include "core/gateway/HttpClientFactory.h"
#include "core/gateway/RowsReader.h"
#include "core/preferences/PrefStore.h"
#include "core/preferences/PrefUtils.h"
#include "models/RowLists.h"
#include "support/GatewayHarness.h"

#include <QTemporaryDir>

using nlohmann::ordered_json;
using namespace std::chrono_literals;

namespace {

// The stock fixture with its first row repeated `rows` times (row `broken` with a stock id
// that is no number), and a secret after the rows that the log must hide.
ordered_json stockPage(int rows, int broken) {
    QFile file(QDir(qEnvironmentVariable("TANDIRO_FIXTURES")).filePath("stock/stock_list.json"));
    if (!file.open(QIODevice::ReadOnly)) {
        qFatal("no stock fixture");
    }
    ordered_json reply = *rules::decode(file.readAll());
    ordered_json first = reply["data"]["data"][0];
    reply["data"]["data"] = ordered_json::array();
    for (int i = 0; i < rows; ++i) {
        // A `broken` of -1 matches no index, so the ids run from 0 to rows - 1. With 4 rows and
        // broken 2 they are 0, 1, "x" and 3.
        first["stock_id"] = i == broken ? ordered_json("x") : ordered_json(i);
        reply["data"]["data"].push_back(first);
    }
    reply["data"]["session_token"] = "ROWS-SECRET";
    return reply;
}

QStringList rowsCaptured;
// Qt takes a plain function pointer here, which cannot carry state, so the messages go to a
// file-level list.
void captureRowsMessages(QtMsgType, const QMessageLogContext &, const QString &message) {
    rowsCaptured.append(message);
}

// installFilter runs the new filter over the known categories before it returns the old one, so
// this is still null during the first pass. That is why enableRowsApiDebug checks it.
QLoggingCategory::CategoryFilter rowsPreviousFilter = nullptr;
void enableRowsApiDebug(QLoggingCategory *category) {
    if (rowsPreviousFilter) {
        rowsPreviousFilter(category);
    }
    // Set after the earlier filter has run, or that filter could turn the category off again.
    if (qstrcmp(category->categoryName(), "tandiro.api") == 0) {
        category->setEnabled(QtDebugMsg, true);
    }
}

struct Heard {
    GatewayRun run;
    QString logged;  // the reply's log line
};

// `page` sent to the echo route and read back, whole or row by row, with the log on.
Heard echo(const ordered_json &page, bool byRows) {
    rowsCaptured.clear();
    rowsPreviousFilter = QLoggingCategory::installFilter(enableRowsApiDebug);
    const QtMessageHandler previous = qInstallMessageHandler(captureRowsMessages);
    auto run = std::make_shared<GatewayRun>();
    const QString path = QStringLiteral("test/rows/echo");
    if (byRows) {
        // The slot casts last.read back to this exact shared type with an unchecked static_cast,
        // so the two must change together.
        Api::requestReading(
            QStringLiteral("test Api"), HttpMethod::post, recordingHandler(run), page, path,
            rowsReader<StockListModel>([](const ApiReply &,
                                          rules::ReadResult<StockListModel> &&model) {
                return std::make_shared<const rules::ReadResult<StockListModel>>(std::move(model));
            }),
            recordingFinish(run));
    } else {
        Api::request(QStringLiteral("test Api"), HttpMethod::post, recordingHandler(run), page,
                     path, recordingFinish(run));
    }
    const bool settled = settle(run, 20000);
    // Both hooks are put back before the result is judged, so the warning below reaches the normal
    // output and not the captured list.
    qInstallMessageHandler(previous);
    QLoggingCategory::installFilter(rowsPreviousFilter);
    if (!settled) {
        qWarning("the echo did not finish");
    }
    Heard heard{*run, {}};
    const QString prefix = QStringLiteral("test Api Final Response : ");
    for (const QString &message : std::as_const(rowsCaptured)) {
        if (message.startsWith(prefix)) {
            // If several messages carry the prefix the last one wins; if none does, `logged` stays
            // empty and the slot fails on it.
            heard.logged = message.mid(prefix.size());
        }
    }
    return heard;
}

}  // namespace

class ApiRowsTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

private Q_SLOTS:
    // The preference store is set up here, before the first init() writes a token through
    // PrefUtils. The folder is a member so that it lasts through every slot.
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        PrefStore::init(m_dir.filePath("preferences.json"));
        // Hundreds of rows to echo on a loaded machine.
        HttpClientFactory::jsonClient().setTransferTimeout(20s);
    }

    void init() { PrefUtils::setToken(QStringLiteral("tok-123")); }

    // A stock page read row by row hands over what the whole tree gives: the same records
    // or error, the reply without its rows, and the same log line.
    void aPageReadRowByRowMatchesTheWholeReply_data() {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("broken");
        QTest::newRow("one row, logged whole") << 1 << -1;
        QTest::newRow("a few rows, the log cut") << 4 << -1;
        QTest::newRow("a failing row") << 4 << 2;
        QTest::newRow("a page large enough for the worker") << 300 << -1;
        QTest::newRow("a failing row on the worker") << 300 << 250;
    }
    void aPageReadRowByRowMatchesTheWholeReply() {
        QFETCH(int, rows);
        QFETCH(int, broken);
        const ordered_json page = stockPage(rows, broken);
        const Heard whole = echo(page, false);
        const Heard byRows = echo(page, true);
        QCOMPARE(whole.run.handlerCalls, 1);
        QCOMPARE(byRows.run.handlerCalls, 1);
        QVERIFY(whole.run.last.isObject());

        const auto *read =
            static_cast<const rules::ReadResult<StockListModel> *>(byRows.run.last.read.get());
        QVERIFY(read);
        // Parsing the whole tree gives the reference. For a failing row `expected` holds no value,
        // so only the error texts are compared.
        const auto expected = StockListModel::fromJson(whole.run.last.json);
        QCOMPARE(read->errorText(), expected.errorText());
        if (expected) {
            QCOMPARE(rules::dump(read->value().toJson()), rules::dump(expected->toJson()));
        }
        // The rows are emptied, not removed: the row reader must leave an empty array in their
        // place. ordered_json keeps key order, so the dumps also compare the order of the keys.
        ordered_json rest = whole.run.last.json;
        rest["data"]["data"] = ordered_json::array();
        QCOMPARE(rules::dump(byRows.run.last.json), rules::dump(rest));

        // Two empty log lines would be equal and hold no secret, so without this check the next
        // two would pass on nothing.
        QVERIFY(!whole.logged.isEmpty());
        QCOMPARE(byRows.logged, whole.logged);
        QVERIFY(!byRows.logged.contains(QLatin1String("ROWS-SECRET")));
    }
};

QTEST_GUILESS_MAIN(ApiRowsTest)
#include "test_api_rows.moc"
