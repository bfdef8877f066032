/*
 * Brings the application up in two steps that share m_entry and m_view. start() loads the library,
 * resolves the entry point and creates the view; launch() refuses to run without both, calls the
 * entry point and schedules a frame. Frames are zero-delay timer events that lay out the view and
 * then run the callbacks waiting for it.
 */
#include "engine/Engine.h"

#include <QDir>
#include <QFileInfo>
#include <QLayout>
#include <QTimer>

#include <utility>

#include "engine/AppEntry.h"
#include "engine/BinaryMessenger.h"
#include "engine/EngineView.h"
#include "engine/PluginRegistrar.h"

namespace engine {

Engine::Engine(EngineProject project, QString baseDir, QWidget *window)
    : m_project(std::move(project)),
      m_baseDir(std::move(baseDir)),
      m_window(window),
      m_messenger(new BinaryMessenger(this)) {}

Engine::~Engine() {
    // The view belongs to the window's widget tree; the application's screens go with it.
    delete m_view.data();
    // The library stays mapped: state objects created by it live until the process ends.
}

QString Engine::resolve(const QString &path) const {
    return QFileInfo(path).isAbsolute() ? path : QDir(m_baseDir).filePath(path);
}

QString Engine::assetsDirectory() const {
    return resolve(m_project.assetsPath);
}

// The folder that holds the application library: base "/opt/app" with library "lib/app.so" gives
// "/opt/app/lib".
QString Engine::dataDirectory() const {
    return QFileInfo(resolve(m_project.appLibraryPath)).path();
}

bool Engine::start(QString *error) {
    const QString libraryPath = resolve(m_project.appLibraryPath);
    if (!QFileInfo::exists(libraryPath)) {
        *error = QStringLiteral("the application library %1 is missing").arg(libraryPath);
        return false;
    }
    m_library = std::make_unique<QLibrary>(libraryPath);
    if (!m_library->load()) {
        *error = QStringLiteral("the application library %1 cannot be loaded: %2")
                     .arg(libraryPath, m_library->errorString());
        return false;
    }
    const QByteArray entryName = m_project.entrypoint.isEmpty()
                                     ? QByteArray(TANDIRO_DEFAULT_ENTRYPOINT)
                                     : m_project.entrypoint.toUtf8();
    m_entry = reinterpret_cast<void *>(m_library->resolve(entryName.constData()));
    if (!m_entry) {
        *error = QStringLiteral("the application library %1 has no entry point %2")
                     .arg(libraryPath, QString::fromUtf8(entryName));
        return false;
    }
    // Created last, so a start() that fails on the library or its entry point leaves no new view
    // in the window.
    m_view = new EngineView(m_window);
    return true;
}

bool Engine::launch(QString *error) {
    if (!m_entry || !m_view) {
        *error = QStringLiteral("the engine was not started");
        return false;
    }
    const auto entry = reinterpret_cast<TandiroAppEntry>(m_entry);
    const int code = entry(this);
    if (code != 0) {
        *error = QStringLiteral("the application's entry point failed with code %1").arg(code);
        return false;
    }
    scheduleFrame();
    return true;
}

QStringList Engine::awaitPreparedFaces() {
    if (m_facePreparation) {
        // The exchange empties the member before the wait runs, so the preparation is called once
        // and later calls return the stored list.
        m_preparedFaces = std::exchange(m_facePreparation, {})();
    }
    return m_preparedFaces;
}

PluginRegistrar *Engine::registrarForPlugin(const QString &name) {
    // Indexing creates an empty slot for a new name; asking again for the same name returns the
    // same registrar, which the engine owns.
    auto &slot = m_registrars[name];
    if (!slot) {
        slot = std::make_unique<PluginRegistrar>(name, m_messenger, m_window.data());
    }
    return slot.get();
}

void Engine::onNextFrame(std::function<void()> callback) {
    m_frameCallbacks.push_back(std::move(callback));
    scheduleFrame();
}

void Engine::scheduleFrame() {
    // Requests made while a frame is pending share it: three calls in a row start one timer.
    if (m_frameScheduled) {
        return;
    }
    m_frameScheduled = true;
    QTimer::singleShot(0, this, [this]() {
        // Cleared before the callbacks run, so one that calls onNextFrame() can schedule a further
        // frame.
        m_frameScheduled = false;
        if (m_view) {
            m_view->ensurePolished();
            if (auto *layout = m_view->layout()) {
                layout->activate();
            }
        }
        // The list is moved out first: a callback added during the loop lands in the emptied
        // member and waits for the next frame, and the iteration stays valid.
        auto callbacks = std::move(m_frameCallbacks);
        m_frameCallbacks.clear();
        for (auto &callback : callbacks) {
            callback();
        }
    });
}

}  // namespace engine
