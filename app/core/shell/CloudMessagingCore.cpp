#include "core/shell/CloudMessagingCore.h"

#include <QLoggingCategory>
#include <QObject>
#include <QPointer>

#include "core/base/LogCategory.h"
#include "engine/ChannelNames.h"
#include "engine/MethodChannel.h"

TANDIRO_LOGGING_CATEGORY(lcCloudMessaging, "tandiro.messaging")

void CloudMessagingCore::initializeApp(engine::BinaryMessenger *messenger, QObject *context,
                                       std::function<void()> done) {
    const engine::MethodChannel channel(messenger, QLatin1String(engine::channels::kFirebaseCore),
                                        engine::BinaryMessenger::Side::App);
    QPointer<QObject> guard(context);
    const bool guarded = context != nullptr;
    channel.invokeMethod(
        QStringLiteral("initializeCore"), nullptr,
        [guard, guarded, done = std::move(done)](const engine::MethodResponse &response) {
            // A failure here only means no messaging; start-up goes on.
            if (!response.ok()) {
                qCInfo(lcCloudMessaging)
                    << "messaging core not available:"
                    << (response.errorMessage.isEmpty() ? QStringLiteral("no native handler")
                                                        : response.errorMessage);
            }
            if (done && (!guarded || guard)) {
                done();
            }
        });
}
