/*
 * Runs the desktop shell, the notifier and the tap listener on fake platform channels and checks
 * which calls they make in answer to window, tray and notification events. Apart from the tap
 * listener test, each test builds a Platform, sets its answers or faults, creates the objects on
 * its messenger and waits for init. It then sends events as the platform would and compares the
 * recorded calls. Set-up leaves calls in those records, so tests that compare whole call lists
 * clear them first. A tap travels from the notifications channel through the notifier to both the
 * window and the NotificationStream.
 */
#include <QTest>
#include <QUuid>

#include "core/shell/DesktopNotifier.h"
#include "core/shell/DesktopShell.h"
#include "core/shell/NotificationStream.h"
#include "core/shell/NotificationTapListener.h"
#include "engine/ChannelNames.h"
#include "shared/FakePlatformChannel.h"

using engine::Json;
namespace ch = engine::channels;

namespace {

// The runner's window manager and tray, as fakes on one messenger.
struct Platform {
    // Must stay the first member: the three channels take its address while they are built, and
    // members are destroyed in reverse order, so it outlives them.
    engine::BinaryMessenger messenger;
    FakePlatformChannel window{&messenger, ch::kWindowManager};
    FakePlatformChannel tray{&messenger, ch::kSystemTray};
    FakePlatformChannel notifications{&messenger, ch::kLocalNotifications};

    // A tray is there by default. A test without one sets another answer or a failure for
    // isAvailable before it creates the shell.
    Platform() { tray.answer(QStringLiteral("isAvailable"), true); }
};

// Waits for the done callback, which comes after a failed set-up as well, so callers check
// initialised() themselves.
void initialise(DesktopShell &shell) {
    bool done = false;
    shell.init(nullptr, [&] { done = true; });
    QVERIFY(settles([&] { return done; }));
}

}  // namespace

class ShellDesktopTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void closeHidesToTheTrayAndTheTrayBringsTheWindowBack() {
        Platform platform;
        DesktopShell shell(&platform.messenger);
        initialise(shell);
        QVERIFY(shell.initialised());
        // The platform has to hold back its own closing, or the window would be gone before the
        // shell could hide it.
        QCOMPARE(js(platform.window.argumentsOf("setPreventClose")),
                 js({{"isPreventClose", true}}));
        QCOMPARE(platform.tray.methods(), QStringList({"setIcon", "setToolTip", "setContextMenu"}));
        const Json icon = platform.tray.argumentsOf("setIcon");
        // Only the end of the path is compared, as the folder in front of it is not fixed by this
        // test.
        QVERIFY(QString::fromStdString(icon["path"].get<std::string>()).endsWith("/app_icon.ico"));
        QCOMPARE(js(platform.tray.argumentsOf("setToolTip")), js({{"text", "Tandiro"}}));
        // The keys come back in onTrayMenuItemClick, so they must stay the same as the ones sent
        // further down.
        QCOMPARE(js(platform.tray.argumentsOf("setContextMenu")["items"]),
                 QString(R"([{"key":"show_window","label":"Open Tandiro"},{"separator":true},)"
                         R"({"key":"exit_app","label":"Exit"}])"));

        platform.window.calls.clear();
        QVERIFY(platform.window.send("onWindowClose").ok());
        QVERIFY(settles([&] { return platform.window.count("hide") == 1; }));
        QCOMPARE(platform.window.count("minimize"), 0);

        platform.window.calls.clear();
        platform.tray.send("onTrayMenuItemClick", Json{{"key", "show_window"}});
        QVERIFY(settles([&] {
            // The whole list is compared, so the order counts: a hidden window has to be shown
            // before it can take the focus.
            return platform.window.methods() == QStringList({"show", "focus"});
        }));

        platform.window.calls.clear();
        // Pressing the icon does the same as the menu entry show_window.
        platform.tray.send("onTrayIconMouseDown");
        QVERIFY(settles([&] {
            return platform.window.methods() == QStringList({"show", "focus"});
        }));

