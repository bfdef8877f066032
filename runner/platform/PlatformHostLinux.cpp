#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QPointer>
#include <QSocketNotifier>
#include <QThreadPool>
#include <QVariant>
#include <QWidget>

#include <atomic>
#include <condition_variable>
#include <csignal>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include <fontconfig/fontconfig.h>

#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include "engine/FirstFrameFaces.h"
#include "engine/LogCategory.h"
#include "runner/platform/PlatformHost.h"

TANDIRO_LOGGING_CATEGORY(lcPlatform, "tandiro.runner.platform")

namespace runner {

namespace {

constexpr char kPortalService[] = "org.freedesktop.portal.Desktop";
constexpr char kPortalPath[] = "/org/freedesktop/portal/desktop";
constexpr char kSettingsInterface[] = "org.freedesktop.portal.Settings";
constexpr char kAppearance[] = "org.freedesktop.appearance";
constexpr char kColorScheme[] = "color-scheme";

// The portal's color-scheme: 0 no preference, 1 prefer dark, 2 prefer light.
bool isDarkScheme(const QVariant &value) {
    QVariant inner = value;
    // Read() wraps the value in one or two variants depending on the portal version.
    while (inner.canConvert<QDBusVariant>() && inner.userType() == qMetaTypeId<QDBusVariant>()) {
        inner = inner.value<QDBusVariant>().variant();
    }
    return inner.toUInt() == 1;
}

// Written by the signal handler, read by the event loop: a handler may do little more
// than write(). Neither end blocks, and no child process inherits them.
int g_quitPipe[2] = {-1, -1};

void onQuitSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(g_quitPipe[1], &byte, 1);
}

// Relays the portal's SettingChanged signal to a callback.
class PortalWatcher final : public QObject {
    Q_OBJECT
public:
    PortalWatcher(QObject *parent, std::function<void(bool)> onChange)
        : QObject(parent), m_onChange(std::move(onChange)) {}

public Q_SLOTS:
    void settingChanged(const QString &ns, const QString &key, const QDBusVariant &value) {
        if (ns == QLatin1String(kAppearance) && key == QLatin1String(kColorScheme)) {
            m_onChange(isDarkScheme(value.variant()));
        }
    }

private:
    std::function<void(bool)> m_onChange;
};

// Keeps a helper of the start off the core the calling thread runs on. The kernel may
// start a new thread on its parent's core (a virtual machine's scheduler packs them), and
// there the two take turns while other cores idle: the first frame then waits for both.
// A single core is left as it is; the helper ends once its work is done.
void keepOffThisCore(std::thread &helper) {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    const int here = sched_getcpu();
    if (here < 0 || sched_getaffinity(0, sizeof(allowed), &allowed) != 0 ||
        CPU_COUNT(&allowed) < 2 || !CPU_ISSET(here, &allowed)) {
        return;
    }
    CPU_CLR(here, &allowed);
    pthread_setaffinity_np(helper.native_handle(), sizeof(allowed), &allowed);
}

// Tells the UI thread that the session bus's connection is made.
class BusReadiness final : public QObject {
    Q_OBJECT
Q_SIGNALS:
    void ready();
};

class LinuxPlatformHost final : public PlatformHost {
public:
    ~LinuxPlatformHost() override {
        // Work nobody started is left undone: the thread, once it runs, finds it taken.
        m_claimed.store(true);
        if (m_fontConfig.joinable()) {
            m_fontConfig.join();
        }
    }

    // Linux has no console to attach to and no COM; output goes where the parent sent it.
    // The first frame's text needs fontconfig's configuration files and caches read, and
    // nothing before it does, so they are read on a thread from the start; the same thread
    // then registers the first frame's faces with fontconfig (reading each file's coverage),
    // so that Qt's first look at the fonts finds them there. A second reader that comes
    // while the first still reads reads it all again (fontconfig keeps one and drops the
    // other), so the app waits for the thread before its first text (awaitPreparation).
    //
    // The list is read here, on the main thread, while the thread reads the configuration:
    // the first Qt object a process makes marks its thread as the main one, and the thread
    // starts before the application object. The thread itself calls fontconfig alone, and
    // takes the list once it is read.
    void prepareProcess(const QString &assetsPath) override {
        m_fontConfig = std::thread([this] { prepareFonts(); });
        keepOffThisCore(m_fontConfig);
        QStringList faces;
        const QString exe = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
        if (!exe.isEmpty()) {
            faces = engine::firstFrameFaces(QFileInfo(exe).dir().filePath(assetsPath));
        }
        std::vector<QByteArray> files;
        for (const QString &face : std::as_const(faces)) {
            files.push_back(QFile::encodeName(face));
        }
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_faces = std::move(faces);
            m_faceFiles = std::move(files);
            m_listed = true;
        }
        m_prepared.notify_all();
    }
    QStringList awaitPreparation() override {
        if (!m_fontConfig.joinable()) {
            return {};
        }
        // On a busy machine the thread may not have run yet: waiting for it would only add
        // its wait for a core, so the caller does the work itself and the thread, once it
        // runs, finds nothing left.
        prepareFonts();
        std::unique_lock<std::mutex> lock(m_mutex);
        m_prepared.wait(lock, [this] { return m_done; });
        QStringList prepared;
        for (std::size_t i = 0; i < m_registered.size(); ++i) {
            if (m_registered[i]) {
                prepared.append(m_faces.at(qsizetype(i)));
            }
        }
        return prepared;
    }
    // The first sessionBus() connects and waits for the bus's answer; every later call,
    // the notification plugin's among them, gets that same connection. What waits for the
    // connection (whenBusReady) runs on the UI thread once it is made, so the plugins'
    // registration ahead of the first frame does not wait with it. The application
    // object waits for the global pool's tasks as it goes, and the host outlives it.
    void startServiceConnections() override {
        m_busReadiness = std::make_unique<BusReadiness>();
        QObject::connect(m_busReadiness.get(), &BusReadiness::ready, m_busReadiness.get(),
                         [this] { busReady(); });
        QThreadPool::globalInstance()->start([readiness = m_busReadiness.get()] {
            QDBusConnection::sessionBus();
            Q_EMIT readiness->ready();
        });
    }
    void finishProcess() override {}

