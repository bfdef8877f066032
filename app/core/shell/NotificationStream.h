#pragma once

#include <QObject>
#include <QString>

#include <optional>

// The payloads of tapped local notifications, in the order they were tapped: a text,
// or absent when the notification carried none. Every listener hears every payload.
class NotificationStream final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NotificationStream)
public:
    NotificationStream() = default;

    void add(const std::optional<QString> &payload) { Q_EMIT payloadAdded(payload); }

Q_SIGNALS:
    void payloadAdded(const std::optional<QString> &payload);
};

// The process-wide stream the desktop shell feeds and the start-up listener hears.
NotificationStream &selectNotificationStream();
