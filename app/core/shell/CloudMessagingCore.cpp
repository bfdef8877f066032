/*
 * Sends one setup call and completes whatever the reply says. A failure is logged but not handed
 * on: the completion carries no value, so the caller cannot tell from it whether messaging is
 * there.
 */
#include "core/shell/CloudMessagingCore.h"

#include <QLoggingCategory>

#include "engine/ChannelNames.h"
#include "engine/LogCategory.h"
#include "engine/MethodChannel.h"

TANDIRO_LOGGING_CATEGORY(lcCloudMessaging, "tandiro.messaging")

void CloudMessagingCore::initializeApp(engine::BinaryMessenger *messenger, QObject *context,
                                       Completion<> done) {
    // Local to this call; the reply handler captures the completion alone and does not refer to
    // the channel.
    const engine::MethodChannel channel(messenger, QLatin1String(engine::channels::kFirebaseCore),
                                        engine::BinaryMessenger::Side::App);
    channel.invokeMethod(
        QStringLiteral("initializeCore"), nullptr,
        [done = Completion<>(context, std::move(done))](const engine::MethodResponse &response) {
            // A failure here only means no messaging; start-up goes on.
            if (!response.ok()) {
                qCInfo(lcCloudMessaging)
                    << "messaging core not available:"
                    << (response.errorMessage.isEmpty() ? QStringLiteral("no native handler")
                                                        : response.errorMessage);
            }
            // Outside the if, so both outcomes reach the caller.
            done();
        });
}
