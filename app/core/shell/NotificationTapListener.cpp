/*
 * Connects one handler to a notification stream and passes on the payloads that hold text. The
 * attached flag lives in the application container and is shared by both attach overloads, so a
 * second attach is refused even for a different stream.
 */
#include "core/shell/NotificationTapListener.h"

#include "core/container/ProviderContainer.h"
#include "core/shell/NotificationStream.h"

namespace {
// Whether the one listener is attached; it goes with the stream it listens to.
const Provider<bool> tapListenerAttached{"notificationTapListener", [] { return new bool(false); }};

bool &attachedFlag() {
    return *appContainer().read(tapListenerAttached);
}
}  // namespace

bool NotificationTapListener::attached() {
    return attachedFlag();
}

bool NotificationTapListener::attach(Handler handler) {
    return attach(selectNotificationStream(), std::move(handler));
}

bool NotificationTapListener::attach(NotificationStream &stream, Handler handler) {
    if (attachedFlag()) {
        return false;
    }
    attachedFlag() = true;
    // The stream is its own context, so the connection and the handler it holds last as long as
    // the stream.
    QObject::connect(&stream, &NotificationStream::payloadAdded, &stream,
                     [handler = std::move(handler)](const std::optional<QString> &payload) {
                         if (payload && !payload->isEmpty() && handler) {
                             handler(*payload);
                         }
                     });
    return true;
}
