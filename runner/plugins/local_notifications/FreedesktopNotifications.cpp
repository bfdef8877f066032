/*
 * Raises notifications through asynchronous D-Bus calls and turns the service's signals into taps.
 * initialize() stores the application name, probes the service and then subscribes to its signals.
 * show() sends the notification and files its payload under the id the service returns. The signal
 * handlers look that id up: a click takes the payload out and passes it on, a close drops it.
 * initialize() has to succeed before show() for clicks to be received.
 */
#include "runner/plugins/local_notifications/FreedesktopNotifications.h"

#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QLoggingCategory>

#include "engine/LogCategory.h"

TANDIRO_LOGGING_CATEGORY(lcNotifications, "tandiro.runner.notifications")

namespace runner {

namespace {

// How long the service may take to answer before we call it unavailable.
constexpr int kCallTimeoutMs = 5000;

}  // namespace

std::unique_ptr<NotificationBackend> NotificationBackend::create() {
    return std::make_unique<FreedesktopNotifications>(
        std::function<QDBusConnection()>([] { return QDBusConnection::sessionBus(); }));
}

// With a ready connection m_connect stays empty; bus() does not call it because m_bus is already
// set.
FreedesktopNotifications::FreedesktopNotifications(QDBusConnection bus, QObject *parent)
    : QObject(parent), m_bus(std::move(bus)) {}

FreedesktopNotifications::FreedesktopNotifications(std::function<QDBusConnection()> connect,
                                                   QObject *parent)
    : QObject(parent), m_connect(std::move(connect)) {}

// Runs m_connect at most once and keeps what it returned, connected or not, so callers still check
// isConnected().
QDBusConnection &FreedesktopNotifications::bus() {
    if (!m_bus) {
        m_bus = m_connect();
    }
    return *m_bus;
}

FreedesktopNotifications::~FreedesktopNotifications() {
    // m_subscribed is set after bus() has filled m_bus, so m_bus can be used directly here. The
    // arguments must match those given to connect().
    if (m_subscribed) {
        m_bus->disconnect(QLatin1String(kService), QLatin1String(kPath), QLatin1String(kInterface),
                          QStringLiteral("ActionInvoked"), this,
                          SLOT(onActionInvoked(uint, QString)));
        m_bus->disconnect(QLatin1String(kService), QLatin1String(kPath), QLatin1String(kInterface),
                          QStringLiteral("NotificationClosed"), this,
                          SLOT(onNotificationClosed(uint, uint)));
    }
}

QDBusMessage FreedesktopNotifications::notifyMessage(const QString &appName, const QString &title,
                                                     const QString &body) {
    QDBusMessage message =
        QDBusMessage::createMethodCall(QLatin1String(kService), QLatin1String(kPath),
                                       QLatin1String(kInterface), QStringLiteral("Notify"));
    // The "default" action is what a click on the notification invokes; the desktop
    // entry lets the service show our name and icon.
    const QStringList actions{QLatin1String(kDefaultAction), QStringLiteral("Open")};
    const QVariantMap hints{{QStringLiteral("desktop-entry"), QStringLiteral("tandiro")}};
    // The service expects these arguments in this order and with these D-Bus types, hence the
    // explicit uint and int. The 0 replaces no earlier notification, the empty string names no
    // icon, and -1 leaves the display time to the service.
    message << appName << uint(0) << QString() << title << body << actions << hints << int(-1);
    return message;
}

void FreedesktopNotifications::initialize(const Registration &registration, Done done) {
    m_appName = registration.appName;
    // Without a bus the answer is given before initialize() returns; the other outcomes arrive
    // later through the watcher.
    if (!bus().isConnected()) {
        done(false, QStringLiteral("There is no session bus: %1").arg(bus().lastError().message()));
        return;
    }
    // Asking for the server's identity tells us someone answers on the name.
    const QDBusMessage probe = QDBusMessage::createMethodCall(
        QLatin1String(kService), QLatin1String(kPath), QLatin1String(kInterface),
        QStringLiteral("GetServerInformation"));
    // The watcher is a child of this object, so destroying the backend while the call is pending
    // also drops the callback, and done is not called.
    auto *watcher = new QDBusPendingCallWatcher(bus().asyncCall(probe, kCallTimeoutMs), this);
    connect(
        watcher, &QDBusPendingCallWatcher::finished, this,
        [this, watcher, done = std::move(done)]() {
            // The watcher is still emitting its signal here, so its deletion waits for the event
            // loop.
            watcher->deleteLater();
            // The reply must hold four strings; an answer of another shape also counts as an
            // error.
            const QDBusPendingReply<QString, QString, QString, QString> reply = *watcher;
            if (reply.isError()) {
                done(false,
                     QStringLiteral("No notification service: %1").arg(reply.error().message()));
                return;
            }
            // A repeated initialize() keeps the subscription it has. The flag turns true when both
            // signals are connected; if either fails, it stays false and the next call tries
            // again.
            if (!m_subscribed) {
                // Naming the service makes the bus deliver only its own signals.
                m_subscribed =
                    bus().connect(QLatin1String(kService), QLatin1String(kPath),
                                  QLatin1String(kInterface), QStringLiteral("ActionInvoked"), this,
                                  SLOT(onActionInvoked(uint, QString))) &&
                    bus().connect(QLatin1String(kService), QLatin1String(kPath),
                                  QLatin1String(kInterface), QStringLiteral("NotificationClosed"),
                                  this, SLOT(onNotificationClosed(uint, uint)));
            }
            if (!m_subscribed) {
                done(false, QStringLiteral("Taps on notifications cannot be received"));
                return;
            }
            qCDebug(lcNotifications).noquote()
                << "notifications through" << reply.argumentAt<0>() << reply.argumentAt<2>();
            done(true, {});
        });
}

void FreedesktopNotifications::show(const QString &title, const QString &body,
                                    const std::optional<QString> &payload, Shown done) {
    auto *watcher = new QDBusPendingCallWatcher(
        bus().asyncCall(notifyMessage(m_appName, title, body), kCallTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, watcher, payload, done = std::move(done)]() {
                watcher->deleteLater();
                const QDBusPendingReply<uint> reply = *watcher;
                if (reply.isError()) {
                    done(std::nullopt, reply.error().message());
                    return;
                }
                // The id is known once the service replies, so the payload travels in the callback
                // until then. It is stored before done runs, and a reused id replaces the older
                // entry.
                m_payloads.insert(reply.value(), payload);
                done(reply.value(), {});
            });
}

void FreedesktopNotifications::onActionInvoked(uint id, const QString &actionKey) {
    const auto it = m_payloads.constFind(id);
    // Other applications' notifications share the service; theirs are not ours to open.
    if (it == m_payloads.constEnd() || actionKey != QLatin1String(kDefaultAction)) {
        return;
    }
    // The payload is copied out because erase() destroys the entry. Erasing before tapped() means
    // a second signal for the same id finds nothing and reports no second tap.
    const std::optional<QString> payload = *it;
    m_payloads.erase(it);
    tapped(payload);
}

void FreedesktopNotifications::onNotificationClosed(uint id, uint) {
    // Ids that are not in the table, such as those of other applications or of a notification
    // already clicked, are ignored by remove().
    m_payloads.remove(id);
}

}  // namespace runner
