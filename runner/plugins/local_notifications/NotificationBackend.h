#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace runner {

// The system's notification service as the plugin sees it. Every answer comes back
// through a callback on the UI thread, so no call blocks the event loop.
class NotificationBackend {
public:
    struct Registration {
        QString appName;
        QString appUserModelId;
        QString guid;  // "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}"
    };
    using Done = std::function<void(bool ok, const QString &error)>;
    using Shown = std::function<void(std::optional<quint32> id, const QString &error)>;
    // The payload of the notification the user tapped; absent when it had none.
    using TapHandler = std::function<void(const std::optional<QString> &payload)>;

    virtual ~NotificationBackend() = default;

    virtual void initialize(const Registration &registration, Done done) = 0;
    virtual void show(const QString &title, const QString &body,
                      const std::optional<QString> &payload, Shown done) = 0;

    void setTapHandler(TapHandler handler) { m_onTap = std::move(handler); }

    // The backend of this platform, on the user's session.
    static std::unique_ptr<NotificationBackend> create();

protected:
    void tapped(const std::optional<QString> &payload) const {
        if (m_onTap) {
            m_onTap(payload);
        }
    }

private:
    TapHandler m_onTap;
};

}  // namespace runner
