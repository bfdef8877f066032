#include "runner/EngineHostWindow.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QScreen>
#include <QVBoxLayout>

#include "engine/Engine.h"
#include "engine/EngineView.h"
#include "engine/LogCategory.h"
#include "runner/WindowPlacement.h"
#include "runner/platform/PlatformHost.h"

TANDIRO_LOGGING_CATEGORY(lcWindow, "tandiro.runner")

namespace runner {

EngineHostWindow::EngineHostWindow(engine::EngineProject project, QString baseDir,
                                   PlatformHost *host)
    : m_project(std::move(project)), m_baseDir(std::move(baseDir)), m_host(host) {
    setObjectName(QStringLiteral("mainWindow"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
}

EngineHostWindow::~EngineHostWindow() {
    // Release the engine (and the application's screens) before the widget goes.
    m_engine.reset();
}

bool EngineHostWindow::open(const QString &title, QPoint origin, QSize size, QString *error) {
    setWindowTitle(title);
    // Inside the screen's available area, so no edge (and no bottom button) falls off it.
    const QScreen *opensOn = QGuiApplication::screenAt(origin);
    if (opensOn == nullptr) {
        opensOn = QGuiApplication::primaryScreen();
    }
    setGeometry(
        placeWithin(opensOn != nullptr ? opensOn->availableGeometry() : QRect(), origin, size));
    m_host->applyTitleBarTheme(this);

    m_engine = std::make_unique<engine::Engine>(m_project, m_baseDir, this);
    // The app waits for the host's font preparation before its first text, so the work
    // until then (its library, the plugins, its first widgets) runs beside it.
    PlatformHost *host = m_host;
    m_engine->setFacePreparation([host] { return host->awaitPreparation(); });
    if (!m_engine->start(error)) {
        m_engine.reset();
        return false;
    }
    m_plugins = RegisterNativePlugins(m_engine.get(), m_host);
    layout()->addWidget(m_engine->view());
    m_engine->view()->setFocus();
    m_engine->onNextFrame([this]() {
        showNormal();
        // The frame is known once shown: the window moves in again when it sticks out.
        if (const QScreen *shownOn = this->screen(); shownOn != nullptr) {
            const QRect available = shownOn->availableGeometry();
            const QRect inner = geometry();
            const QRect outer = frameGeometry();
            const QMargins frame(inner.left() - outer.left(), inner.top() - outer.top(),
                                 outer.right() - inner.right(), outer.bottom() - inner.bottom());
            if (!available.isEmpty() && !available.contains(outer)) {
                setGeometry(placeWithin(available, inner.topLeft(), inner.size(), frame));
            }
        }
        qCInfo(lcWindow) << "main window shown";
        Q_EMIT firstFrameShown();
    });
    if (!m_engine->launch(error)) {
        m_engine.reset();
        return false;
    }
    // An app that drew no text yet must not meet the preparation's thread later.
    m_engine->awaitPreparedFaces();
    return true;
}

void EngineHostWindow::closeEvent(QCloseEvent *event) {
    QWidget::closeEvent(event);
    if (event->isAccepted() && m_quitWhenClosed) {
        QCoreApplication::quit();
    }
}

bool EngineHostWindow::event(QEvent *event) {
    if (event->type() == QEvent::ApplicationPaletteChange || event->type() == QEvent::ThemeChange) {
        m_host->applyTitleBarTheme(this);
    }
    return QWidget::event(event);
}

}  // namespace runner
