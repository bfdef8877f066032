/*
 * Keeps the realtime link of the signed-in user and looks up users by phone number over HTTP.
 * initializeSocket hooks the shared socket's events and connects it; a "connect" event leads to
 * checkLogin, which sends the user id and token. A refused answer there and a pushed "logout" both
 * end in endSession, which wipes the preferences, closes the link through disconnectSocket and
 * then runs the handler. checkUserExist works apart from the socket and leaves its result in
 * m_foundUser. Listeners learn of new state through changed().
 */
#include "auth/ChatUserListProvider.h"

#include <QLoggingCategory>

#include "core/gateway/Api.h"
#include "core/gateway/FormData.h"
#include "core/preferences/PrefUtils.h"
#include "core/realtime/SocketAck.h"
#include "core/realtime/SocketIoClient.h"
#include "core/realtime/SocketManager.h"
#include "engine/LogCategory.h"

TANDIRO_LOGGING_CATEGORY(lcRealtimeLink, "tandiro.realtime.link")

ChatUserListProvider::ChatUserListProvider(const Provider<ChatUserListProvider> &self,
                                           SocketManager &sockets)
    : m_self(self), m_sockets(sockets) {}

ChatUserListProvider *ChatUserListProvider::create() {
    return new ChatUserListProvider(chatUserListProvider, SocketManager::instance());
}

// The user id is read afresh on each call, because checkLogin sends the stored m_userId and not
// the preference; a missing id becomes an empty string.
void ChatUserListProvider::initializeSocket(LocalDbProvider *localDbProvider) {
    Q_UNUSED(localDbProvider)
    m_userId = PrefUtils::getUserId().value_or(QString());
    SocketIoClient *socket = m_sockets.socket();
    // A second call must not add the handlers again, or one "connect" would send check_login
    // twice.
    if (!m_handlersRegistered) {
        m_handlersRegistered = true;
        socket->on(QStringLiteral("connect"), this, [this](const auto &, const auto &) {
            qCDebug(lcRealtimeLink) << "socket connected";
            m_socketConnected = true;
            checkLogin();
            Q_EMIT changed();
        });
        socket->on(QStringLiteral("logout"), this,
                   [this](const auto &, const auto &) { endSession(SessionEnd::forcedLogout); });
        socket->on(QStringLiteral("disconnect"), this, [this](const auto &args, const auto &) {
            qCDebug(lcRealtimeLink) << "socket disconnected:" << args.dump().c_str();
            m_socketConnected = false;
            Q_EMIT changed();
        });
        socket->on(QStringLiteral("connect_error"), this, [](const auto &args, const auto &) {
            qCDebug(lcRealtimeLink) << "socket connect error:" << args.dump().c_str();
        });
    }
    // The connection is shared and may already be up before these handlers exist, so the flag is
    // taken from the socket itself and not left to an event.
    m_socketConnected = socket->connected();
    if (!socket->connected()) {
        socket->connect();
    }
}

void ChatUserListProvider::checkLogin() {
    // Each inner pair begins with a string, so nlohmann builds an object from the list and not an
    // array of arrays.
    const nlohmann::ordered_json payload{
        {"id", m_userId.toStdString()},
        {"product", "2"},
        {"token", PrefUtils::getToken().value_or(QString()).toStdString()}};
    m_sockets.socket()->emitWithAck(
        QStringLiteral("check_login"), nlohmann::ordered_json::array({payload}), this,
        Completion<SocketAckReply>([this](const SocketAckReply &reply) {
            // A failed, empty or oddly shaped acknowledgement leaves the session alone, so a lost
            // reply does not sign the user out.
            if (!reply.ok || reply.args.empty() || !reply.args[0].is_object()) {
                return;
            }
            const auto status = reply.args[0].find("status");
            // Only a boolean answer counts; anything else neither confirms nor ends.
            if (status != reply.args[0].end() && status->is_boolean() && !status->get<bool>()) {
                endSession(SessionEnd::rejectedLogin);
            }
        }));
}

// The handler runs last, so it finds the token and preferences cleared and socketConnected()
// false. With no handler set, the earlier steps still take place.
void ChatUserListProvider::endSession(SessionEnd how) {
    qCDebug(lcRealtimeLink) << "session ended by the server";
    PrefUtils::setToken(QString());
    PrefUtils::clearPrefs();
    disconnectSocket();
    if (m_sessionEnd) {
        m_sessionEnd(how);
    }
}

void ChatUserListProvider::disconnectSocket() {
    m_sockets.socket()->disconnect();
    // Set here as well as in the "disconnect" handler, so the state is right as soon as this call
    // returns.
    m_socketConnected = false;
    Q_EMIT changed();
}

void ChatUserListProvider::checkUserExist(QObject *context, const QString &phone,
                                          Completion<bool> fn) {
    const Completion<bool> done(context, std::move(fn));
    // Cleared before the request, so that a failed lookup cannot answer with the user found for an
    // earlier number.
    m_foundUser.reset();
    FormData form;
    form.addField(QStringLiteral("mobile_no"), phone);
    // The answer goes out once the gateway has finished, whatever became of the reply,
    // so a loading dialog waiting on it always closes.
    Api::formdatarequest(QStringLiteral("checkUserExist Api"), context, true, HttpMethod::post,
                         ApiHandler(this,
                                    [this](const ApiReply &reply) {
                                        // A true status without "data" stores a JSON null; the
                                        // optional then holds a value, and the caller is still
                                        // told true.
                                        if (reply.isTrue("status")) {
                                            m_foundUser =
                                                reply.json.value("data", nlohmann::ordered_json());
                                        }
                                        Q_EMIT changed();
                                    }),
                         form, QStringLiteral("user/check_user_exist"),
                         Completion<>(this, [this, done] { done(m_foundUser.has_value()); }));
}
