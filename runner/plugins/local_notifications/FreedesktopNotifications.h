#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QHash>
#include <QObject>

#include <functional>
#include <optional>

#include "runner/plugins/local_notifications/NotificationBackend.h"

namespace runner {

// Notifications through the freedesktop notification service on the session bus.
// Taps arrive as its ActionInvoked signal with the "default" action; only signals from
// the service itself, for notifications we raised, count.
class FreedesktopNotifications final : public QObject, public NotificationBackend {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FreedesktopNotifications)
public:
    static constexpr char kService[] = "org.freedesktop.Notifications";
    static constexpr char kPath[] = "/org/freedesktop/Notifications";
    static constexpr char kInterface[] = "org.freedesktop.Notifications";
    static constexpr char kDefaultAction[] = "default";

    explicit FreedesktopNotifications(QDBusConnection bus, QObject *parent = nullptr);
    // The bus is asked for on first use: the plugins are registered before the first frame,
    // which should not wait for the session bus's connection.
    explicit FreedesktopNotifications(std::function<QDBusConnection()> connect,
                                      QObject *parent = nullptr);
    ~FreedesktopNotifications() override;

    void initialize(const Registration &registration, Done done) override;
    void show(const QString &title, const QString &body, const std::optional<QString> &payload,
              Shown done) override;

    // The Notify call for one notification of the given application.
    static QDBusMessage notifyMessage(const QString &appName, const QString &title,
                                      const QString &body);

private Q_SLOTS:
    void onActionInvoked(uint id, const QString &actionKey);
    void onNotificationClosed(uint id, uint reason);

private:
    QDBusConnection &bus();

    std::function<QDBusConnection()> m_connect;
    std::optional<QDBusConnection> m_bus;
    QString m_appName;
    bool m_subscribed = false;
    // Payloads of the notifications on screen, by id; absent payloads are kept too.
    QHash<uint, std::optional<QString>> m_payloads;
};

}  // namespace runner
