/*
 * Runs the provider's phone-scanner link against a test server: it opens scans, has the server
 * push scan events to this process's socket, then compares what the listener received with what
 * the server recorded as closed. One token ties the socket, the server's modes and its records
 * together. initTestCase connects the shared socket once; init then resets the server's record and
 * builds a new provider before each test, so request numbers start at 1 again. The last test
 * leaves the phone out and checks the camera path with a scripted scanner page.
 */
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "core/preferences/PrefStore.h"
#include "core/preferences/PrefUtils.h"
#include "core/realtime/SocketIoClient.h"
#include "core/realtime/SocketManager.h"
#include "shared/CommonTestSupport.h"
#include "state/AddBusinesProvider.h"

using business::ScanOpenResult;
using commontest::call;
using commontest::dump;
using commontest::Outcome;
using nlohmann::ordered_json;

namespace {

const QString kToken = QStringLiteral("scanner-link-test");

// Fetches the record anew on each call, so QTRY_COMPARE can poll it until a request still on its
// way has been logged.
ordered_json phoneScanSeen() {
    return call(HttpMethod::get, QStringLiteral("test/phonescan/seen"),
                ordered_json{{"token", kToken.toStdString()}});
}

QString closesSeen() {
    return dump(phoneScanSeen().value("closes", ordered_json::array()));
}

// The tests rely on three modes: ok opens at once, refuse answers with an error message, and hold
// leaves openings unanswered until the release endpoint is called.
void setScanMode(const char *mode) {
    call(HttpMethod::post, QStringLiteral("test/phonescan/mode"),
         ordered_json{{"token", kToken.toStdString()}, {"mode", mode}});
}

// Must match the server's numbering, which starts at 1 after a reset: the third opening is
// scanner-link-test-3.
QString requestNo(int n) {
    return kToken + QLatin1Char('-') + QString::number(n);
}

// The closings the phone should have seen, of requests by number.
QString closings(std::initializer_list<int> numbers) {
    // Begins as an explicit array, so that an empty list of numbers would dump as [] and not as
    // null.
    ordered_json list = ordered_json::array();
    for (int n : numbers) {
        list.push_back(ordered_json{{"request_id", requestNo(n).toStdString()}});
    }
    return dump(list);
}

}  // namespace

