#include <QCloseEvent>
#include <QTest>
#include <QWidget>

#include "core/shell/DesktopShell.h"
#include "engine/BinaryMessenger.h"
#include "engine/PluginRegistrar.h"
#include "runner/plugins/system_tray/SystemTrayPlugin.h"
#include "runner/plugins/window_manager/WindowManagerPlugin.h"

// The desktop shell against the runner's real window manager and tray, on a desktop
// without a system tray (the offscreen platform has none).
class ShellWindowTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void closingMinimisesWithoutATrayAndTheMenuStillWorks() {
        QVERIFY(!QSystemTrayIcon::isSystemTrayAvailable());
        QWidget window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        engine::BinaryMessenger messenger;
        engine::PluginRegistrar windowRegistrar("WindowManagerPlugin", &messenger, &window);
        engine::PluginRegistrar trayRegistrar("SystemTrayPlugin", &messenger, &window);
        runner::WindowManagerPlugin::registerWith(&windowRegistrar);
        runner::SystemTrayPlugin *tray = runner::SystemTrayPlugin::registerWith(&trayRegistrar);

        DesktopShell shell(&messenger);
        QList<int> exits;
        shell.setExitProcess([&](int code) { exits.append(code); });
        bool done = false;
        shell.init(nullptr, [&] { done = true; });
        QVERIFY(QTest::qWaitFor([&] { return done; }, 2000));
        QVERIFY(shell.initialised());

        // The close button keeps the window, minimised since no tray icon can bring it back.
        QVERIFY(!window.close());
        QVERIFY(QTest::qWaitFor([&] { return window.isMinimized(); }, 2000));
        QVERIFY(window.isVisible());

        QVERIFY(tray->clickMenuItem("show_window"));
        QVERIFY(QTest::qWaitFor([&] { return !window.isMinimized(); }, 2000));
        QVERIFY(window.isVisible());

        QVERIFY(tray->clickMenuItem("exit_app"));
        QVERIFY(QTest::qWaitFor([&] { return !window.isVisible(); }, 2000));
        QVERIFY(exits.isEmpty());
    }
};

QTEST_MAIN(ShellWindowTest)
#include "test_shell_window.moc"
