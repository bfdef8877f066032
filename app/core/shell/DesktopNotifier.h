#pragma once

#include <QObject>
#include <QString>

#include <optional>

#include "core/async/Completion.h"
#include "engine/MethodChannel.h"

namespace engine {
class BinaryMessenger;
}

class DesktopShell;
class NotificationStream;

// Registers the application with the system's notification service and turns a
// tapped notification into a shown window and a payload on selectNotificationStream.
class DesktopNotifier final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopNotifier)
public:
    static constexpr char kAppName[] = "Tandiro";
    static constexpr char kAppUserModelId[] = "com.tandiro.desktop";
    static QString guid();  // the build setting TANDIRO_NOTIFICATION_GUID

    static DesktopNotifier &instance();

    DesktopNotifier(engine::BinaryMessenger *messenger, DesktopShell *shell,
                    NotificationStream *stream, QObject *parent = nullptr);

    // Registers once; a failure is only logged and leaves the notifier uninitialised.
    // done runs in every case, unless the context has been destroyed.
    void init(QObject *context = nullptr, Completion<> done = {});
    bool initialised() const { return m_initialised; }

private:
    void onTap(const std::optional<QString> &payload);

    engine::MethodChannel m_channel;
    DesktopShell *m_shell;
    NotificationStream *m_stream;
    bool m_initialised = false;
};