        // Keys the menu does not have do nothing.
        platform.window.calls.clear();
        platform.tray.send("onTrayMenuItemClick", Json{{"key", "settings"}});
        QTest::qWait(30);  // nothing is to be called: a bounded look
        QVERIFY(platform.window.calls.isEmpty());
    }

    // Hidden without a tray icon, the window could never come back: it is minimised.
    void closingWithoutATrayMinimises_data() {
        // These texts are read by the if chain of the test alone. Its last branch takes any text
        // not named before, so a new kind of fault needs a branch of its own.
        QTest::addColumn<QString>("trayFault");
        QTest::newRow("no system tray") << "isAvailable false";
        QTest::newRow("tray does not answer") << "isAvailable fails";
        QTest::newRow("tray menu refused") << "setContextMenu fails";
    }

    void closingWithoutATrayMinimises() {
        QFETCH(QString, trayFault);
        Platform platform;
        if (trayFault == "isAvailable false") {
            platform.tray.answer("isAvailable", false);
        } else if (trayFault == "isAvailable fails") {
            platform.tray.fail("isAvailable");
        } else {
            platform.tray.fail("setContextMenu");
        }
        DesktopShell shell(&platform.messenger);
        initialise(shell);
        // A tray that is absent or silent does not fail the set-up; a refused menu does. Closing
        // has to minimise in all three cases.
        QCOMPARE(shell.initialised(), trayFault != "setContextMenu fails");

        platform.window.send("onWindowClose");
        QVERIFY(settles([&] { return platform.window.count("minimize") == 1; }));
        QCOMPARE(platform.window.count("hide"), 0);
    }

    void initRunsOnceAndAFailureLeavesTheShellUninitialised() {
        Platform platform;
        DesktopShell shell(&platform.messenger);
        int done = 0;
        shell.init(nullptr, [&] { ++done; });
        shell.init(nullptr, [&] { ++done; });  // while the first runs
        // The second caller gets its callback too, although its call starts no set-up of its own.
        QVERIFY(settles([&] { return done == 2; }));
        shell.init(nullptr, [&] { ++done; });
        // Once set up, init calls back before it returns, so the count is checked without a wait.
        QCOMPARE(done, 3);
        QTest::qWait(30);  // a second set-up would call again by now: a bounded look
        QCOMPARE(platform.tray.count("setIcon"), 1);
        QCOMPARE(platform.window.count("setPreventClose"), 1);

        Platform broken;
        broken.window.fail("setPreventClose");
        DesktopShell refused(&broken.messenger);
        initialise(refused);
        QVERIFY(!refused.initialised());
        // The window is prepared before the tray, so a failure there leaves no tray icon behind.
        QVERIFY(broken.tray.calls.isEmpty());
    }

    void exitDestroysTheWindowOrEndsTheProcess_data() {
        // The window method that is made to fail; empty for none.
        QTest::addColumn<QString>("failing");
        QTest::addColumn<bool>("exitsItself");
        QTest::newRow("window destroyed") << "" << false;
        QTest::newRow("destroy refused") << "destroy" << true;
        QTest::newRow("prevent-close stuck") << "setPreventClose" << true;
    }

    void exitDestroysTheWindowOrEndsTheProcess() {
        QFETCH(QString, failing);
        QFETCH(bool, exitsItself);
        Platform platform;
        DesktopShell shell(&platform.messenger);
        QList<int> exits;
        // Takes the place of the real process exit, which would end the test program; the exit
        // codes are collected instead.
        shell.setExitProcess([&](int code) { exits.append(code); });
        initialise(shell);
        if (!failing.isEmpty()) {
            // Set only after initialise: set-up calls setPreventClose as well, and a failure at
            // that point would leave the shell uninitialised before the exit is tried.
            platform.window.fail(failing);
        }
        platform.window.calls.clear();
        platform.tray.send("onTrayMenuItemClick", Json{{"key", "exit_app"}});
        // Stops at whichever comes first. In the row with destroy refused, the call to destroy may
        // be seen before the exit, which is why more waiting follows.
        QVERIFY(settles([&] { return !exits.isEmpty() || platform.window.count("destroy") == 1; }));
        // Leaving lifts the close guard that init had set. The arguments are recorded even in the
        // row where this call fails.
        QTRY_COMPARE_WITH_TIMEOUT(js(platform.window.argumentsOf("setPreventClose")),
                                  js({{"isPreventClose", false}}), 5000);
        QTest::qWait(30);  // an exit that is not to come would be here by now: a bounded look
        // Code 0 once when the window could not be destroyed in the regular way; no exit at all
        // when destroy worked.
        QCOMPARE(exits, exitsItself ? QList<int>{0} : QList<int>{});
    }

    void aTappedNotificationShowsTheWindowAndReachesTheStream() {
        Platform platform;
        DesktopShell shell(&platform.messenger);
        NotificationStream stream;
        // The shell and the stream are handed over as pointers, so both are declared before the
        // notifier and outlive it.
        DesktopNotifier notifier(&platform.messenger, &shell, &stream);
        bool done = false;
        notifier.init(nullptr, [&] { done = true; });
        QVERIFY(settles([&] { return done; }));
        QVERIFY(notifier.initialised());
        const Json registration = platform.notifications.argumentsOf("initialize");
        QCOMPARE(js(registration["appName"]), QString(R"("Tandiro")"));
        QCOMPARE(js(registration["appUserModelId"]), QString(R"("com.tandiro.desktop")"));
        const QString guid = QString::fromStdString(registration["guid"].get<std::string>());
        // QUuid::fromString also takes text without braces, so the opening brace is checked
        // separately.
        QVERIFY2(guid.startsWith('{') && !QUuid::fromString(guid).isNull(), qPrintable(guid));

        QList<std::optional<QString>> heard;
        connect(&stream, &NotificationStream::payloadAdded, this,
                [&](const std::optional<QString> &payload) { heard.append(payload); });
        platform.notifications.send("onNotificationTap", Json{{"payload", R"({"type":"chat"})"}});
        // A null payload still brings the window up and must reach the stream as std::nullopt, not
        // as an empty string. The chat payload stays plain text on its way and is not parsed.
        platform.notifications.send("onNotificationTap", Json{{"payload", nullptr}});
        QVERIFY(settles([&] { return platform.window.count("focus") == 2; }));
        QCOMPARE(platform.window.count("show"), 2);
        QCOMPARE(heard,
                 (QList<std::optional<QString>>{QString(R"({"type":"chat"})"), std::nullopt}));
    }

    void aRefusedRegistrationLeavesTheNotifierUninitialised() {
        Platform platform;
        platform.notifications.fail("initialize");
        DesktopShell shell(&platform.messenger);
        NotificationStream stream;
        DesktopNotifier notifier(&platform.messenger, &shell, &stream);
        bool done = false;
        notifier.init(nullptr, [&] { done = true; });
        // The callback comes after a refusal too; only initialised() tells the two outcomes apart.
        QVERIFY(settles([&] { return done; }));
        QVERIFY(!notifier.initialised());
    }

    // The process-wide listener: attached once, deaf to empty and absent payloads.
    void theTapListenerIsAttachedOnceAndIgnoresEmptyPayloads() {
        NotificationStream stream;
        QStringList first;
        QStringList second;
        QVERIFY(
            NotificationTapListener::attach(stream, [&](const QString &p) { first.append(p); }));
        QVERIFY(
            !NotificationTapListener::attach(stream, [&](const QString &p) { second.append(p); }));
        // The overload without a stream shares the mark of the first attach, so it is refused as
        // well. The mark holds for the whole process: a further test in this program would find
        // the listener attached already.
        QVERIFY(!NotificationTapListener::attach([&](const QString &p) { second.append(p); }));
        // The empty and the absent payload go first, so a listener that let them through would
        // show them ahead of the real one.
        stream.add(QString());
        stream.add(std::nullopt);
        stream.add(QStringLiteral(R"({"type":"running_order"})"));
        QCOMPARE(first, QStringList({R"({"type":"running_order"})"}));
        QVERIFY(second.isEmpty());
    }
};

QTEST_GUILESS_MAIN(ShellDesktopTest)
#include "test_shell_desktop.moc"
