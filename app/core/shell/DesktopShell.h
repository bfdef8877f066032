#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <vector>

#include "core/async/Completion.h"
#include "engine/MethodChannel.h"

namespace engine {
class BinaryMessenger;
}

// The main window's life on the desktop: the close button hides the window to the
// tray, the tray icon brings it back, and the tray menu ("Open Tandiro", "Exit") shows
// the window or ends the application. Where no tray icon can be shown, closing
// minimises the window instead, so it always stays reachable.
class DesktopShell final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopShell)
public:
    static DesktopShell &instance();

    explicit DesktopShell(engine::BinaryMessenger *messenger, QObject *parent = nullptr);

    // Holds back the close button, then sets up the tray icon, tooltip and menu and
    // listens to the window and the tray. Does nothing once it succeeded; a call while
    // it runs waits for the same run. A failure skips the remaining steps, leaves the
    // shell uninitialised and is only logged. done runs in every case, unless the
    // context has been destroyed.
    void init(QObject *context = nullptr, Completion<> done = {});
    bool initialised() const { return m_initialised; }

    // Shows and focuses the window; failures are ignored.
    void showWindow();
    // The close button was pressed.
    void onWindowClose();
    // Ends the application: lets the window close and destroys it. When that fails the
    // process ends at once with exit code 0.
    void quit();

    // How the process ends when the window cannot be destroyed (tests replace it).
    void setExitProcess(std::function<void(int)> exitProcess);

    // The tray menu, as the tray plugin takes it.
    static engine::Json trayMenu();
    static QString trayIconPath();

private:
    void runInitStep(std::size_t step);
    void finishInit(bool ok);
    void listenToWindow();
    void listenToTray();
    void onTrayMenuItem(const QString &key);

    engine::MethodChannel m_window;
    engine::MethodChannel m_tray;
    std::function<void(int)> m_exitProcess;
    std::vector<Completion<>> m_waiting;
    bool m_initialised = false;
    bool m_initialising = false;
    bool m_preventClose = false;
    bool m_trayReady = false;
};
