/*
 * Connects the application's channel to the platform's notification backend in both directions.
 * Calls arrive at handle(), which reads the arguments and gives the backend a callback holding the
 * call's result, so the reply is sent when the backend answers. Taps travel the other way, through
 * a handler that the constructor installs on the backend.
 */
#include "runner/plugins/local_notifications/LocalNotificationsPlugin.h"
#include "engine/ChannelArguments.h"

#include <QPointer>

#include "engine/ChannelNames.h"
#include "engine/PluginRegistrar.h"

namespace runner {

LocalNotificationsPlugin *LocalNotificationsPlugin::registerWith(
    engine::PluginRegistrar *registrar) {
    // The window becomes the parent, so Qt deletes the plugin along with it and the caller must
    // not delete the returned pointer.
    return new LocalNotificationsPlugin(registrar, NotificationBackend::create(),
                                        registrar->window());
}

LocalNotificationsPlugin::LocalNotificationsPlugin(engine::PluginRegistrar *registrar,
                                                   std::unique_ptr<NotificationBackend> backend,
                                                   QObject *parent)
    : QObject(parent),
      m_channel(registrar->messenger(), QLatin1String(engine::channels::kLocalNotifications),
                engine::BinaryMessenger::Side::Platform),
      m_backend(std::move(backend)) {
    // The tap handler holds its own copy of the channel, so it needs no pointer to the plugin.
    const engine::MethodChannel channel = m_channel;
    m_backend->setTapHandler([channel](const std::optional<QString> &payload) {
        channel.invokeMethod(QStringLiteral("onNotificationTap"),
                             engine::Json{{"payload", payload ? engine::Json(payload->toStdString())
                                                              : engine::Json(nullptr)}});
    });
    // The handler can outlive the plugin. QPointer turns null when the plugin is destroyed, so a
    // late call gets an error instead of reaching a dead object.
    QPointer<LocalNotificationsPlugin> self(this);
    m_channel.setMethodCallHandler(
        [self](const engine::MethodCall &call, engine::MethodResult result) {
            if (!self) {
                result.error(QStringLiteral("gone"),
                             QStringLiteral("The notification service is gone"));
                return;
            }
            self->handle(call, result);
        });
}

// The messenger goes before the plugins; the handler checks that we are still here.
LocalNotificationsPlugin::~LocalNotificationsPlugin() = default;

void LocalNotificationsPlugin::handle(const engine::MethodCall &call,
                                      const engine::MethodResult &result) {
    const engine::Json &args = call.arguments;
    if (call.method == QLatin1String("initialize")) {
        // The values fill Registration by position. All three are strings, so a changed field
        // order would still compile and mix them up.
        NotificationBackend::Registration registration{engine::textArgument(args, "appName"),
                                                       engine::textArgument(args, "appUserModelId"),
                                                       engine::textArgument(args, "guid")};
        m_backend->initialize(registration, [result](bool ok, const QString &error) {
            if (ok) {
                result.success(true);
            } else {
                result.error(QStringLiteral("unavailable"), error);
            }
        });
    } else if (call.method == QLatin1String("show")) {
        m_backend->show(engine::textArgument(args, "title"), engine::textArgument(args, "body"),
                        engine::optionalTextArgument(args, "payload"),
                        [result](std::optional<quint32> id, const QString &error) {
                            // This tests whether an id is present, not its value, so an id of 0
                            // would still be a success.
                            if (id) {
                                result.success(*id);
                            } else {
                                result.error(QStringLiteral("not_shown"), error);
                            }
                        });
    } else {
        result.notImplemented();
    }
}

}  // namespace runner
