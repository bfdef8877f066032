/*
 * Sends requests through Api to a local test server and checks what the handler receives, what
 * reached the server and what was logged. Most cases describe the wanted answer with replyPath,
 * run it with runRequest or runForm and inspect the GatewayRun that comes back. Cases that need
 * their own handler or reader call Api::request directly and wait with settle. The echo route
 * tells what a request looked like on arrival, and the seen route how many requests carried a
 * marker. Token, origin, transfer time-out and the log hooks are shared by the whole process, so a
 * test that changes one relies on init or its own clean-up to put it back.
 */
#include <QDateTime>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QScopeGuard>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>
#include <stdexcept>
#include <utility>

#include "core/gateway/Api.h"
#include "core/gateway/ApiEndPoints.h"
#include "core/gateway/HttpClientFactory.h"
#include "core/gateway/Urls.h"
#include "core/preferences/PrefStore.h"
#include "core/preferences/PrefUtils.h"
#include "support/GatewayHarness.h"

using nlohmann::ordered_json;
using namespace std::chrono_literals;

namespace {

// The html rows for 200 and 500 compare the reply text with this, so it has to equal the body the
// test server sends for "html".
const char *const kHtml = "<html><body><h1>Internal Server Error</h1></body></html>";

// The reply expected wherever a failure brings no body the caller may see.
ApiReply statusFalse() {
    return jsonReply(R"({"status":false})");
}

// An origin on 127.0.0.1 where nothing listens.
QString closedOrigin() {
    // Listening without a port number lets the system pick a free one; closing the server again
    // leaves a port where a connection is refused.
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    const quint16 port = server.serverPort();
    server.close();
    return QStringLiteral("http://127.0.0.1:%1/").arg(port);
}

// The JSON object the echo route answered with.
ordered_json echoed(const GatewayRun &run) {
    // Anything but an object gives a null value. Indexing that temporary yields null again, which
    // str() turns into an empty text, so a missing echo fails a comparison with expected text
    // instead of throwing.
    return run.last.isObject() ? run.last.json : ordered_json();
}

QString str(const ordered_json &value) {
    return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString();
}

// Qt takes a plain function as message handler, which cannot carry state, so the messages are
// gathered in a global. Tests clear it before they install the handler.
QStringList captured;
void captureMessages(QtMsgType, const QMessageLogContext &, const QString &message) {
    captured.append(message);
}

// Set from what installFilter returns. Qt already runs the new filter over the known categories
// during that call, so on the first install the pointer is still null there.
QLoggingCategory::CategoryFilter previousFilter = nullptr;
void enableApiDebug(QLoggingCategory *category) {
    // The earlier filter goes first, so that its rules cannot switch the debug messages off again
    // after they are enabled below.
    if (previousFilter) {
        previousFilter(category);
    }
    if (qstrcmp(category->categoryName(), "tandiro.api") == 0) {
        category->setEnabled(QtDebugMsg, true);
    }
}

}  // namespace

// The JSON client's transfer time-out until the guard goes. The suite keeps the app's own:
// on a loaded machine the shared test server may take longer than a short one to answer,
// and a reply given up for lost reads as no answer, whatever the case checks.
auto transferTimeoutFor(std::chrono::milliseconds timeout) {
    HttpClient &client = HttpClientFactory::jsonClient();
    // Read before the new value is set: the guard puts back what was in force, whatever that was.
    const std::chrono::milliseconds kept = client.transferTimeout();
    client.setTransferTimeout(timeout);
    // The caller has to keep the guard in a named variable. A discarded result is destroyed at
    // once and would restore the old time-out before the request starts.
    return qScopeGuard([&client, kept] { client.setTransferTimeout(kept); });
}

// Preferences are written to a file in m_dir, a temporary directory that is deleted together with
// the test object.
class ApiRequestTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

