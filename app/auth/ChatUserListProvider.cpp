#include "auth/ChatUserListProvider.h"

#include <QLoggingCategory>

#include "core/PrefUtils.h"
#include "core/SocketIoClient.h"
#include "core/SocketManager.h"

Q_LOGGING_CATEGORY(lcRealtimeLink, "tandiro.realtime.link")

ChatUserListProvider::ChatUserListProvider(const Provider<ChatUserListProvider> &self,
                                           SocketManager &sockets)
    : m_self(self), m_sockets(sockets) {}

ChatUserListProvider *ChatUserListProvider::create() {
    return new ChatUserListProvider(chatUserListProvider, SocketManager::instance());
}

void ChatUserListProvider::initializeSocket(LocalDbProvider *localDbProvider) {
    Q_UNUSED(localDbProvider)
    m_userId = PrefUtils::getUserId().value_or(QString());
    SocketIoClient *socket = m_sockets.socket();
    if (!m_handlersRegistered) {
        m_handlersRegistered = true;
        socket->on(QStringLiteral("connect"), this, [this](const auto &, const auto &) {
            qCDebug(lcRealtimeLink) << "socket connected";
            m_socketConnected = true;
            Q_EMIT changed();
        });
        socket->on(QStringLiteral("disconnect"), this, [this](const auto &args, const auto &) {
            qCDebug(lcRealtimeLink) << "socket disconnected:" << args.dump().c_str();
            m_socketConnected = false;
            Q_EMIT changed();
        });
        socket->on(QStringLiteral("connect_error"), this, [](const auto &args, const auto &) {
            qCDebug(lcRealtimeLink) << "socket connect error:" << args.dump().c_str();
        });
    }
    m_socketConnected = socket->connected();
    if (!socket->connected()) {
        socket->connect();
    }
}
