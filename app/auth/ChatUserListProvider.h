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
    ChatUserListProvider(const Provider<ChatUserListProvider> &self, SocketManager &sockets);
    static ChatUserListProvider *create();

    // Connects the shared connection unless it is connected, and hears its
    // "connect", "disconnect" and "connect_error" (registered once).
    void initializeSocket(LocalDbProvider *localDbProvider);

    // Asks the server whether a user has this mobile number; keeps the user's details
    // when one does (true). The details found before are cleared first.
    void checkUserExist(QObject *context, const QString &phone, Completion<bool> done = {});
    const std::optional<nlohmann::ordered_json> &foundUser() const { return m_foundUser; }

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
    bool m_handlersRegistered = false;
    bool m_socketConnected = false;
};

// Its create function hands the instance its own provider and the shared connection.
inline const Provider<ChatUserListProvider> chatUserListProvider{"chatUserListProvider",
                                                                 &ChatUserListProvider::create};
