/*
 * Registers the app for notifications with the native side and turns taps into stream events.
 * init() installs the tap handler, sends the registration and records its success in
 * m_initialised. A later tap passes through the handler to onTap(), which shows the window and
 * adds the payload to the stream.
 */
#include "core/shell/DesktopNotifier.h"

#include <QLoggingCategory>
#include <QPointer>

#include "core/async/Completion.h"
#include "core/container/ProviderContainer.h"
#include "core/shell/DesktopShell.h"
#include "core/shell/NativeChannels.h"
#include "core/shell/NotificationStream.h"
#include "engine/ChannelNames.h"

Q_DECLARE_LOGGING_CATEGORY(lcShell)

using engine::Json;

QString DesktopNotifier::guid() {
    return QStringLiteral(TANDIRO_NOTIFICATION_GUID);
}

namespace {
const Provider<DesktopNotifier> desktopNotifier{
    "desktopNotifier", [] {
        return new DesktopNotifier(NativeChannels::messenger(), &DesktopShell::instance(),
                                   &selectNotificationStream());
    }};
}  // namespace

DesktopNotifier &DesktopNotifier::instance() {
    return *appContainer().read(desktopNotifier);
}

DesktopNotifier::DesktopNotifier(engine::BinaryMessenger *messenger, DesktopShell *shell,
                                 NotificationStream *stream, QObject *parent)
    : QObject(parent),
      m_channel(messenger, QLatin1String(engine::channels::kLocalNotifications),
                engine::BinaryMessenger::Side::App),
      m_shell(shell),
      m_stream(stream) {}

void DesktopNotifier::init(QObject *context, Completion<> done) {
    Completion<> completion(context, std::move(done));
    // Set from the reply, so a call after a failed registration tries again, while one after a
    // success completes without a native call.
    if (m_initialised) {
        completion();
        return;
    }
    // Becomes null once this object is destroyed; a tap call arriving after that is answered as
    // not implemented.
    QPointer<DesktopNotifier> self(this);
    // Installed before "initialize" is sent, so a tap delivered as soon as registration succeeds
    // finds its handler.
    m_channel.setMethodCallHandler(
        [self](const engine::MethodCall &call, engine::MethodResult result) {
            if (!self || call.method != QLatin1String("onNotificationTap")) {
                result.notImplemented();
                return;
            }
            // Answered first, so the native side's reply does not depend on what the window and
            // the stream's listeners do.
            result.success();
            const Json &args = call.arguments;
            // Stays empty when the payload is missing or not a string, and the tap is still
            // reported; {"payload": ""} gives a present but empty text instead.
            std::optional<QString> payload;
            if (args.is_object() && args.contains("payload") && args["payload"].is_string()) {
                payload = QString::fromStdString(args["payload"].get<std::string>());
            }
            self->onTap(payload);
        });
    const Json registration{
        {"appName", kAppName}, {"appUserModelId", kAppUserModelId}, {"guid", guid().toStdString()}};
    NativeChannels::invoke(m_channel, this, QStringLiteral("initialize"), registration,
                           [this, completion](const engine::MethodResponse &response) {
                               m_initialised = response.ok();
                               if (!m_initialised) {
                                   qCDebug(lcShell).noquote() << "notifications unavailable:"
                                                              << NativeChannels::describe(response);
                               }
                               completion();
                           });
}

// Without a shell the tap still reaches the stream; m_stream has no such check and must be set.
void DesktopNotifier::onTap(const std::optional<QString> &payload) {
    if (m_shell) {
        m_shell->showWindow();
    }
    m_stream->add(payload);
}