// The phone's side is the test server: it opens requests "<token>-<n>" and records the
// closings; scanned codes come to this desktop's connection through its emit endpoint.
class ScannerLinkTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<AddBusinesProvider> m_provider;
    QObject m_editor;  // stands for the sale bill editor
    QList<ordered_json> m_results;
    // Counts events the provider drops as well as those it passes on; set beside m_results, it
    // tells a filtered code from one that never came.
    int m_arrived = 0;

    // Listens as the editor does, and counts what reached the connection at all.
    void listen() {
        m_provider->listenScanResult(&m_editor,
                                     [this](const ordered_json &result) { m_results << result; });
        // phoneSends returns once this counter moves and the tests read m_results straight after,
        // so they rely on the provider's own listener having run by then.
        SocketManager::instance().socket()->on(
            QStringLiteral("prodoct_scan_result"), &m_editor,
            [this](const ordered_json &, const SocketAck &) { ++m_arrived; });
    }

    ScanOpenResult open() {
        Outcome<ScanOpenResult> opened;
        m_provider->openProductScan(9201, 3301, &m_editor, opened.completion());
        // A failed wait, or a completion that ran more than once, gives a default-constructed
        // result in place of the answer.
        return opened.wait() && opened.calls == 1 ? *opened.value : ScanOpenResult{};
    }

    // The phone scanned a code; true once it reached this desktop.
    bool phoneSends(const ordered_json &result) {
        // Read before the post, so that an event arriving while the call is still running counts
        // too.
        const int before = m_arrived;
        const ordered_json sent = call(HttpMethod::post, QStringLiteral("test/socket/emit"),
                                       ordered_json{{"token", kToken.toStdString()},
                                                    {"event", "prodoct_scan_result"},
                                                    {"args", ordered_json::array({result})}});
        // Any sent count but 1 returns false at once, without waiting up to five seconds for an
        // event.
        return sent.value("sent", 0) == 1 &&
               QTest::qWaitFor([&] { return m_arrived > before; }, 5000);
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        PrefStore::init(m_dir.filePath("preferences.json"));
        PrefUtils::setToken(kToken);
        // Set before connecting, so that the connection is made under the token the emit endpoint
        // is given.
        SocketManager::instance().setAuthToken(kToken);
        SocketIoClient *socket = SocketManager::instance().socket();
        socket->connect();
        QVERIFY(QTest::qWaitFor([socket] { return socket->connected(); }, 5000));
    }

    void init() {
        call(HttpMethod::post, QStringLiteral("test/phonescan/reset"),
             ordered_json{{"token", kToken.toStdString()}});
        m_provider = std::make_unique<AddBusinesProvider>();
        m_results.clear();
        m_arrived = 0;
    }

    void cleanup() {
        // The socket is shared and outlives the provider, and m_editor lives on as well. Without
        // this step a counter from one test could still be registered in the next and count the
        // same event twice.
        m_provider->stopListening();
        m_provider.reset();
    }

    void resultsReachTheEditorOnlyForTheOpenRequest_data() {
        QTest::addColumn<QString>("stage");  // "open", "closed" or "never opened"
        QTest::addColumn<QString>("requestId");
        QTest::addColumn<bool>("delivered");
        QTest::newRow("the open request") << "open" << requestNo(1) << true;
        QTest::newRow("another request") << "open" << requestNo(7) << false;
        QTest::newRow("no request id") << "open" << QString() << false;
        QTest::newRow("before any opening") << "never opened" << requestNo(1) << false;
        QTest::newRow("after closing") << "closed" << requestNo(1) << false;
    }

    void resultsReachTheEditorOnlyForTheOpenRequest() {
        QFETCH(QString, stage);
        QFETCH(QString, requestId);
        QFETCH(bool, delivered);
        listen();
        if (stage != QLatin1String("never opened")) {
            QCOMPARE(open().ok, true);
            QCOMPARE(m_provider->scanRequestId(), std::optional<QString>(requestNo(1)));
        }
        if (stage == QLatin1String("closed")) {
            m_provider->closeScan();
        }
        ordered_json result{{"barcode", "8901234567890"}};
        // The "no request id" row leaves the key out altogether; it does not send an empty one.
        if (!requestId.isEmpty()) {
            result["request_id"] = requestId.toStdString();
        }
        // Must hold for the refused rows too: it proves the code arrived, so an empty m_results
        // means the provider dropped it.
        QVERIFY(phoneSends(result));
        QCOMPARE(m_results.size(), delivered ? 1 : 0);
        if (delivered) {
            QCOMPARE(dump(m_results.first()), dump(result));
        }
    }

    void listeningAgainKeepsOneSubscription() {
        // Subscribes once here and again through listen(); if both subscriptions stayed, the
        // single code below would give two results.
        m_provider->listenScanResult(&m_editor,
                                     [this](const ordered_json &result) { m_results << result; });
        listen();
        QVERIFY(open().ok);
        QVERIFY(phoneSends({{"request_id", requestNo(1).toStdString()}, {"barcode", "42"}}));
        QCOMPARE(m_results.size(), 1);
        m_provider->stopListening();
        // Request 2 is open and the event below carries its id, so the silence comes from the
        // dropped subscription and not from a wrong id.
        QVERIFY(open().ok);
        const int before = m_arrived;
        // Posts directly, since phoneSends would wait its full five seconds for a counter that is
        // not to move.
        call(HttpMethod::post, QStringLiteral("test/socket/emit"),
             ordered_json{{"token", kToken.toStdString()},
                          {"event", "prodoct_scan_result"},
                          {"args", ordered_json::array({ordered_json{
                                       {"request_id", requestNo(2).toStdString()}}})}});
        QTest::qWait(200);            // nothing is to be heard: a bounded look
        QCOMPARE(m_arrived, before);  // stopListening took the counter too: nothing heard
        QCOMPARE(m_results.size(), 1);
    }

    void aSecondScanClosesTheFirstOnThePhone() {
        listen();
        QVERIFY(open().ok);
        QCOMPARE(closesSeen(), QStringLiteral("[]"));
        QVERIFY(open().ok);
        QCOMPARE(m_provider->scanRequestId(), std::optional<QString>(requestNo(2)));
        // Polled, because the close may reach the server after the second opening has already been
        // answered.
        QTRY_COMPARE(closesSeen(), closings({1}));
        QCOMPARE(dump(phoneScanSeen()["opens"]),
                 QStringLiteral(R"([{"user_id":3301,"business_id":9201},)"
                                R"({"user_id":3301,"business_id":9201}])"));
        // The first request's codes no longer reach the bill.
        QVERIFY(phoneSends({{"request_id", requestNo(1).toStdString()}, {"barcode", "1"}}));
        QVERIFY(phoneSends({{"request_id", requestNo(2).toStdString()}, {"barcode", "2"}}));
        QCOMPARE(m_results.size(), 1);
        QCOMPARE(commontest::text(m_results.first()["barcode"]), QStringLiteral("2"));

        m_provider->closeScan();
        m_provider->closeScan();  // nothing left to close
        QTRY_COMPARE(closesSeen(), closings({1, 2}));
        QTest::qWait(100);  // no third close is to come: a bounded look
        QCOMPARE(phoneScanSeen()["closes"].size(), 2u);
        QVERIFY(!m_provider->scanRequestId());
    }

    void answersThatComeLateCloseWhatTheyOpened() {
        setScanMode("hold");
        Outcome<ScanOpenResult> first;
        Outcome<ScanOpenResult> second;
        m_provider->openProductScan(9201, 3301, &m_editor, first.completion());
        m_provider->openProductScan(9201, 3301, &m_editor, second.completion());
        // Both openings must be waiting at the server before the release, or it could answer just
        // one of them.
        QTRY_COMPARE(phoneScanSeen()["opens"].size(), 2u);
        call(HttpMethod::post, QStringLiteral("test/phonescan/release"),
             ordered_json{{"token", kToken.toStdString()}});
        QVERIFY(first.wait() && second.wait());
        // The server did open request 1, but the second call had replaced it by then, so its
        // caller gets a failure and the phone is told to close it.
        QCOMPARE(first.value->ok, false);
        QCOMPARE(second.value->ok, true);
        QCOMPARE(m_provider->scanRequestId(), std::optional<QString>(requestNo(2)));
        QTRY_COMPARE(closesSeen(), closings({1}));

        // The editor closes while the phone is still being asked.
        Outcome<ScanOpenResult> third;
        m_provider->openProductScan(9201, 3301, &m_editor, third.completion());
        QTRY_COMPARE(phoneScanSeen()["opens"].size(), 3u);
        // Request 3 has no id on this side yet. Its close can go out only once the released answer
        // brings the id, which is why 3 ends the list expected below.
        m_provider->closeScan();
        call(HttpMethod::post, QStringLiteral("test/phonescan/release"),
             ordered_json{{"token", kToken.toStdString()}});
        QVERIFY(third.wait());
        QCOMPARE(third.value->ok, false);
        QVERIFY(!m_provider->scanRequestId());
        QTRY_COMPARE(closesSeen(), closings({1, 2, 3}));
    }

    void aRefusedOpeningReportsTheServersMessage() {
        setScanMode("refuse");
        const ScanOpenResult refused = open();
        QCOMPARE(refused.ok, false);
        QCOMPARE(refused.message, QStringLiteral("No phone is signed in"));
        // A refusal leaves no request id behind, and the next opening works without any clean-up
        // by the caller.
        QVERIFY(!m_provider->scanRequestId());
        setScanMode("ok");
        const ScanOpenResult opened = open();
        QCOMPARE(opened.ok, true);
        QCOMPARE(opened.message, QStringLiteral("Scanner opened on the phone"));
    }

    void aCameraScanFillsTheFieldOnlyWithACode_data() {
        QTest::addColumn<QVariant>("scanned");
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("notices");
        // A code brings one more changed signal than a scan without one: 3 against 2.
        QTest::newRow("a code") << QVariant(QStringLiteral("ITEM-77")) << "ITEM-77" << 3;
        QTest::newRow("cancelled") << QVariant(QStringLiteral("-1")) << "typed" << 2;
        QTest::newRow("empty") << QVariant(QString()) << "typed" << 2;
        QTest::newRow("closed") << QVariant() << "typed" << 2;
    }

    void aCameraScanFillsTheFieldOnlyWithACode() {
        QFETCH(QVariant, scanned);
        QFETCH(QString, field);
        QFETCH(int, notices);
        // Answers from a zero timer, so done runs from the event loop after scanQR has returned
        // and not inside the call.
        m_provider->setCodeScannerPage([scanned](QObject *, Completion<QVariant> done) {
            QTimer::singleShot(0, [done, scanned] { done(scanned); });
        });
        // Starts non-empty, so a field left alone can be told from one overwritten with an empty
        // code.
        QString text = QStringLiteral("typed");
        QSignalSpy changed(m_provider.get(), &AddBusinesProvider::changed);
        commontest::Done closed;
        m_provider->scanQR([&text](const QString &code) { text = code; }, &m_editor,
                           closed.completion());
        QVERIFY(closed.wait());
        QCOMPARE(closed.calls, 1);
        QCOMPARE(text, field);
        QCOMPARE(changed.size(), notices);
    }
};

// Runs with an event loop but no GUI. The moc include below is needed because the Q_OBJECT class
// is defined in a .cpp file.
QTEST_GUILESS_MAIN(ScannerLinkTest)
#include "test_scanner_link.moc"
