#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QWidget;

namespace runner {

// Everything the runner does differently per operating system: preparing the
// process (console, COM), hearing the system ask the process to end, following the
// system's light or dark app theme, and theming the window's title bar.
class PlatformHost {
public:
    virtual ~PlatformHost() = default;

    // Console and COM on Windows; on Linux the font configuration, read ahead on a thread,
    // and the app's first-frame faces (engine/FirstFrameFaces.h) registered with it there.
    // assetsPath: the app's assets, relative to the executable's folder.
    virtual void prepareProcess(const QString &assetsPath) = 0;
    // Waits for what prepareProcess started on threads and returns the face files it
    // registered (none where it registers none). Before the app's first text, which needs
    // the font configuration (a second reader while the first still reads would read it
    // all again); the engine asks on the app's behalf. Later calls return the same files.
    virtual QStringList awaitPreparation() { return {}; }
    virtual void finishProcess() = 0;
    // Once the application object exists: opens the connections the native plugins use
    // on threads of their own, so that they are ready when the plugins are registered
    // after the app library has loaded (the session bus on Linux).
    virtual void startServiceConnections() {}

    // Calls onQuit on the UI thread, once, when the system asks the process to end:
    // SIGTERM or SIGINT on Linux; Ctrl+C, Ctrl+Break or a closed console on Windows.
    // Nothing more is called once context is destroyed.
    virtual void routeQuitRequests(QObject *context, std::function<void()> onQuit) = 0;

    // True when the system asks applications for a dark look; false when it says
    // light or says nothing.
    virtual bool systemPrefersDark() = 0;
    // Called whenever the system's choice changes.
    virtual void watchThemeChanges(QObject *context, std::function<void(bool dark)> onChange) = 0;

    // Makes the title bar follow the system theme where the platform lets us.
    virtual void applyTitleBarTheme(QWidget *window) = 0;

    static std::unique_ptr<PlatformHost> create();
};

}  // namespace runner
