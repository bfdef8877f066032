#include "core/shell/NotificationTapListener.h"

#include "core/shell/NotificationStream.h"

namespace {
bool g_attached = false;
}  // namespace

bool NotificationTapListener::attached() {
    return g_attached;
}

bool NotificationTapListener::attach(Handler handler) {
    return attach(selectNotificationStream(), std::move(handler));
}

bool NotificationTapListener::attach(NotificationStream &stream, Handler handler) {
    if (g_attached) {
        return false;
    }
    g_attached = true;
    QObject::connect(&stream, &NotificationStream::payloadAdded, &stream,
                     [handler = std::move(handler)](const std::optional<QString> &payload) {
                         if (payload && !payload->isEmpty() && handler) {
                             handler(*payload);
                         }
                     });
    return true;
}
