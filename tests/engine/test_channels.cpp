/*
 * Checks that calls cross from one side of a messenger to the other and that each comes back with
 * the right kind of answer. A test builds its own messenger, attaches channels of one name to the
 * App and Platform sides, invokes from App and runs the event loop until the reply is in. One test
 * skips the channel for sending and hands raw bytes to the messenger, to reach the decoding step.
 * As no messenger outlives its test, handlers do not leak from one to the next.
 */
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "engine/BinaryMessenger.h"
#include "engine/MethodChannel.h"

using engine::BinaryMessenger;
using engine::Json;
using engine::MethodChannel;
using engine::MethodResponse;

class ChannelsTest : public QObject {
    Q_OBJECT

private:
    // Invokes and waits for the one callback.
    static MethodResponse call(const MethodChannel &channel, const QString &method,
                               const Json &args = nullptr, int *calls = nullptr) {
        MethodResponse response;
        bool done = false;
        int count = 0;
        channel.invokeMethod(method, args, [&](const MethodResponse &r) {
            response = r;
            done = true;
            ++count;
        });
        // Runs the event loop for up to two seconds, since the reply cannot arrive while this
        // function blocks. On a timeout it only warns: the response keeps its default value and
        // the count stays 0, which a caller checking for exactly one call will notice.
        if (!QTest::qWaitFor([&] { return done; }, 2000)) {
            qWarning("no answer");
        }
        QTest::qWait(20);  // a second answer would show up here
        if (calls) {
            *calls = count;
        }
        return response;
    }

private Q_SLOTS:
    void answersAcrossSides_data() {
        QTest::addColumn<QString>("method");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("code");
        // The kind travels as an int, so the column needs no metatype for the enum.
        QTest::newRow("success") << "echo" << int(MethodResponse::Kind::Success) << "";
        QTest::newRow("error") << "fail" << int(MethodResponse::Kind::Error) << "boom";
        QTest::newRow("not implemented")
            << "unknown" << int(MethodResponse::Kind::NotImplemented) << "";
        QTest::newRow("answered later") << "later" << int(MethodResponse::Kind::Success) << "";
        QTest::newRow("answered twice") << "twice" << int(MethodResponse::Kind::Success) << "";
    }

    void answersAcrossSides() {
        QFETCH(QString, method);
        QFETCH(int, kind);
        QFETCH(QString, code);
        BinaryMessenger messenger;
        MethodChannel platform(&messenger, "t/c", BinaryMessenger::Side::Platform);
        MethodChannel app(&messenger, "t/c", BinaryMessenger::Side::App);
        platform.setMethodCallHandler([](const engine::MethodCall &c, engine::MethodResult r) {
            if (c.method == "echo") {
                r.success(c.arguments);
            } else if (c.method == "fail") {
                r.error("boom", "it broke", Json{{"x", 1}});
            } else if (c.method == "later") {
                // The result is copied into the timer's lambda and used after the handler has
                // returned, so it must remain able to answer on its own. The 30 ms delay is well
                // inside the two-second wait.
                QTimer::singleShot(30, [r] { r.success("late"); });
            } else if (c.method == "twice") {
                // The first answer wins: the caller must see the value 1 and a single callback,
                // with the 2 dropped.
                r.success(1);
                r.success(2);
            } else {
                r.notImplemented();
            }
        });
        int calls = 0;
        const Json args = {{"n", 18.0}, {"s", "x"}};
        const MethodResponse response = call(app, method, args, &calls);
        QCOMPARE(calls, 1);
        QCOMPARE(int(response.kind), kind);
        QCOMPARE(response.errorCode, code);
        if (method == "echo") {
            // Comparing the serialised text is strict about number form: 18.0 is a double without
            // a fraction, which could turn into an integer on the way.
            QCOMPARE(response.value.dump(), args.dump());
        }
        if (method == "twice") {
            QCOMPARE(response.value.get<int>(), 1);
        }
    }

    void aChannelWithoutHandlerIsNotImplemented() {
        BinaryMessenger messenger;
        MethodChannel app(&messenger, "t/none", BinaryMessenger::Side::App);
        // The handler on the same side must not answer its own side's calls.
        app.setMethodCallHandler(
            [](const engine::MethodCall &, engine::MethodResult r) { r.success(true); });
        // Only the App side has a handler, and it would report success. NotImplemented therefore
        // shows that the call was not routed back to its sender.
        QCOMPARE(int(call(app, "x").kind), int(MethodResponse::Kind::NotImplemented));
    }

    void deliveryIsAsynchronous() {
        BinaryMessenger messenger;
        MethodChannel platform(&messenger, "t/a", BinaryMessenger::Side::Platform);
        MethodChannel app(&messenger, "t/a", BinaryMessenger::Side::App);
        bool handled = false;
        platform.setMethodCallHandler([&](const engine::MethodCall &, engine::MethodResult r) {
            handled = true;
            r.success();
        });
        app.invokeMethod("x");
        // The event loop has not run since the call, so a handler invoked directly from
        // invokeMethod would already have set the flag. The next line runs the loop and lets the
        // delivery happen.
        QVERIFY(!handled);
        QTRY_VERIFY_WITH_TIMEOUT(handled, 1000);
    }

    void undecodableCallIsAnError() {
        BinaryMessenger messenger;
        MethodChannel platform(&messenger, "t/b", BinaryMessenger::Side::Platform);
        platform.setMethodCallHandler(
            [](const engine::MethodCall &, engine::MethodResult r) { r.success(); });
        // A marker that differs from any expected reply, so the wait below can tell that the
        // callback has run even if it delivers empty bytes.
        QByteArray reply = "unset";
        messenger.send(BinaryMessenger::Side::App, "t/b", "not json",
                       [&](const QByteArray &bytes) { reply = bytes; });
        QTRY_VERIFY_WITH_TIMEOUT(reply != "unset", 1000);
        const MethodResponse response = MethodChannel::decodeResponse(reply);
        QCOMPARE(int(response.kind), int(MethodResponse::Kind::Error));
        // The handler would have answered with success, so this code shows that the bad bytes were
        // turned into an error reply instead of being handled as a call.
        QCOMPARE(response.errorCode, QStringLiteral("bad_call"));
    }
};

QTEST_GUILESS_MAIN(ChannelsTest)
#include "test_channels.moc"
