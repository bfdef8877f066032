/*
 * Checks how Api::formdatarequest sends a multipart form and turns the answer into a handler call,
 * a notice or both. Most tests go through runForm, which sends the form to the test server, waits
 * for the completion and returns what was recorded. The reply route answers with a status and body
 * chosen in the path, while the echo route returns the request so that its parts and headers can
 * be compared. The tests share one multipart client and one stored token, both set up in
 * initTestCase, so a test that changes the client's time-out has to put it back.
 */
#include <QDateTime>
#include <QElapsedTimer>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <stdexcept>

#include "core/gateway/Api.h"
#include "core/gateway/HttpClientFactory.h"
#include "core/preferences/PrefStore.h"
#include "core/preferences/PrefUtils.h"
#include "support/GatewayHarness.h"

using nlohmann::ordered_json;
using namespace std::chrono_literals;

namespace {

// Must equal the body of the server's html reply, because the "raw 200 html" row compares the
// whole text.
const char *const kHtml = "<html><body><h1>Internal Server Error</h1></body></html>";

ordered_json echoed(const GatewayRun &run) {
    return run.last.isObject() ? run.last.json : ordered_json();
}

// A value that is not a string gives a null QString, where get would throw and hide which
// comparison failed.
QString str(const ordered_json &value) {
    return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString();
}

FormData simpleForm() {
    FormData form;
    form.addField("bussiness_id", "7");
    return form;
}

}  // namespace

class ApiFormDataTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