    void routeQuitRequests(QObject *context, std::function<void()> onQuit) override {
        if (g_quitPipe[0] < 0 && ::pipe2(g_quitPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
            qCWarning(lcPlatform) << "no signal pipe; SIGTERM and SIGINT end the process at once";
            return;
        }
        auto *notifier = new QSocketNotifier(g_quitPipe[0], QSocketNotifier::Read, context);
        QObject::connect(notifier, &QSocketNotifier::activated, notifier,
                         [notifier, onQuit = std::move(onQuit)]() {
                             char bytes[16];
                             while (::read(g_quitPipe[0], bytes, sizeof(bytes)) > 0) {
                             }
                             // One request is enough; the road it starts ends the process.
                             notifier->setEnabled(false);
                             onQuit();
                         });
        struct sigaction action = {};
        action.sa_handler = onQuitSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        sigaction(SIGTERM, &action, nullptr);
        sigaction(SIGINT, &action, nullptr);
    }

    bool systemPrefersDark() override {
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected()) {
            return false;
        }
        QDBusMessage call = QDBusMessage::createMethodCall(
            QLatin1String(kPortalService), QLatin1String(kPortalPath),
            QLatin1String(kSettingsInterface), QStringLiteral("Read"));
        call << QLatin1String(kAppearance) << QLatin1String(kColorScheme);
        const QDBusMessage reply = bus.call(call, QDBus::Block, 1000);
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
            qCDebug(lcPlatform) << "no settings portal; using the light theme";
            return false;
        }
        return isDarkScheme(reply.arguments().constFirst());
    }

    void watchThemeChanges(QObject *context, std::function<void(bool)> onChange) override {
        QPointer<QObject> target(context);
        whenBusReady([target, onChange = std::move(onChange)]() mutable {
            QDBusConnection bus = QDBusConnection::sessionBus();
            if (!target || !bus.isConnected()) {
                return;
            }
            auto *watcher = new PortalWatcher(target, std::move(onChange));
            bus.connect(QLatin1String(kPortalService), QLatin1String(kPortalPath),
                        QLatin1String(kSettingsInterface), QStringLiteral("SettingChanged"),
                        watcher, SLOT(settingChanged(QString, QString, QDBusVariant)));
        });
    }

    // The window manager draws the title bar on Linux; it follows the desktop theme itself.
    void applyTitleBarTheme(QWidget *) override {}

private:
    // On the UI thread: at once when the connection is made or was never started ahead.
    void whenBusReady(std::function<void()> work) {
        if (m_busReady || !m_busReadiness) {
            work();
            return;
        }
        m_onBus.push_back(std::move(work));
    }
    void busReady() {
        m_busReady = true;
        for (auto &work : std::exchange(m_onBus, {})) {
            work();
        }
    }

    // Once, on whichever thread comes first.
    void prepareFonts() {
        if (m_claimed.exchange(true)) {
            return;
        }
        FcInit();
        std::vector<QByteArray> files;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_prepared.wait(lock, [this] { return m_listed; });
            files = m_faceFiles;
        }
        std::vector<bool> registered;
        for (const QByteArray &file : files) {
            registered.push_back(FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8 *>(
                                                                     file.constData())) != 0);
        }
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_registered = std::move(registered);
            m_done = true;
        }
        m_prepared.notify_all();
    }

    QStringList m_faces;                  // the list, in its order; under m_mutex
    std::vector<QByteArray> m_faceFiles;  // the same, as fontconfig takes them; under m_mutex
    bool m_listed = false;                // under m_mutex
    std::thread m_fontConfig;
    std::atomic<bool> m_claimed{false};
    std::mutex m_mutex;
    std::condition_variable m_prepared;
    bool m_done = false;             // under m_mutex
    std::vector<bool> m_registered;  // under m_mutex, one for each face
    // The UI thread's alone.
    std::unique_ptr<BusReadiness> m_busReadiness;
    bool m_busReady = false;
    std::vector<std::function<void()>> m_onBus;
};

}  // namespace

std::unique_ptr<PlatformHost> PlatformHost::create() {
    return std::make_unique<LinuxPlatformHost>();
}

}  // namespace runner

#include "PlatformHostLinux.moc"
