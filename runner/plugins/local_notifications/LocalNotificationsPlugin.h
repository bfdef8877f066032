#pragma once

#include <QObject>

#include <memory>

#include "engine/MethodChannel.h"
#include "runner/plugins/local_notifications/NotificationBackend.h"

namespace engine {
class PluginRegistrar;
}

namespace runner {

// Local desktop notifications. "initialize" {appName, appUserModelId, guid} registers
// the application with the system's service (true, or an error); "show" {title, body,
// payload} raises one and answers its id. A tapped notification goes to the application
// as "onNotificationTap" {payload} (null when it had none).
class LocalNotificationsPlugin final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LocalNotificationsPlugin)
public:
    static LocalNotificationsPlugin *registerWith(engine::PluginRegistrar *registrar);

    LocalNotificationsPlugin(engine::PluginRegistrar *registrar,
                             std::unique_ptr<NotificationBackend> backend, QObject *parent);
    ~LocalNotificationsPlugin() override;

private:
    void handle(const engine::MethodCall &call, const engine::MethodResult &result);

    engine::MethodChannel m_channel;
    std::unique_ptr<NotificationBackend> m_backend;
};

}  // namespace runner
