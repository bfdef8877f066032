#pragma once

#include <QWidget>

#include <memory>

#include "engine/EngineProject.h"
#include "runner/NativePlugins.h"

namespace engine {
class Engine;
}

namespace runner {

class PlatformHost;

// The one top-level window. It hosts the engine's view, registers the native
// plugins once the engine exists, and stays hidden until the first frame is ready.
class EngineHostWindow final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(EngineHostWindow)
public:
    EngineHostWindow(engine::EngineProject project, QString baseDir, PlatformHost *host);
    ~EngineHostWindow() override;

    // Position and size are logical pixels; Qt scales them by the screen's DPI.
    bool open(const QString &title, QPoint origin, QSize size, QString *error);
    void setQuitWhenClosed(bool quit) { m_quitWhenClosed = quit; }
    const RegisteredPlugins &plugins() const { return m_plugins; }

Q_SIGNALS:
    void firstFrameShown();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool event(QEvent *event) override;

private:
    engine::EngineProject m_project;
    QString m_baseDir;
    PlatformHost *m_host;
    std::unique_ptr<engine::Engine> m_engine;
    RegisteredPlugins m_plugins;
    bool m_quitWhenClosed = false;
};

}  // namespace runner
