/*
 * Two triggers, the look's first paint and a timer, lead to load(), which starts a single worker
 * thread. That thread's finished signal runs handOver() back on the UI thread, where the entry
 * point is resolved and called. The worker writes m_loadOk and works on m_library, and handOver()
 * reads both after the worker has ended, so they need no lock.
 */
#include "entry/BodyLoader.h"

#include <QCoreApplication>
#include <QThread>

#include <chrono>
#include <cstdio>

#include "engine/Engine.h"
#include "engine/ModulePath.h"
#include "entry/BodyEntry.h"
#include "splash/SplashLook.h"

namespace {

// A window that is never exposed gets no paint; the app must start all the same.
constexpr std::chrono::milliseconds kLongestPaintWait{500};

}  // namespace

BodyLoader::BodyLoader(engine::Engine *engine)
    : QObject(engine),
      m_engine(engine),
      m_library(engine::modulePath(QStringLiteral(TANDIRO_BODY_LIBRARY), engine->dataDirectory())) {
    m_paintWait.setSingleShot(true);
    m_paintWait.setInterval(kLongestPaintWait);
    connect(&m_paintWait, &QTimer::timeout, this, &BodyLoader::load);
}

BodyLoader::~BodyLoader() {
    // The worker uses m_library and m_loadOk, so it must end before these members are destroyed.
    if (m_thread != nullptr) {
        m_thread->wait();
        delete m_thread;
    }
}

void BodyLoader::start(SplashLook *look) {
    if (look != nullptr) {
        // The guarded pointer makes a first paint that comes after the loader's destruction do
        // nothing.
        QPointer<BodyLoader> self(this);
        look->setOnFirstPaint([self] {
            if (self) {
                self->load();
            }
        });
    }
    m_paintWait.start();
}

void BodyLoader::load() {
    m_paintWait.stop();
    // After a timeout the paint can still come and call this again; m_thread is never reset, so
    // the library is loaded once.
    if (m_thread != nullptr) {
        return;
    }
    // The library's own start-up code runs on the worker too; it makes no objects of Qt's
    // user interface.
    m_thread = QThread::create([this] { m_loadOk = m_library.load(); });
    connect(m_thread, &QThread::finished, this, &BodyLoader::handOver);
    m_thread->start();
}

void BodyLoader::handOver() {
    if (!m_engine) {
        return;
    }
    if (!m_loadOk) {
        fail(QStringLiteral("the application library %1 cannot be loaded: %2")
                 .arg(m_library.fileName(), m_library.errorString()));
        return;
    }
    const auto entry =
        reinterpret_cast<TandiroBodyEntry>(m_library.resolve(TANDIRO_BODY_ENTRYPOINT));
    if (entry == nullptr) {
        fail(QStringLiteral("the application library %1 has no entry point %2")
                 .arg(m_library.fileName(), QStringLiteral(TANDIRO_BODY_ENTRYPOINT)));
        return;
    }
    if (const int code = entry(m_engine.data()); code != 0) {
        fail(QStringLiteral("the application's entry point failed with code %1").arg(code));
    }
}

// exit() ends the event loop but returns here, so handOver() must return by itself after a failed
// step.
void BodyLoader::fail(const QString &why) {
    std::fprintf(stderr, "Tandiro: %s\n", why.toLocal8Bit().constData());
    std::fflush(stderr);
    QCoreApplication::exit(1);
}