private Q_SLOTS:
    // Runs once before the tests, and a failure here keeps them from running. The token stored now
    // is the one partsAndHeadersArrive expects back as "Bearer tok-form".
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        PrefStore::init(m_dir.filePath("preferences.json"));
        PrefUtils::setToken(QStringLiteral("tok-form"));
        // Only the time-out row is about the time-out: the others get what a loaded machine
        // may take to answer.
        HttpClientFactory::multipartClient().setTransferTimeout(20s);
    }

    // Each row is one answer of the server and its expected outcome. With raw set, the body of a
    // 200 is handed over as it was decoded; without it, the body is read as a BaseResponse, whose
    // success value decides between a handler call and an error notice.
    void statusMapping_data() {
        QTest::addColumn<bool>("raw");
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("handlerCalls");
        QTest::addColumn<ApiReply>("expected");
        QTest::addColumn<QStringList>("notices");

        const ApiReply none = ApiReply::absent();  // unused when the handler is not called
        // Not the same as absent: the rows use the empty text for failures and unreadable records,
        // and absent for a raw 200 with no body.
        const ApiReply empty = ApiReply::emptyText();
        const QStringList quiet;
        const QString wrong = QStringLiteral("Something went wrong! Please try again.");

        QTest::newRow("raw 200 object") << true << replyPath(200, "json", R"({"status":true})") << 1
                                        << jsonReply(R"({"status":true})") << quiet;
        QTest::newRow("raw 200 empty")
            << true << replyPath(200, "empty") << 1 << ApiReply::absent() << quiet;
        // Markup is handed over as text on a 200 only in raw mode; the 500 and 404 rows with the
        // same body expect the empty text.
        QTest::newRow("raw 200 html") << true << replyPath(200, "html") << 1
                                      << ApiReply::fromText(QString::fromLatin1(kHtml)) << quiet;
        // With a record expected, an empty 200 gives a notice in place of the handler call, so a
        // caller learns of the end through the completion alone.
        QTest::newRow("record 200 empty")
            << false << replyPath(200, "empty") << 0 << none
            << QStringList{QStringLiteral("error:Something wrong at api side !")};
        // Only the first entry of the list is shown: "Bad GSTIN" appears and "x" is dropped.
        QTest::newRow("record success 0 with errors")
            << false << replyPath(200, "json", R"({"success":0,"error":["Bad GSTIN","x"]})") << 0
            << none << QStringList{QStringLiteral("error:Bad GSTIN")};
        // A null first entry still counts as an entry and shows as an empty notice; the general
        // text is for a list that is empty or not there, as the next two rows show.
        QTest::newRow("record success 0 with a null error")
            << false << replyPath(200, "json", R"({"success":0,"error":[null]})") << 0 << none
            << QStringList{QStringLiteral("error:")};
        QTest::newRow("record success 0 with no errors")
            << false << replyPath(200, "json", R"({"success":0,"error":[]})") << 0 << none
            << QStringList{QStringLiteral("error:") + wrong};
        QTest::newRow("record success 0 without an error key")
            << false << replyPath(200, "json", R"({"success":0})") << 0 << none
            << QStringList{QStringLiteral("error:") + wrong};
        // Built by hand and not parsed from the reply, so that the row checks the reading of the
        // record too.
        BaseResponse record;
        record.success = 1;
        record.data = ordered_json::parse(R"({"id":5,"rate":18.0})");
        QTest::newRow("record read")
            << false
            << replyPath(200, "json", R"({"success":1,"data":{"id":5,"rate":18.0},"error":null})")
            << 1 << ApiReply::fromBase(record) << quiet;
        // Not a record: one call with the empty text, and no snack bar.
        QTest::newRow("record 200 html") << false << replyPath(200, "html") << 1 << empty << quiet;
        // The success value has to be a number: the text "1" is not converted, so this is no
        // record.
        QTest::newRow("record with a text success")
            << false << replyPath(200, "json", R"({"success":"1"})") << 1 << empty << quiet;
        QTest::newRow("record from a list")
            << false << replyPath(200, "json", "[1]") << 1 << empty << quiet;
        // The error value has to be a list, so "no" does not reach a notice although success is 0.
        QTest::newRow("record with a text error list")
            << false << replyPath(200, "json", R"({"success":0,"error":"no"})") << 1 << empty
            << quiet;
        // For a 401 the message decides: this text is shown as a warning, while "Token expired" in
        // the next row stays silent. The handler gets the empty text both times.
        QTest::newRow("401 inactive account")
            << true
            << replyPath(401, "json", R"({"message":"User not found or account In active"})") << 1
            << empty << QStringList{QStringLiteral("warning:User not found or account In active")};
        QTest::newRow("401 other message")
            << true << replyPath(401, "json", R"({"message":"Token expired"})") << 1 << empty
            << quiet;
        // The 500, 400, 403 and 409 rows pass a JSON object on to the handler without a notice, so
        // the caller can read the error details itself.
        QTest::newRow("500 object") << true << replyPath(500, "json", R"({"status":false})") << 1
                                    << jsonReply(R"({"status":false})") << quiet;
        QTest::newRow("500 html") << true << replyPath(500, "html") << 1 << empty << quiet;
        // Unlike the empty 200 in record mode, an empty 500 does call the handler.
        QTest::newRow("500 empty") << false << replyPath(500, "empty") << 1 << empty << quiet;
        QTest::newRow("400 object") << true << replyPath(400, "json", R"({"message":"bad"})") << 1
                                    << jsonReply(R"({"message":"bad"})") << quiet;
        // Record mode makes no difference to an error status: the object arrives as plain JSON and
        // not as a BaseResponse.
        QTest::newRow("403 object") << false << replyPath(403, "json", R"({"a":1})") << 1
                                    << jsonReply(R"({"a":1})") << quiet;
        QTest::newRow("409 object") << true << replyPath(409, "json", R"({"b":2})") << 1
                                    << jsonReply(R"({"b":2})") << quiet;
        // A list is not an object, so the handler gets the empty text and not the body.
        QTest::newRow("422 list") << true << replyPath(422, "json", "[1]") << 1 << empty << quiet;
        // The notice for a 301 comes from the "error" key, while the 402, 404, 405 and 502 rows
        // take theirs from "message".
        QTest::newRow("301 error text")
            << true << replyPath(301, "json", R"({"error":"Moved away"})") << 1 << empty
            << QStringList{QStringLiteral("warning:Moved away")};
        QTest::newRow("301 html") << true << replyPath(301, "html") << 1 << empty << quiet;
        QTest::newRow("402 message")
            << true << replyPath(402, "json", R"({"message":"Plan expired"})") << 1 << empty
            << QStringList{QStringLiteral("warning:Plan expired")};
        QTest::newRow("404 message")
            << true << replyPath(404, "json", R"({"message":"No such bill"})") << 1 << empty
            << QStringList{QStringLiteral("warning:No such bill")};
        QTest::newRow("405 message") << false << replyPath(405, "json", R"({"message":"No"})") << 1
                                     << empty << QStringList{QStringLiteral("warning:No")};
        QTest::newRow("502 message") << true << replyPath(502, "json", R"({"message":"Down"})") << 1
                                     << empty << QStringList{QStringLiteral("warning:Down")};
        // A JSON object without a message falls back to the general text, but a body that is not
        // JSON, as in the next row, shows nothing.
        QTest::newRow("404 without a message") << true << replyPath(404, "json", "{}") << 1 << empty
                                               << QStringList{QStringLiteral("warning:") + wrong};
        QTest::newRow("404 html") << true << replyPath(404, "html") << 1 << empty << quiet;
        // The message is not shown here, unlike for a 404: a 418 ends silently in the empty text.
        QTest::newRow("418 object")
            << true << replyPath(418, "json", R"({"message":"tea"})") << 1 << empty << quiet;
        QTest::newRow("dropped connection")
            << true << replyPath(200, "drop") << 1 << empty << quiet;
        QTest::newRow("time-out") << false << replyPath(200, "silent") << 1 << empty << quiet;
    }

    void statusMapping() {
        QFETCH(bool, raw);
        QFETCH(QString, path);
        QFETCH(int, handlerCalls);
        QFETCH(ApiReply, expected);
        QFETCH(QStringList, notices);

        // The query is cut off first, or the last part would carry the body with it.
        // "test/gateway/reply/404/json?body=..." gives "404" as parts[3] and "json" as parts[4].
        const QStringList parts = path.section(QLatin1Char('?'), 0, 0).split(QLatin1Char('/'));
        const bool stalls = parts[4] == QLatin1String("silent");
        HttpClient &client = HttpClientFactory::multipartClient();
        if (stalls) {
            client.setTransferTimeout(400ms);
        }
        // A failed QVERIFY or QCOMPARE returns from the function at once, so only a guard is sure
        // to undo the 400 ms, which would otherwise cut short later requests through the shared
        // client.
        const auto restore = qScopeGuard([&client] { client.setTransferTimeout(20s); });
        QElapsedTimer clock;
        clock.start();
        const GatewayRun run = runForm(raw, HttpMethod::post, simpleForm(), path);
        QVERIFY(run.finished);
        QCOMPARE(run.handlerCalls, handlerCalls);
        // Without a call, run.last is still the default reply, and the row's expected value is a
        // mere filler.
        if (handlerCalls) {
            QCOMPARE(run.last, expected);
            // The status travels with the reply; a reply cut off or never sent has none.
            const bool answered = parts[4] != QLatin1String("drop") && !stalls;
            QCOMPARE(run.last.httpStatus, answered ? parts[3].toInt() : 0);
        }
        QCOMPARE(run.notices, notices);
        // The bound leaves room above the 400 ms limit yet lies below the 5 s that settle waits,
        // so a request that ends late fails here even though it did finish.
        if (stalls) {
            QVERIFY2(clock.elapsed() < 3000, "a stalled upload must end at its time-out");
        }
    }

    // Uses the empty 200 in record mode, which is known from the table to raise a notice. It
    // installs its own presenter because NoticeRecorder keeps the kind and text of a notice but
    // not its context.
    void snackBarsGoToTheScreenThatAsked() {
        QObject screen;
        QObject *shownOn = nullptr;
        setNoticePresenter([&](const Notice &notice) { shownOn = notice.context.data(); });
        auto run = std::make_shared<GatewayRun>();
        Api::formdatarequest("screen", &screen, false, HttpMethod::post, recordingHandler(run),
                             simpleForm(), replyPath(200, "empty"), recordingFinish(run));
        QVERIFY(settle(run));
        setNoticePresenter({});
        QCOMPARE(shownOn, &screen);
    }

    void partsAndHeadersArrive_data() { addBodyMethodRows(); }

    void partsAndHeadersArrive() {
        QFETCH(int, method);
        QFETCH(QString, name);
        const QString filePath = m_dir.filePath(QStringLiteral("logo \"shop\".png"));
        QFile file(filePath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The content holds line breaks and a line that starts like a boundary, so a wrong split
        // or a trimmed ending would change the 24 bytes checked below. The length is given
        // explicitly to match that count.
        file.write(QByteArray("\x89PNG\r\n--not-a-boundary\r\n", 24));
        file.close();

        FormData form;
        form.addField("name", QStringLiteral("Chai & Samosa — गली"));
        form.addFile("images[]", filePath);
        // Repeats the name of the part before it, so the two must arrive as separate parts in the
        // order they were added, one read from disk and one from memory.
        form.addBytes("images[]", "GIF89a", "b.gif");
        form.addField("mobile_no", "9876543210");

        // Raw mode, so that the echo arrives as the plain JSON object that echoed expects.
        const GatewayRun run = runForm(true, HttpMethod(method), form, "test/gateway/echo?x=1");
        QCOMPARE(run.handlerCalls, 1);
        const ordered_json echo = echoed(run);
        QCOMPARE(str(echo["method"]), name);
        QCOMPARE(str(echo["headers"]["authorization"]), QStringLiteral("Bearer tok-form"));
        QCOMPARE(str(echo["headers"]["product"]), QStringLiteral("2"));
        QCOMPARE(str(echo["headers"]["accept"]), QStringLiteral("application/json"));
        // The header names the boundary the body really uses.
        QVERIFY(str(echo["headers"]["content-type"]).startsWith("multipart/form-data"));
        QVERIFY(!str(echo["boundary"]).isEmpty());
        QVERIFY(str(echo["boundary"]) != QStringLiteral("50000"));
        QVERIFY(str(echo["headers"]["content-type"]).endsWith("boundary=" + str(echo["boundary"])));
        // Comparing the whole list catches a missing or repeated header as well as a wrong order.
        // It relies on ordered_json, which keeps the keys as they came where plain json would sort
        // them.
        QCOMPARE(headerOrder(echo["headers"]),
                 QStringList({"access-control-allow-origin", "accept", "authorization", "product",
                              "content-type"}));
        // Neither the token nor a boundary stays behind in the shared client.
        QVERIFY(HttpClientFactory::multipartClient().header("authorization").isNull());
        QVERIFY(HttpClientFactory::multipartClient().header("content-type").isNull());

        const ordered_json parts = echo["parts"];
        // Checked before the parts are indexed: a mismatch returns here, so parts[3] is not read
        // from a shorter list.
        QCOMPARE(int(parts.size()), 4);
        QCOMPARE(str(parts[0]["name"]), QStringLiteral("name"));
        QCOMPARE(str(parts[0]["value"]), QStringLiteral("Chai & Samosa — गली"));
        QCOMPARE(str(parts[1]["name"]), QStringLiteral("images[]"));
        // A quote in a file name cannot end the header parameter early.
        QCOMPARE(str(parts[1]["filename"]), QStringLiteral("logo %22shop%22.png"));
        QCOMPARE(str(parts[1]["contentType"]), QStringLiteral("image/png"));
        QCOMPARE(parts[1]["size"].get<int>(), 24);
        QCOMPARE(str(parts[2]["filename"]), QStringLiteral("b.gif"));
        QCOMPARE(str(parts[2]["value"]), QStringLiteral("GIF89a"));
        QCOMPARE(str(parts[3]["value"]), QStringLiteral("9876543210"));
    }

    void getSendsNothingAndCallsNoHandler() {
        // The time in milliseconds keeps requests of earlier runs out of the count, since the
        // server is asked about this marker alone.
        const QString marker = QStringLiteral("form%1").arg(QDateTime::currentMSecsSinceEpoch());
        const GatewayRun run = runForm(true, HttpMethod::get, simpleForm(),
                                       QStringLiteral("test/gateway/echo?marker=") + marker);
        QVERIFY(run.finished);
        QCOMPARE(run.handlerCalls, 0);
        // A silent handler does not prove that nothing was sent, so a second, ordinary request
        // asks the server how often it saw the marker. The completion has to run even though the
        // form was not sent.
        const GatewayRun seen =
            runRequest(HttpMethod::get, QStringLiteral("test/gateway/seen?marker=") + marker);
        QCOMPARE(echoed(seen)["count"].get<int>(), 0);
    }

    // The file is never created, so the form cannot be built in full. The handler still gets its
    // one call, with the same empty text as after a dropped connection, and the caller is not left
    // waiting.
    void anUnreadableFileEndsInTheEmptyText() {
        FormData form;
        form.addFile("image", m_dir.filePath("missing.jpg"));
        const GatewayRun run = runForm(true, HttpMethod::post, form, "test/gateway/echo");
        QCOMPARE(run.handlerCalls, 1);
        QCOMPARE(run.last, ApiReply::emptyText());
    }

    // An exception from the handler must not be taken for a failed request, which would call the
    // handler again with the empty text. The count goes up before the throw, and settle waits 30
    // ms past the completion, so a second call would make it 2. The completion has to run in spite
    // of the exception.
    void aThrowingHandlerIsCalledOnce() {
        auto run = std::make_shared<GatewayRun>();
        Api::formdatarequest("throws", nullptr, true, HttpMethod::post,
                             ApiHandler([run](const ApiReply &) {
                                 ++run->handlerCalls;
                                 throw std::runtime_error("handler failed");
                             }),
                             simpleForm(), "test/gateway/echo", recordingFinish(run));
        QVERIFY(settle(run));
        QCOMPARE(run->handlerCalls, 1);
    }
};

// Runs the tests with an event loop but no GUI. The moc file is included below because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(ApiFormDataTest)
#include "test_api_formdata.moc"
