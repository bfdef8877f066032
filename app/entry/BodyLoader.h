#pragma once

#include <QLibrary>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

class QThread;
class SplashLook;

namespace engine {
class Engine;
}

// Loads the app's body once the splash's picture has painted, on a worker thread, so the
// dynamic loader's work on the body and its Qt modules neither holds up the first frame nor
// stalls the UI thread, then calls the body's entry point on the UI thread. A body that
// cannot be loaded, has no entry point or fails to start ends the process with exit code 1
// and a line on stderr, as a broken first library does.
class BodyLoader final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BodyLoader)
public:
    // Lives as long as the engine, its parent.
    explicit BodyLoader(engine::Engine *engine);
    ~BodyLoader() override;

    // Loads once the look has painted, or after a while when it is never drawn.
    void start(SplashLook *look);

private:
    void load();
    void handOver();
    void fail(const QString &why);

    QPointer<engine::Engine> m_engine;
    QLibrary m_library;
    QThread *m_thread = nullptr;
    QTimer m_paintWait;
    bool m_loadOk = false;  // written by the worker before it finishes
};
