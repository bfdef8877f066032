/*
 * Checks how a pellumo link travels from a launch of the program to the application.
 * SingleInstance lets the first process hold a lock and a local socket, to which later launches
 * hand their links; the split functions take the link out of the command line before Qt sees it;
 * DeepLinksPlugin passes links on over a method channel. Some tests run these pieces inside this
 * process, with the later launch in a thread, and two start the real Tandiro program, found
 * through TANDIRO_BIN. Wherever both sides live in this process, the waits must keep this thread's
 * event loop running, or the first instance could not answer.
 */
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalSocket>
#include <QLockFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <chrono>
#include <csignal>

#include "engine/BinaryMessenger.h"
#include "engine/ChannelNames.h"
#include "engine/PluginRegistrar.h"
#include "runner/plugins/deep_links/DeepLinksPlugin.h"
#include "runner/plugins/deep_links/LaunchCommandLine.h"
#include "runner/plugins/deep_links/SingleInstance.h"

using engine::Json;
using runner::DeepLinksPlugin;
using runner::SingleInstance;

namespace {

// A later launch in a thread of its own: its hand-over blocks, the first instance
// answers on this thread's event loop.
SingleInstance::Role launchLater(
    const SingleInstance::Location &location, const QStringList &links, QString *error,
    std::chrono::milliseconds timeout = SingleInstance::kDefaultHandOverTimeout) {
    // Starts as Failed, so a launch that never gets to report is not mistaken for a success.
    SingleInstance::Role role = SingleInstance::Role::Failed;
    bool done = false;
    QThread *thread = QThread::create([&] {
        // Built inside the thread, so that it and any socket it makes belong to the thread that
        // uses them.
        SingleInstance later(location);
        later.setHandOverTimeout(timeout);
        role = later.start(links, error);
        done = true;
    });
    thread->start();
    // Waits by running events: the first instance lives on this thread, and blocking here would
    // leave the later launch without its answer.
    if (!QTest::qWaitFor([&] { return done; }, 10000)) {
        qWarning("the later launch did not finish");
    }
    // Comes after the warning as well: the thread writes to locals of this function, and a QThread
    // must not be deleted while it runs.
    thread->wait();
    delete thread;
    return role;
}

// Adds to the caller's buffer and searches all of it, so a text split over two reads is still
// found. The wait also ends when the process exits, which saves the full time-out after a crash;
// the last check then decides whether the text had come.
bool waitForOutput(QProcess &process, const QByteArray &text, QByteArray &seen, int ms) {
    return QTest::qWaitFor(
               [&] {
                   seen += process.readAllStandardError();
                   return seen.contains(text) || process.state() == QProcess::NotRunning;
               },
               ms) &&
           seen.contains(text);
}

// Plays the application's end of the channel. Calls from the plugin are logged in events and
// answered with success, and call() sends one the other way.
struct AppSide {
    // Declared before channel, which is built with its address; members are made in the order they
    // are declared.
    engine::BinaryMessenger messenger;
    engine::MethodChannel channel{&messenger, QLatin1String(engine::channels::kDeepLinks),
                                  engine::BinaryMessenger::Side::App};
    QList<std::pair<QString, Json>> events;

    AppSide() {
        channel.setMethodCallHandler(
            [this](const engine::MethodCall &call, engine::MethodResult result) {
                events.append({call.method, call.arguments});
                result.success();
            });
    }
    // Turns the asynchronous answer into a return value by running events for up to 2 seconds.
    // Without an answer it warns and returns a default response, so the caller's own check has to
    // fail.
    engine::MethodResponse call(const QString &method) {
        engine::MethodResponse response;
        bool done = false;
        channel.invokeMethod(method, nullptr, [&](const engine::MethodResponse &r) {
            response = r;
            done = true;
        });
        if (!QTest::qWaitFor([&] { return done; }, 2000)) {
            qWarning("no answer to %s", qPrintable(method));
        }
        return response;
    }
};

}  // namespace

class DeepLinksTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    // Names the socket and lock of one test: "a" gives a.sock and a.lock in the temporary
    // directory. The tests use different names, so none meets another's files.
    SingleInstance::Location location(const QString &name) const {
        return {m_dir.filePath(name + ".sock"), m_dir.filePath(name + ".lock")};
    }

private Q_SLOTS:
    void aLaterLaunchHandsItsLinksToTheRunningInstance() {
        SingleInstance first(location("a"));
        QString error;
        QCOMPARE(first.start({}, &error), SingleInstance::Role::Primary);
        // Set up before the later launch, as a spy counts just the signals sent after it was made.
        QSignalSpy handed(&first, &SingleInstance::linksHandedOver);
        const QStringList links{"pellumo://chat?phone=9876543210"};
        QCOMPARE(launchLater(location("a"), links, &error), SingleInstance::Role::HandedOver);
        // launchLater already runs events, so the signal may have come before this line. The wait
        // then finds nothing new and the count decides.
        QVERIFY(handed.wait(2000) || handed.size() == 1);
        QCOMPARE(handed.first().first().toStringList(), links);
        // Without a link it still reaches the running instance (to bring the window back).
        QCOMPARE(launchLater(location("a"), {}, &error), SingleInstance::Role::HandedOver);
        QVERIFY(handed.size() == 2 || handed.wait(2000));
        QCOMPARE(handed.last().first().toStringList(), QStringList());
    }

    // The links go only to an instance that runs as this user: the system's check passes
    // for our own, and one that says otherwise gets nothing and the launch fails.
    void linksGoOnlyToAnInstanceOfThisUser() {
        SingleInstance first(location("owner"));
        QString error;
        QCOMPARE(first.start({}, &error), SingleInstance::Role::Primary);
        QSignalSpy handed(&first, &SingleInstance::linksHandedOver);

        // Written out instead of calling launchLater, because the replaced check has to be
        // installed before start().
        SingleInstance::Role role = SingleInstance::Role::Failed;
        bool ownChecked = false;
        bool done = false;
        QThread *thread = QThread::create([&] {
            SingleInstance later(location("owner"));
            later.setServerCheck([&](qintptr socket, QString *why) {
                // The real check is run on the real socket and its result kept aside; the answer
                // is then overridden with a refusal. One launch thus shows that the system's check
                // passes and that a refusal is obeyed.
                ownChecked = SingleInstance::serverRunsAsThisUser(socket, why);
                *why = QStringLiteral("it runs as another account");
                return false;
            });
            role = later.start({"pellumo://chat?phone=1"}, &error);
            done = true;
        });
        thread->start();
        QVERIFY(QTest::qWaitFor([&] { return done; }, 10000));
        thread->wait();
        delete thread;
        QVERIFY(ownChecked);
        QCOMPARE(role, SingleInstance::Role::Failed);
        // The reason written by the check must reach the caller's error text, so that a failed
        // launch can say why.
        QVERIFY2(error.contains("another account"), qPrintable(error));
        QTest::qWait(200);  // nothing is to be handed over: a bounded look
        QCOMPARE(handed.size(), 0);
    }

    void whatACrashedRunLeftBehindIsTakenOver() {
        // A Tandiro that dies without cleaning up leaves its lock and its socket.
        const QString runtime = m_dir.filePath("crashed");
        QVERIFY(QDir().mkpath(runtime));
        // A runtime directory is expected to be open to its owner alone, so mkpath's wider default
        // rights are narrowed.
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QProcess crashing;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_RUNTIME_DIR", runtime);
        crashing.setProcessEnvironment(env);
        crashing.start(QDir(qEnvironmentVariable("TANDIRO_BIN")).filePath("Tandiro"), {});
        QByteArray seen;
        // The window text marks the point where start-up is done, so that the kill does not come
        // before the lock and socket exist.
        QVERIFY2(waitForOutput(crashing, "main window shown", seen, 30000), seen.constData());
        // On Unix this is SIGKILL, which a process cannot catch, so no clean-up code runs.
        crashing.kill();
        QVERIFY(crashing.waitForFinished(5000));
        // The middle of the lock's name is chosen by the program, so it is found by pattern, and
        // exactly one must match.
        const QStringList locks =
            QDir(runtime).entryList({QStringLiteral("tandiro-*.lock")}, QDir::Files);
        QCOMPARE(locks.size(), 1);
        // Drops the five characters of ".lock", so "tandiro-x.lock" gives "tandiro-x", from which
        // both paths are rebuilt.
        const QString stem = QDir(runtime).filePath(locks.first().chopped(5));
        const SingleInstance::Location left{stem + QStringLiteral(".sock"),
                                            stem + QStringLiteral(".lock")};
        // Makes sure there is something to take over; with either file gone, the start below would
        // be an ordinary first start.
        QVERIFY(QFile::exists(left.lockFile) && QFile::exists(left.serverName));

        SingleInstance first(left);
        QString error;
        QCOMPARE(first.start({}, &error), SingleInstance::Role::Primary);
        QSignalSpy handed(&first, &SingleInstance::linksHandedOver);
        // Being Primary is not the whole proof: a later launch must also get through on the socket
        // that replaced the old one.
        QCOMPARE(launchLater(left, {"pellumo://chat?phone=1"}, &error),
                 SingleInstance::Role::HandedOver);
        QVERIFY(handed.size() == 1 || handed.wait(2000));
    }

    void unreadableHandOversAreRefused_data() {
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<QByteArray>("answer");
        // The first two messages end in a newline and are answered "bad". The third is 10 bytes
        // over the limit and has no newline, so its length alone must end it, with no answer.
        QTest::newRow("not json") << QByteArray("pellumo://chat?phone=1\n") << QByteArray("bad\n");
        QTest::newRow("links not texts") << QByteArray("{\"links\":[1]}\n") << QByteArray("bad\n");
        QTest::newRow("too long") << QByteArray(SingleInstance::kMaxMessageBytes + 10, 'x')
                                  << QByteArray();
    }

    void unreadableHandOversAreRefused() {
        QFETCH(QByteArray, message);
        QFETCH(QByteArray, answer);
        SingleInstance first(location("c"));
        QString error;
        QCOMPARE(first.start({}, &error), SingleInstance::Role::Primary);
        QSignalSpy handed(&first, &SingleInstance::linksHandedOver);
        QSignalSpy refused(&first, &SingleInstance::badHandOver);
        // A bare socket takes the place of a later launch, since SingleInstance itself would not
        // send such messages.
        QLocalSocket peer;
        peer.connectToServer(location("c").serverName);
        QVERIFY(peer.waitForConnected(2000));
        peer.write(message);
        QByteArray got;
        // Reads until the other side closes the connection, so the answer is complete when
        // compared and the closing itself is tested too.
        QVERIFY(QTest::qWaitFor(
            [&] {
                got += peer.readAll();
                return peer.state() == QLocalSocket::UnconnectedState;
            },
            5000));
        QCOMPARE(got, answer);
        // A refusal is reported once, and nothing of the message comes out as links.
        QCOMPARE(refused.size(), 1);
        QCOMPARE(handed.size(), 0);
    }

    // A running instance that holds its lock but never answers: the later launch gives up
    // once its time-out has passed, and not before.
    void aSilentInstanceMakesTheLaterLaunchFail() {
        // Only the lock is taken and no server listens, which looks to a later launch like an
        // instance that is running but cannot be reached. tryLock(0) does not wait.
        QLockFile held(location("d").lockFile);
        QVERIFY(held.tryLock(0));
        QString error;
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(launchLater(location("d"), {}, &error, std::chrono::milliseconds(400)),
                 SingleInstance::Role::Failed);
        // The bounds are loose around the 400 ms asked for: the lower one allows for timer error,
        // the upper one for a slow machine.
        QVERIFY2(clock.elapsed() >= 300 && clock.elapsed() < 3000,
                 qPrintable(QString::number(clock.elapsed())));
        QVERIFY2(error.contains("already running"), qPrintable(error));
    }

    // Only links of Tandiro's own scheme are links; other schemes, options and paths are not.
    void findsTheLinksAmongTheArguments() {
        // The scheme is matched without regard to case, but a link is returned as it was written,
        // capitals included, and in the order of the arguments. The drive letter in "C:\x\y.txt"
        // must not pass for a scheme.
        QCOMPARE(DeepLinksPlugin::linksIn({"--flag", "pellumo://chat?phone=1", "C:\\x\\y.txt",
                                           "file:///tmp/x", "two words", "-Embedding",
                                           "https://h/chat?phone=2", "PELLUMO://chat?phone=3"}),
                 QStringList({"pellumo://chat?phone=1", "PELLUMO://chat?phone=3"}));
    }

    // A launch for a link gives Qt nothing but the program, on both systems, whatever the
    // link carries; only a clean link of the own scheme reaches the application.
    void theLaunchLineIsSplitBeforeQtSeesIt_data() {
        QTest::addColumn<bool>("windows");
        QTest::addColumn<QString>("line");  // Windows: the whole line; Linux: arguments by "|"
        QTest::addColumn<bool>("forLink");
        QTest::addColumn<QString>("link");  // empty: refused
        // The path contains a space, so the quotes are part of the line and the splitter has to
        // step over them to find the first argument.
        const QString exe = QStringLiteral("\"C:\\Program Files\\Tandiro\\Tandiro.exe\"");
        QTest::newRow("windows: a link")
            << true << exe + " \"pellumo://chat?phone=1\"" << true << "pellumo://chat?phone=1";
        QTest::newRow("windows: a quote ends the link and adds options")
            << true << exe + " \"pellumo://x\" -platformpluginpath C:\\evil \"\"" << true << "";
        QTest::newRow("windows: quotes inside the quoted link")
            << true << exe + " \"pellumo://x\"\" -platformpluginpath C:\\evil\"" << true << "";
        // %22 and %20 are not decoded when the line is split, so they can neither end the link nor
        // start an option.
        QTest::newRow("windows: an encoded quote is data")
            << true << exe + " \"pellumo://chat?phone=1%22%20-x\"" << true
            << "pellumo://chat?phone=1%22%20-x";
        // forLink and link are separate answers: an address of another scheme makes this a launch
        // for a link, yet no link is passed on.
        QTest::newRow("windows: another scheme")
            << true << exe + " \"https://h/chat?phone=2\"" << true << "";
        QTest::newRow("windows: a program path without quotes")
            << true << "C:\\T\\Tandiro.exe pellumo://chat?phone=3" << true
            << "pellumo://chat?phone=3";
        // A line that starts with a switch is an ordinary launch, so forLink is false and the
        // arguments are not held back.
        QTest::newRow("windows: a switch") << true << exe + " --product-form" << false << "";
        QTest::newRow("windows: nothing") << true << exe << false << "";
        QTest::newRow("linux: a link")
            << false << "pellumo://chat?phone=1" << true << "pellumo://chat?phone=1";
        // A single argument that contains a quote and spaces is refused, even though its scheme is
        // right.
        QTest::newRow("linux: a quote and options in the link")
            << false << "pellumo://x\" -platformpluginpath /tmp/evil" << true << "";
        // On Linux the arguments arrive already separated, so the link is whole by itself and what
        // follows it can be dropped without refusing the link.
        QTest::newRow("linux: options after the link are dropped")
            << false << "pellumo://chat?phone=4|-platformpluginpath|/tmp/evil" << true
            << "pellumo://chat?phone=4";
        QTest::newRow("linux: another scheme") << false << "javascript://x" << true << "";
        // The first argument decides: it is an option here, so this is no launch for a link.
        QTest::newRow("linux: options first") << false << "-platform|offscreen" << false << "";
    }
    void theLaunchLineIsSplitBeforeQtSeesIt() {
        QFETCH(bool, windows);
        QFETCH(QString, line);
        QFETCH(bool, forLink);
        QFETCH(QString, link);
        const QStringList schemes{QStringLiteral("pellumo")};
        // Windows gets the line as one text, Linux a list, so "a|b|c" in the table stands for
        // three arguments.
        const runner::LaunchSplit split =
            windows ? runner::splitWindowsCommandLine(line, schemes)
                    : runner::splitLaunchArguments(line.split(QLatin1Char('|')), schemes);
        QCOMPARE(split.forLink, forLink);
        // A refused link is a missing value, turned into an empty text here to match the table's
        // empty column.
        QCOMPARE(split.link.value_or(QString()), link);
    }

    void thePluginAnswersTheStartLinkAndHoldsLaterOnesUntilListened() {
        AppSide app;
        engine::PluginRegistrar registrar("DeepLinksPlugin", &app.messenger, nullptr);
        // Two links are given at the start. The first one answers getInitialLink, and the second
        // must not turn up among the events counted below.
        DeepLinksPlugin plugin(&registrar, {"--x", "pellumo://chat?phone=7", "pellumo://b"},
                               nullptr);
        const engine::MethodResponse initial = app.call("getInitialLink");
        QVERIFY(initial.ok());
        QCOMPARE(QString::fromStdString(initial.value.dump()),
                 QString("\"pellumo://chat?phone=7\""));

        // Both calls come before the application listens, so they must be held. "not a link" has
        // to be dropped, which leaves two events, one link and one error.
        plugin.deliver({"pellumo://chat?phone=8", "not a link"});
        plugin.reportError("a hand-over could not be read");
        QTest::qWait(30);  // nothing is to be sent before listen: a bounded look
        QVERIFY(app.events.isEmpty());
        // Releases what was held, in the order it came in: the link first, then the error.
        QVERIFY(app.call("listen").ok());
        QVERIFY(QTest::qWaitFor([&] { return app.events.size() == 2; }, 2000));
        QCOMPARE(app.events[0].first, QString("onLink"));
        QCOMPARE(QString::fromStdString(app.events[0].second.dump()),
                 QString("{\"link\":\"pellumo://chat?phone=8\"}"));
        QCOMPARE(app.events[1].first, QString("onLinkError"));

        // A second pair with its own messenger, so the first plugin cannot answer for this one.
        // Without a link among the arguments the answer is null, not an empty text.
        AppSide bare;
        engine::PluginRegistrar none("DeepLinksPlugin", &bare.messenger, nullptr);
        DeepLinksPlugin withoutLink(&none, {"--x"}, nullptr);
        QVERIFY(bare.call("getInitialLink").value.is_null());
    }

    void aSecondTandiroHandsItsLinkToTheFirstAndEnds() {
        const QString tandiro = QDir(qEnvironmentVariable("TANDIRO_BIN")).filePath("Tandiro");
        QProcess first;
        // Both processes inherit this test's environment unchanged, so they arrive at the same
        // lock and socket.
        first.start(tandiro, {});
        QVERIFY(first.waitForStarted());
        QByteArray seen;
        QVERIFY2(waitForOutput(first, "main window shown", seen, 30000), seen.constData());

        // What follows the link is no option of Qt's: a platform that does not exist would
        // end the launch at once.
        QProcess second;
        second.start(tandiro, {"pellumo://chat?phone=9876543210", "-platform", "nosuchplatform"});
        // The second process must end by itself: exit code 0 with "handed over" in its output
        // means it passed the link on and did not open a window of its own.
        QVERIFY(second.waitForFinished(15000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QVERIFY(second.readAllStandardError().contains("handed over"));
        QVERIFY2(
            waitForOutput(first, "a link from a later launch goes to the application", seen, 10000),
            seen.constData());

        ::kill(static_cast<pid_t>(first.processId()), SIGTERM);
        QVERIFY(first.waitForFinished(15000));
        QCOMPARE(first.exitCode(), 0);
    }
};

// Makes a QCoreApplication, which gives the event loop the waits need without a display; the tests
// that show a window do so in a separate process.
QTEST_GUILESS_MAIN(DeepLinksTest)
#include "test_deep_links.moc"