private Q_SLOTS:
    // Qt Test runs this once, before the first init(), so the store has its file by the time a
    // token is written.
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        PrefStore::init(m_dir.filePath("preferences.json"));
    }

    // Runs before each test function and each data row, so a token changed or removed by one case
    // does not reach the next.
    void init() { PrefUtils::setToken(QStringLiteral("tok-123")); }

    // The rows fix this mapping: 200, 201 and 204 pass their body on as it is. 500 and 502 do so
    // too, but an empty body gets a message. 400 and 422 pass on a JSON object, and otherwise give
    // status false. 401 gives an empty text whatever the body says. The other codes here, and
    // requests that got no answer, give status false.
    void statusMapping_data() {
        QTest::addColumn<QString>("origin");  // empty: the test server
        QTest::addColumn<QString>("path");
        QTest::addColumn<ApiReply>("expected");
        QTest::addColumn<int>("status");  // 0: none came

        const QString server;
        QTest::newRow("200 object keeps its numbers")
            << server << replyPath(200, "json", R"({"status":true,"n":18.0,"k":5})")
            << jsonReply(R"({"status":true,"n":18.0,"k":5})") << 200;
        QTest::newRow("200 list") << server << replyPath(200, "json", "[1,2]") << jsonReply("[1,2]")
                                  << 200;
        QTest::newRow("201 object")
            << server << replyPath(201, "json", R"({"id":7})") << jsonReply(R"({"id":7})") << 201;
        QTest::newRow("200 json text")
            << server << replyPath(200, "json", R"("hi")") << jsonReply(R"("hi")") << 200;
        QTest::newRow("200 empty")
            << server << replyPath(200, "empty") << ApiReply::absent() << 200;
        QTest::newRow("204 empty")
            << server << replyPath(204, "empty") << ApiReply::absent() << 204;
        QTest::newRow("200 html") << server << replyPath(200, "html")
                                  << ApiReply::fromText(QString::fromLatin1(kHtml)) << 200;
        QTest::newRow("500 html") << server << replyPath(500, "html")
                                  << ApiReply::fromText(QString::fromLatin1(kHtml)) << 500;
        QTest::newRow("500 empty")
            << server << replyPath(500, "empty")
            << jsonReply(R"({"status":false,"message":"Internal Server Error"})") << 500;
        QTest::newRow("500 object") << server << replyPath(500, "json", R"({"status":false,"x":1})")
                                    << jsonReply(R"({"status":false,"x":1})") << 500;
        QTest::newRow("502 list") << server << replyPath(502, "json", "[3]") << jsonReply("[3]")
                                  << 502;
        // The filled-in message is the one of a 500, although the status reported stays 502.
        QTest::newRow("502 empty")
            << server << replyPath(502, "empty")
            << jsonReply(R"({"status":false,"message":"Internal Server Error"})") << 502;
        QTest::newRow("401 object") << server << replyPath(401, "json", R"({"message":"no"})")
                                    << ApiReply::emptyText() << 401;
        // This header makes Qt treat the reply as a request to log in, a different path from a
        // plain 401, yet the result must be the same. The header is percent-encoded because it
        // travels inside the query of the test path.
        QTest::newRow("401 asking for credentials")
            << server
            << replyPath(401, "json", "{}",
                         QStringLiteral("header=") + QString::fromLatin1(QUrl::toPercentEncoding(
                                                         "WWW-Authenticate: Basic realm=\"api\"")))
            << ApiReply::emptyText() << 401;
        QTest::newRow("401 empty")
            << server << replyPath(401, "empty") << ApiReply::emptyText() << 401;
        QTest::newRow("400 object") << server << replyPath(400, "json", R"({"message":"bad"})")
                                    << jsonReply(R"({"message":"bad"})") << 400;
        QTest::newRow("400 html") << server << replyPath(400, "html") << statusFalse() << 400;
        QTest::newRow("403 object")
            << server << replyPath(403, "json", R"({"status":false})") << statusFalse() << 403;
        QTest::newRow("409 list") << server << replyPath(409, "json", "[1]") << statusFalse()
                                  << 409;
        QTest::newRow("422 object") << server << replyPath(422, "json", R"({"errors":["a"]})")
                                    << jsonReply(R"({"errors":["a"]})") << 422;
        QTest::newRow("422 empty") << server << replyPath(422, "empty") << statusFalse() << 422;
        QTest::newRow("404 object")
            << server << replyPath(404, "json", R"({"message":"gone"})") << statusFalse() << 404;
        QTest::newRow("405 object")
            << server << replyPath(405, "json", "{}") << statusFalse() << 405;
        QTest::newRow("503 html") << server << replyPath(503, "html") << statusFalse() << 503;
        // The reported status must be 301 itself. A followed redirect would report what happened
        // at the other address instead.
        QTest::newRow("301 to another origin is not")
            << server
            << replyPath(301, "empty", {}, QStringLiteral("location=http%3A%2F%2F127.0.0.1%3A9%2F"))
            << statusFalse() << 301;
        QTest::newRow("dropped connection")
            << server << replyPath(200, "drop") << statusFalse() << 0;
        // No answer comes, so the request ends through the client's own time-out, which
        // statusMapping shortens to 400 ms for this row.
        QTest::newRow("time-out") << server << replyPath(200, "silent") << statusFalse() << 0;
        // The answer is held back for 150 ms, well within the 2000 ms this row allows.
        QTest::newRow("slow but within the time-out")
            << server << replyPath(200, "json", R"({"late":true})", QStringLiteral("delay=150"))
            << jsonReply(R"({"late":true})") << 200;
        QTest::newRow("nothing listening")
            << closedOrigin() << QStringLiteral("test/gateway/echo") << statusFalse() << 0;
    }

    void statusMapping() {
        QFETCH(QString, origin);
        QFETCH(QString, path);
        QFETCH(ApiReply, expected);
        QFETCH(int, status);
        Urls::setOrigin(origin);
        // Only the cases about the time-out wait less than the app does.
        const QByteArray tag(QTest::currentDataTag());
        // The guard lives until the function returns, so the old time-out comes back even when a
        // failed check leaves early.
        const auto wait = transferTimeoutFor(tag == "time-out"        ? 400ms
                                             : tag.startsWith("slow") ? 2000ms
                                                                      : HttpTimeouts::json);

        QElapsedTimer clock;
        clock.start();
        const GatewayRun run = runRequest(HttpMethod::get, path);
        // Reset before the first check: a failed QCOMPARE returns from the function, and later
        // rows would then still go to this row's origin.
        Urls::setOrigin({});

        QVERIFY(run.finished);
        QCOMPARE(run.handlerCalls, 1);
        QCOMPARE(run.last, expected);
        // Needs its own check, because the same expected reply serves several codes: statusFalse()
        // stands for 403, 404 and 503 alike.
        QCOMPARE(run.last.httpStatus, status);
        QVERIFY(run.notices.isEmpty());
        QVERIFY2(clock.elapsed() < 3000, "a stalled request must end at its time-out");
        // The JSON library treats 18 and 18.0 as equal, so the comparison above would pass even if
        // the fraction had been lost. The types are therefore checked for the one row that has
        // both kinds of number.
        if (QByteArray(QTest::currentDataTag()).startsWith("200 object")) {
            // Whole numbers stay apart from numbers written with a fraction.
            QVERIFY(run.last.json["n"].is_number_float());
            QVERIFY(run.last.json["k"].is_number_integer());
        }
    }

    // The server reads a write and drops the connection before answering: Qt would send it
    // once more on a new connection, and the server would apply it twice.
    void aWriteWhoseReplyIsLostReachesTheServerOnce_data() {
        QTest::addColumn<int>("method");
        QTest::addColumn<bool>("form");
        QTest::newRow("post") << int(HttpMethod::post) << false;
        QTest::newRow("put") << int(HttpMethod::put) << false;
        QTest::newRow("patch") << int(HttpMethod::patch) << false;
        QTest::newRow("delete") << int(HttpMethod::delete_) << false;
        QTest::newRow("form post") << int(HttpMethod::post) << true;
        QTest::newRow("form put") << int(HttpMethod::put) << true;
    }
    void aWriteWhoseReplyIsLostReachesTheServerOnce() {
        QFETCH(int, method);
        QFETCH(bool, form);
        // Method, form flag and the time in milliseconds make the marker unique, so the count
        // asked for at the end covers this write alone, even when a server is used for several
        // runs.
        const QString marker = QStringLiteral("lost-%1-%2-%3")
                                   .arg(method)
                                   .arg(form)
                                   .arg(QDateTime::currentMSecsSinceEpoch());
        const QString path = replyPath(200, "drop", {}, QStringLiteral("marker=") + marker);
        GatewayRun run;
        if (form) {
            FormData fields;
            fields.addField(QStringLiteral("amount"), QStringLiteral("1234.56"));
            fields.addBytes(QStringLiteral("document_image"), QByteArray(70000, 'x'),
                            QStringLiteral("slip.png"));
            run = runForm(true, HttpMethod(method), fields, path);
            // A lost form reply reads as an empty text, while a lost JSON reply reads as status
            // false in the other branch.
            QCOMPARE(run.last, ApiReply::emptyText());
        } else {
            run = runRequest(HttpMethod(method), path, {{"amount", "1234.56"}});
            QCOMPARE(run.last, statusFalse());
        }
        QCOMPARE(run.handlerCalls, 1);
        QCOMPARE(run.last.httpStatus, 0);
        QVERIFY(!run.last.answered);
        // Asks the server itself. A count of 0 would mean the write never arrived, 2 that it was
        // sent again.
        const GatewayRun seen =
            runRequest(HttpMethod::get, QStringLiteral("test/gateway/seen?marker=") + marker);
        QCOMPARE(echoed(seen)["count"].get<int>(), 1);
    }

    // Which replies leave a write's outcome unknown: the ones that say nothing readable.
    void answeredTellsAReplyFromNoReadableAnswer_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("answered");
        QTest::newRow("200 json") << replyPath(200, "json", R"({"status":true})") << true;
        QTest::newRow("422 json") << replyPath(422, "json", R"({"status":false})") << true;
        QTest::newRow("500 json") << replyPath(500, "json", R"({"message":"x"})") << true;
        // A 404 counts as an answer even with an empty body, whereas a 500, 503 or 401 without one
        // does not.
        QTest::newRow("404 empty") << replyPath(404, "empty") << true;
        QTest::newRow("500 empty") << replyPath(500, "empty") << false;
        QTest::newRow("502 html") << replyPath(502, "html") << false;
        QTest::newRow("503 empty") << replyPath(503, "empty") << false;
        QTest::newRow("401 empty") << replyPath(401, "empty") << false;
        QTest::newRow("dropped") << replyPath(200, "drop") << false;
    }
    void answeredTellsAReplyFromNoReadableAnswer() {
        QFETCH(QString, path);
        QFETCH(bool, answered);
        // Each path is requested twice, as JSON and as a form, because both kinds of request have
        // to judge the reply alike.
        QCOMPARE(runRequest(HttpMethod::post, path).last.answered, answered);
        QCOMPARE(runForm(true, HttpMethod::post, FormData(), path).last.answered, answered);
    }

    void redirectsAreNotFollowed_data() {
        QTest::addColumn<int>("method");
        QTest::addColumn<int>("status");
        const std::pair<HttpMethod, const char *> methods[] = {
            {HttpMethod::get, "GET"}, {HttpMethod::post, "POST"}, {HttpMethod::put, "PUT"}};
        for (const auto &[method, name] : methods) {
            // Three methods and four codes give twelve rows, named like "POST 307".
            for (const int status : {301, 302, 307, 308}) {
                QTest::addRow("%s %d", name, status) << int(method) << status;
            }
        }
    }

    // A followed 301 or 302 re-sends a write as a GET, and the GET's reply would reach
    // the caller as the write's answer.
    void redirectsAreNotFollowed() {
        QFETCH(int, method);
        QFETCH(int, status);
        const QString marker = QStringLiteral("moved-%1-%2-%3")
                                   .arg(method)
                                   .arg(status)
                                   .arg(QDateTime::currentMSecsSinceEpoch());
        // The redirect points to the echo route with the marker in its query. The first request
        // holds the marker only inside its encoded location value, so it is not counted under it;
        // a followed redirect would be.
        const QByteArray target = "/api/test/gateway/echo?marker=" + marker.toUtf8();
        const GatewayRun run =
            runRequest(HttpMethod(method),
                       replyPath(status, "json", R"({"status":true})",
                                 QStringLiteral("location=") +
                                     QString::fromLatin1(QUrl::toPercentEncoding(target))),
                       {{"qty", 2}});
        QCOMPARE(run.handlerCalls, 1);
        // The body says status true, but it came with a redirect code, so the caller must not see
        // it as success.
        QCOMPARE(run.last, statusFalse());
        const GatewayRun seen =
            runRequest(HttpMethod::get, QStringLiteral("test/gateway/seen?marker=") + marker);
        QCOMPARE(echoed(seen)["count"].get<int>(), 0);
    }

    void headersCarryTheTokenOfTheMomentTheRequestStarted() {
        auto first = std::make_shared<GatewayRun>();
        // This request is started but not yet awaited. The token changes before its reply is
        // handled, so finding tok-123 in the echo shows that the header was fixed at the start.
        Api::request("first", HttpMethod::get, recordingHandler(first), {}, "test/gateway/echo",
                     recordingFinish(first));
        PrefUtils::setToken("tok-456");
        const GatewayRun second = runRequest(HttpMethod::get, "test/gateway/echo");
        QVERIFY(settle(first));

        const ordered_json h1 = echoed(*first)["headers"];
        QCOMPARE(str(h1["authorization"]), QStringLiteral("Bearer tok-123"));
        QCOMPARE(str(h1["product"]), QStringLiteral("2"));
        QCOMPARE(str(h1["accept"]), QStringLiteral("application/json"));
        QCOMPARE(str(h1["content-type"]), QStringLiteral("application/json"));
        QCOMPARE(str(echoed(second)["headers"]["authorization"]), QStringLiteral("Bearer tok-456"));
        QCOMPARE(headerOrder(h1), QStringList({"content-type", "access-control-allow-origin",
                                               "accept", "authorization", "product"}));
        // The token travels on its request alone, never in the shared clients.
        QVERIFY(HttpClientFactory::jsonClient().header("authorization").isNull());
        QVERIFY(HttpClientFactory::multipartClient().header("authorization").isNull());
    }

    void withoutATokenTheHeaderIsBearerAlone() {
        // init() has just stored a token, so it has to be removed here; the next case gets it back
        // the same way.
        PrefStore::remove("token");
        const GatewayRun run = runRequest(HttpMethod::get, "test/gateway/echo");
        QCOMPARE(run.handlerCalls, 1);
        // The server trims the blank after "Bearer", as HTTP allows.
        QCOMPARE(str(echoed(run)["headers"]["authorization"]), QStringLiteral("Bearer"));
    }

    void getMergesParametersIntoThePathsQuery() {
        // The outer braces become an object because each entry is a pair that starts with a text.
        // {1, "two"} starts with a number, so it becomes a list.
        const ordered_json params = {
            {"b", 2}, {"c", "x y&z=#+"}, {"d", true}, {"list", {1, "two"}}, {"e", 1.5}};
        const GatewayRun run = runRequest(HttpMethod::get, "test/gateway/echo?a=1", params);
        // The path's own parameter comes first, then the others in their given order, all of them
        // as text. The value of "c" must be encoded: a bare "&" would start a new parameter, "#"
        // would end the query and "+" could be read as a blank.
        const ordered_json query = echoed(run)["query"];
        QCOMPARE(
            QString::fromStdString(query.dump()),
            QStringLiteral(
                R"({"a":"1","b":"2","c":"x y&z=#+","d":"true","list":["1","two"],"e":"1.5"})"));
        // The parameters of a GET go into the URL and its body stays empty.
        QCOMPARE(str(echoed(run)["raw"]), QString());

        // With no parameters to add, the path is sent unchanged, without a trailing "&".
        const GatewayRun bare = runRequest(HttpMethod::get, "test/gateway/echo?a=1");
        QCOMPARE(str(echoed(bare)["url"]), QStringLiteral("/api/test/gateway/echo?a=1"));
        // A path without a query gets its "?" from the first parameter.
        const GatewayRun none = runRequest(HttpMethod::get, "test/gateway/echo", {{"k", "v"}});
        QCOMPARE(str(echoed(none)["url"]), QStringLiteral("/api/test/gateway/echo?k=v"));
        // A null parameter is not dropped: its key is sent without "=", so k = null and j = "1"
        // give "?k&j=1".
        const GatewayRun unset =
            runRequest(HttpMethod::get, "test/gateway/echo", {{"k", nullptr}, {"j", "1"}});
        QCOMPARE(str(echoed(unset)["url"]), QStringLiteral("/api/test/gateway/echo?k&j=1"));
    }

    // The shared rows supply the "method" and "name" columns fetched in the test below.
    void otherMethodsSendOneJsonObject_data() { addBodyMethodRows(); }

    void otherMethodsSendOneJsonObject() {
        QFETCH(int, method);
        QFETCH(QString, name);
        const ordered_json params = {{"name", "Chai & Co"}, {"qty", 2}, {"rate", 18.0}};
        const GatewayRun run = runRequest(HttpMethod(method), "test/gateway/echo?keep=1", params);
        QCOMPARE(run.handlerCalls, 1);
        const ordered_json echo = echoed(run);
        QCOMPARE(str(echo["method"]), name);
        // The text is compared exactly: keys in the given order, "&" unescaped and 18.0 still with
        // its fraction. The query of the path stays in the URL and is not mixed into this body.
        QCOMPARE(str(echo["raw"]), QStringLiteral(R"({"name":"Chai & Co","qty":2,"rate":18.0})"));
        QCOMPARE(str(echo["url"]), QStringLiteral("/api/test/gateway/echo?keep=1"));
        QCOMPARE(str(echo["headers"]["content-type"]), QStringLiteral("application/json"));

        // Null parameters still send an empty object, not an empty body or the word null.
        const GatewayRun empty = runRequest(HttpMethod(method), "test/gateway/echo", nullptr);
        QCOMPARE(str(echoed(empty)["raw"]), QStringLiteral("{}"));
    }

    void encodedPathValuesStayOneSegment() {
        // The value holds each character that could break out of a segment: "/", "?", "&" and "#".
        // Once the slashes are encoded, the ".." between them is ordinary text and may stay.
        const QString id = PathValue(QStringLiteral("7/../x?y=1&z#w")).segment();
        const GatewayRun run = runRequest(HttpMethod::get, "test/gateway/echo/" + id);
        QCOMPARE(str(echoed(run)["path"]),
                 QStringLiteral("/api/test/gateway/echo/7%2F..%2Fx%3Fy%3D1%26z%23w"));
        QVERIFY(echoed(run)["query"] == ordered_json::object());

        // A dot segment would climb out of the path: it is never sent.
        const QString marker = QStringLiteral("dots%1").arg(QDateTime::currentMSecsSinceEpoch());
        // Three ways to write a dot segment: as an escaped value, percent-encoded by hand and as a
        // single dot. URL rules read "%2E%2E" as "..", so encoding the dots does not help.
        for (const QString &climbing :
             {QStringLiteral("test/gateway/echo/") + PathValue("..").segment(),
              QStringLiteral("test/gateway/x/%2E%2E/echo"),
              QStringLiteral("test/gateway/./echo")}) {
            const GatewayRun refused =
                runRequest(HttpMethod::get, climbing + QStringLiteral("?marker=") + marker);
            // A refused request still calls its handler once, so the caller is not left waiting.
            QCOMPARE(refused.handlerCalls, 1);
            QCOMPARE(refused.last, statusFalse());
        }
        // Status false alone could also come from the server. A count of 0 for the marker shows
        // that nothing was sent.
        const GatewayRun seen =
            runRequest(HttpMethod::get, QStringLiteral("test/gateway/seen?marker=") + marker);
        QCOMPARE(echoed(seen)["count"].get<int>(), 0);
    }

    void aThrowingHandlerIsNotCalledAgain() {
        auto run = std::make_shared<GatewayRun>();
        // The call is counted before the throw, so a second call, say with an error reply after
        // the failure, would bring the count to 2. The completion must still come, since settle
        // waits for it.
        Api::request("throws", HttpMethod::get, ApiHandler([run](const ApiReply &) {
                         ++run->handlerCalls;
                         throw std::runtime_error("handler failed");
                     }),
                     {}, replyPath(200, "json", R"({"status":true})"), recordingFinish(run));
        QVERIFY(settle(run));
        QCOMPARE(run->handlerCalls, 1);
    }

    void aHandlerWhoseContextIsGoneIsSkipped() {
        auto run = std::make_shared<GatewayRun>();
        auto *screen = new QObject;
        Api::request("closed screen", HttpMethod::get,
                     ApiHandler(screen, [run](const ApiReply &) { ++run->handlerCalls; }), {},
                     "test/gateway/echo", recordingFinish(run));
        // Deleted before the event loop is entered again, so the reply arrives when its context is
        // already gone. The handler is skipped, but the completion still has to come.
        delete screen;
        QVERIFY(settle(run));
        QCOMPARE(run->handlerCalls, 0);
    }

    void logsHoldNoSecrets() {
        PrefUtils::setToken("SECRET-TOKEN-XYZ");
        captured.clear();
        // The filter is needed for the debug messages of this category to be issued at all; the
        // handler then collects them.
        previousFilter = QLoggingCategory::installFilter(enableApiDebug);
        const QtMessageHandler previous = qInstallMessageHandler(captureMessages);

        // Secrets in a JSON body, at the top level and one level down. The mobile number is no
        // secret and serves as the counter-check below.
        runRequest(HttpMethod::post, "test/gateway/echo?lean=1",
                   {{"mobile_no", "9876543210"},
                    {"otp", "112358"},
                    {"account_no", "123456789012"},
                    {"nested", {{"session_token", "SESS-1"}}}});
        // Here the secrets sit in the URL: otp is written in the path, and fcm is merged into the
        // query from the parameters.
        runRequest(HttpMethod::get, "test/gateway/echo?lean=1&otp=777111", {{"fcm", "PUSH-1"}});
        FormData form;
        form.addField("otp", "555444");
        form.addField("mobile_no", "9876543210");
        runForm(true, HttpMethod::post, form, "test/gateway/echo");
        runRequest(HttpMethod::get, replyPath(500, "html"));
        // A failing request whose path carries an otp, so error messages that name the path are
        // covered as well.
        runRequest(HttpMethod::get, replyPath(404, "html", {}, QStringLiteral("otp=777111")));

        // Both hooks are restored before the checks, as a failed check returns early and would
        // leave them in place for the tests that follow.
        qInstallMessageHandler(previous);
        QLoggingCategory::installFilter(previousFilter);

        const QString all = captured.join(QLatin1Char('\n'));
        // These checks come first because an empty log would hold no secrets either. They show
        // that replies, bodies and errors were really logged.
        QVERIFY(all.contains(QLatin1String("test Api Final Response : ")));
        QVERIFY(all.contains(QLatin1String("body>>>>>>")));
        QVERIFY(all.contains(QLatin1String("API Error: ")));
        QVERIFY(all.contains(QLatin1String("9876543210")));  // what is not secret still shows
        for (const char *secret : {"SECRET-TOKEN-XYZ", "112358", "123456789012", "SESS-1", "777111",
                                   "PUSH-1", "555444"}) {
            QVERIFY2(!all.contains(QLatin1String(secret)), secret);
        }
    }

    // Bodies this large are decoded on a worker: the mapping, one handler call on the UI
    // thread before the completion, and the context rule all hold as for small ones.
    void aReplyDecodedOnAWorkerIsMappedAlike_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("whole");  // the handler gets the padded body itself
        QTest::newRow("200") << 200 << true;
        QTest::newRow("500") << 500 << true;
        QTest::newRow("422") << 422 << true;
        // The body of a 404 is not passed on, so its size cannot be checked; status false is
        // expected instead.
        QTest::newRow("404") << 404 << false;
    }
    void aReplyDecodedOnAWorkerIsMappedAlike() {
        QFETCH(int, status);
        QFETCH(bool, whole);
        auto run = std::make_shared<GatewayRun>();
        QThread *uiThread = QThread::currentThread();
        bool onUiThread = false;
        bool handledFirst = false;
        // The flags are captured by reference, so the request has to be over before this function
        // returns; settle waits for that.
        Api::request(QStringLiteral("test Api"), HttpMethod::get,
                     ApiHandler([&, run](const ApiReply &reply) {
                         onUiThread = QThread::currentThread() == uiThread;
                         // recordingFinish sets "finished". If it is still false here, the handler
                         // ran before the completion.
                         handledFirst = !run->finished;
                         ++run->handlerCalls;
                         run->last = reply;
                     }),
                     nullptr,
                     replyPath(status, "json", R"({"status":true})", QStringLiteral("pad=40000")),
                     recordingFinish(run));
        QVERIFY(settle(run, 20000));
        QCOMPARE(run->handlerCalls, 1);
        QVERIFY(onUiThread);
        QVERIFY(handledFirst);
        // "pad=40000" makes the server add a "rows" list of that length, so its size shows that
        // the large body arrived complete.
        if (whole) {
            QCOMPARE(int(run->last.json["rows"].size()), 40000);
        } else {
            QCOMPARE(run->last, statusFalse());
        }
    }

    // The reader runs where the body was decoded and hands its result to the handler.
    void aReaderRunsWhereTheReplyWasDecoded_data() {
        // The size of the body decides the thread: 40000 rows are decoded on a worker, one row on
        // the UI thread.
        QTest::addColumn<QString>("pad");
        QTest::addColumn<bool>("onWorker");
        QTest::newRow("large body") << "pad=40000" << true;
        QTest::newRow("small body") << "pad=1" << false;
    }
    void aReaderRunsWhereTheReplyWasDecoded() {
        QFETCH(QString, pad);
        QFETCH(bool, onWorker);
        auto run = std::make_shared<GatewayRun>();
        QThread *uiThread = QThread::currentThread();
        // Starts at -1, which would remain if the reader never ran. It is atomic because the
        // reader may write it on a worker while the test reads it on its own thread.
        auto readOnWorker = std::make_shared<std::atomic<int>>(-1);
        std::optional<int> rowsSeen;
        Api::request(QStringLiteral("test Api"), HttpMethod::get,
                     ApiHandler([&rowsSeen, run](const ApiReply &reply) {
                         ++run->handlerCalls;
                         if (reply.read) {
                             // The result is held without its type, so this cast must name the
                             // type the reader stored: a const int.
                             rowsSeen = *static_cast<const int *>(reply.read.get());
                         }
                         run->last = reply;
                     }),
                     nullptr, replyPath(200, "json", R"({"status":true})", pad),
                     Api::Reader([uiThread, readOnWorker](ApiReply &reply) {
                         *readOnWorker = QThread::currentThread() != uiThread ? 1 : 0;
                         // The rows are counted before the JSON is dropped; in the other order the
                         // count would be 0.
                         reply.read = std::make_shared<const int>(int(reply.json["rows"].size()));
                         reply.json = nullptr;
                     }),
                     recordingFinish(run));
        QVERIFY(settle(run, 20000));
        QCOMPARE(run->handlerCalls, 1);
        QCOMPARE(readOnWorker->load(), onWorker ? 1 : 0);
        QCOMPARE(rowsSeen.value_or(-1), onWorker ? 40000 : 1);
        // The reader emptied the JSON, so null here shows that the handler received the reply as
        // the reader left it.
        QVERIFY(run->last.json.is_null());
    }

    void aWorkerReplyToAClosedContextIsSkipped() {
        auto run = std::make_shared<GatewayRun>();
        auto *screen = new QObject;
        Api::request(QStringLiteral("test Api"), HttpMethod::get,
                     ApiHandler(screen, [run](const ApiReply &) { ++run->handlerCalls; }), nullptr,
                     replyPath(200, "json", R"({"status":true})", QStringLiteral("pad=40000")),
                     recordingFinish(run));
        // Unlike the small-body case above, the event loop runs once before the context is
        // deleted, so the request is already under way.
        QCoreApplication::processEvents();  // the request is out
        delete screen;
        QVERIFY(settle(run, 20000));
        QCOMPARE(run->handlerCalls, 0);
    }

    void aLargeReplyIsLoggedCutAndRedacted() {
        captured.clear();
        previousFilter = QLoggingCategory::installFilter(enableApiDebug);
        const QtMessageHandler previous = qInstallMessageHandler(captureMessages);
        const GatewayRun run =
            runRequest(HttpMethod::get,
                       replyPath(200, "json", R"({"status":true,"session_token":"BIG-SECRET"})",
                                 QStringLiteral("pad=5000")));
        // As in the other log test, the hooks go back before anything is checked.
        qInstallMessageHandler(previous);
        QLoggingCategory::installFilter(previousFilter);

        QCOMPARE(run.handlerCalls, 1);
        QVERIFY(run.last.json.is_object() && run.last.json.contains("rows"));
        QCOMPARE(int(run.last.json["rows"].size()), 5000);  // the handler gets it whole
        const QString prefix = QStringLiteral("test Api Final Response : ");
        QString line;
        // Keeps the text of the last matching message without its prefix, so the length below
        // counts the logged value alone. as_const keeps the loop from detaching the shared list.
        for (const QString &message : std::as_const(captured)) {
            if (message.startsWith(prefix)) {
                line = message.mid(prefix.size());
            }
        }
        // The cut text has 4000 characters and the dots add three.
        QCOMPARE(line.size(), 4003);
        QVERIFY(line.endsWith(QLatin1String("...")));
        // Secrets are hidden both at the top level and inside the rows, and the text before the
        // cut is still plain JSON in its original key order.
        const QLatin1String start(
            R"({"status":true,"session_token":"<hidden>","rows":[{"n":0,"otp":"<hidden>"},)");
        QVERIFY(line.startsWith(start));
        QVERIFY(!line.contains(QLatin1String("BIG-SECRET")));
        QVERIFY(!line.contains(QLatin1String("PAD-OTP")));
    }
};

QTEST_GUILESS_MAIN(ApiRequestTest)
#include "test_api_request.moc"
