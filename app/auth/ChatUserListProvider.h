#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include "models/rules/JsonInstances.h"

#include "core/async/Completion.h"
#include "core/container/ProviderContainer.h"

class LocalDbProvider;
class SocketManager;

// The realtime link of the signed-in device. For now it opens the shared connection
// and follows its state; the events it carries come with the sign-in subsystem.
class ChatUserListProvider final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ChatUserListProvider)
public:
    // How the server ended the session: a pushed "logout", or a refused "check_login".
    enum class SessionEnd { forcedLogout, rejectedLogin };

    ChatUserListProvider(const Provider<ChatUserListProvider> &self, SocketManager &sockets);
    static ChatUserListProvider *create();

    // Connects the shared connection unless it is connected, and hears its
    // "connect", "disconnect" and "connect_error" (registered once).
    void initializeSocket(LocalDbProvider *localDbProvider);

    // Asks the server whether a user has this mobile number; keeps the user's details
    // when one does (true). The details found before are cleared first.
    void checkUserExist(QObject *context, const QString &phone, Completion<bool> done = {});
    const std::optional<nlohmann::ordered_json> &foundUser() const { return m_foundUser; }

    // What happens beyond the preferences and the connection when the server ends the
    // session; the home shell fills it in (its one session reset and the sign-in screen).
    void setSessionEndHandler(std::function<void(SessionEnd)> handler) {
        m_sessionEnd = std::move(handler);
    }
    // The server ended the session: the preferences are cleared, the connection closed,
    // then the handler runs.
    void endSession(SessionEnd how);

    // Closes the shared connection (sign-out); it stays closed until the next start.
    void disconnectSocket();
    // Only notifies the listeners.
    void refresh() { Q_EMIT changed(); }

    bool socketConnected() const { return m_socketConnected; }
    QString userId() const { return m_userId; }
    const Provider<ChatUserListProvider> &provider() const { return m_self; }

Q_SIGNALS:
    void changed();

private:
    const Provider<ChatUserListProvider> &m_self;
    SocketManager &m_sockets;
    QString m_userId;
    std::optional<nlohmann::ordered_json> m_foundUser;
    void checkLogin();

    std::function<void(SessionEnd)> m_sessionEnd;
    bool m_handlersRegistered = false;
    bool m_socketConnected = false;
};

// Its create function hands the instance its own provider and the shared connection.
inline const Provider<ChatUserListProvider> chatUserListProvider{"chatUserListProvider",
                                                                 &ChatUserListProvider::create};
