#include "core/shell/NotificationStream.h"

NotificationStream &selectNotificationStream() {
    // Kept until the process ends, like the listener attached to it.
    static auto *stream = new NotificationStream();
    return *stream;
}
