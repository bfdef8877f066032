#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class ConnectivityGuard;

namespace engine {
class BinaryMessenger;
}

// What the start-up sequence needs from whoever hosts the application: the engine's
// messenger, the packaged assets, the main window and where the root screen goes.
struct StartupHost {
    engine::BinaryMessenger *messenger = nullptr;
    QString assetsDirectory;  // empty: left as it is
    QPointer<QWidget> window;
    // Takes the root screen (and ownership of it).
    std::function<void(QWidget *root)> setContent;
    // The command-line arguments the engine carries (the program path left out).
    QStringList arguments;
    // The connectivity watchdog; null: ConnectivityGuard::instance().
    ConnectivityGuard *watchdog = nullptr;
};
