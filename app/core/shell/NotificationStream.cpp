/*
 * Keeps the shared stream in the application container, so callers get the same object.
 */
#include "core/shell/NotificationStream.h"

#include "core/container/ProviderContainer.h"

namespace {
const Provider<NotificationStream> notificationStream{"notificationStream"};
}  // namespace

NotificationStream &selectNotificationStream() {
    return *appContainer().read(notificationStream);
}
