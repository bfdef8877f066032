#pragma once

#include <QLibrary>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "engine/EngineExport.h"
#include "engine/EngineProject.h"
#include "engine/EngineView.h"

namespace engine {

class BinaryMessenger;
class PluginRegistrar;

// Hosts the application library: loads it, gives it a view to draw into and a
// messenger to reach the native plugins, and tells the host when the first frame
// is ready. Destroying the engine destroys the view and the application's screens.
class TANDIRO_ENGINE_EXPORT Engine final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Engine)
public:
    // baseDir is the folder the project's relative paths start from.
    Engine(EngineProject project, QString baseDir, QWidget *window);
    ~Engine() override;

    // Loads the application library and resolves its entry point; creates the view.
    bool start(QString *error);
    // Calls the entry point. Call after the plugins are registered.
    bool launch(QString *error);

    BinaryMessenger *messenger() const { return m_messenger; }
    EngineView *view() const { return m_view.data(); }
    QWidget *window() const { return m_window.data(); }
    PluginRegistrar *registrarForPlugin(const QString &name);

    const EngineProject &project() const { return m_project; }
    QString assetsDirectory() const;
    QString dataDirectory() const;
    QStringList arguments() const { return m_project.entrypointArgs; }

    // The host's preparation for the app's first text, set before launch(): it returns,
    // once done, the face files it registered with the system's font configuration.
    void setFacePreparation(std::function<QStringList()> await) {
        m_facePreparation = std::move(await);
    }
    // Waits for that preparation, once, and returns those files (none without one). The app
    // calls it before it measures or draws any text: until then the font configuration
    // may still be read on the host's thread, and a second reader would read it all again.
    QStringList awaitPreparedFaces();

    // Runs the callback once the view has had a chance to lay out its first frame.
    void onNextFrame(std::function<void()> callback);
    void scheduleFrame();

private:
    QString resolve(const QString &path) const;

    EngineProject m_project;
    QString m_baseDir;
    QPointer<QWidget> m_window;
    BinaryMessenger *m_messenger;
    QPointer<EngineView> m_view;
    std::unique_ptr<QLibrary> m_library;
    void *m_entry = nullptr;
    std::map<QString, std::unique_ptr<PluginRegistrar>> m_registrars;
    std::vector<std::function<void()>> m_frameCallbacks;
    bool m_frameScheduled = false;
    std::function<QStringList()> m_facePreparation;
    QStringList m_preparedFaces;
};

}  // namespace engine
