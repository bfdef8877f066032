#pragma once

#include <QString>

#include <functional>

class NotificationStream;

// Hands the payload of each tapped notification to the notification handling of the
// sign-in side. Attached once per process; empty and absent payloads are ignored.
class NotificationTapListener {
public:
    using Handler = std::function<void(const QString &payload)>;

    // Listens to selectNotificationStream. False, with nothing attached, when a listener
    // is attached already.
    static bool attach(Handler handler);
    static bool attach(NotificationStream &stream, Handler handler);
    static bool attached();
};
