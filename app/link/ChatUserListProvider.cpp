/*
 * Drives the session over a shared socket connection, from binding the connection events to
 * closing it when the session ends. Starting reads the user id, binds and connects; each connect
 * then proves the login, joins, binds the push handlers and fetches a referral code if none is
 * stored. The stored token is the switch for the reconnects made here: with none, a lost or
 * refused connection and a network change leave the link down. A counter raised on each connect
 * lets late answers and timers be told apart from those of the current connection. Waits sit in
 * timer handles where zero means nothing is pending. A separate look-up asks over HTTP whether a
 * phone number belongs to a user.
 */
#include "link/ChatUserListProvider.h"

#include <QLoggingCategory>
#include <QNetworkInformation>
#include <QRandomGenerator>

#include "core/connectivity/NetworkChangeMonitor.h"
#include "core/gateway/Api.h"
#include "core/gateway/FormData.h"
#include "core/preferences/PrefUtils.h"
#include "core/realtime/SocketAck.h"
#include "core/realtime/SocketIoClient.h"
#include "core/realtime/SocketManager.h"
#include "engine/LogCategory.h"
#include "models/rules/KeyReaders.h"
#include "storage/LocalDbProvider.h"

TANDIRO_LOGGING_CATEGORY(lcRealtimeLink, "tandiro.realtime.link")

namespace {

// The connection's own waits: the link retries on the same scale.
ReconnectBackoff linkBackoff(const SocketIoOptions &options) {
    // A random source set in the options is used as it is, which lets a test fix the jitter;
    // otherwise the global generator supplies a number from 0 up to but not including 1.
    std::function<double()> random = options.random;
    if (!random) {
        random = [] { return QRandomGenerator::global()->generateDouble(); };
    }
    return ReconnectBackoff(options.reconnectionDelay, options.reconnectionDelayMax,
                            options.randomizationFactor, std::move(random));
}

}  // namespace

// The timer source is declared before the pointer to it, so it already exists when the pointer is
// taken. The two back-offs start from the same options but count apart: refused connects do not
// lengthen the waits between login checks.
ChatUserListProvider::ChatUserListProvider(const Provider<ChatUserListProvider> &self,
                                           SocketManager &sockets)
    : m_self(self),
      m_sockets(sockets),
      m_systemTimers(TimerSource::makeSystem()),
      m_timers(m_systemTimers.get()),
      m_themeModel(ThemeModel::initial()),
      m_refusedBackoff(linkBackoff(sockets.options())),
      m_checkLoginBackoff(linkBackoff(sockets.options())) {}

ChatUserListProvider::~ChatUserListProvider() = default;

ChatUserListProvider *ChatUserListProvider::create() {
    return new ChatUserListProvider(chatUserListProvider, SocketManager::instance());
}

// Asked of the manager at each use; no member here holds on to the client.
SocketIoClient *ChatUserListProvider::socket() const {
    return m_sockets.socket();
}

void ChatUserListProvider::setTimers(TimerSource *timers) {
    // Calls pending on the old clock would never fire or fire twice; start clean.
    for (TimerSource::Handle *handle : {&m_reconnectTimer, &m_refusedRetryTimer, &m_checkLoginTimer,
                                        &m_syncTimer, &m_restroRefreshTimer, &m_qrTimer}) {
        cancelTimer(*handle);
    }
    // The switch comes after the cancels because cancelTimer goes through timers(): a handle means
    // something only to the clock that issued it.
    m_timers = timers != nullptr ? timers : m_systemTimers.get();
}

// Just stores the monitor. The signal is connected by the next listenForConnectivityChanges, which
// also puts the system's monitor in place of null.
void ChatUserListProvider::setNetworkMonitor(NetworkChangeMonitor *monitor) {
    m_monitor = monitor;
}

// Takes the handle by reference so that it is zeroed along with the wait, which makes a second
// cancel do nothing. The timer callbacks here zero their handle first for the same reason: a
// non-zero handle has to mean a wait still to come.
void ChatUserListProvider::cancelTimer(TimerSource::Handle &handle) {
    if (handle != 0) {
        timers().cancel(handle);
        handle = 0;
    }
}

std::optional<QString> ChatUserListProvider::wireText(const Json &value) {
    return rules::scalarText(value);
}

// --- binding ------------------------------------------------------------------------

void ChatUserListProvider::bindOwn(const QString &event,
                                   std::function<void(const Json &args)> handler) {
    SocketIoClient *client = socket();
    // The old listener goes first. The push handlers are bound again on each connect, so without
    // this a push after the second connect would be handled twice.
    unbindOwn(event);
    m_bound.insert(event, client->on(event, this,
                                     [handler = std::move(handler)](
                                         const Json &args, const SocketAck &) { handler(args); }));
}

// Removes by the stored listener id, not by event name, so that listeners other features put on
// the same event stay.
void ChatUserListProvider::unbindOwn(const QString &event) {
    const auto it = m_bound.find(event);
    if (it != m_bound.end()) {
        socket()->off(it.value());
        m_bound.erase(it);
    }
}

// --- start --------------------------------------------------------------------------

bool ChatUserListProvider::isConnected() const {
    return socket()->connected();
}

bool ChatUserListProvider::setuserid() {
    // No stored id becomes empty text, and that is what the login check and the join then send.
    m_userId = PrefUtils::getUserId().value_or(QString());
    Q_EMIT changed();
    return true;
}

void ChatUserListProvider::initializeSocket(LocalDbProvider *contacts) {
    listenForConnectivityChanges(contacts);
    // Must come before any connect: the steps run on connect send the id kept here and do not read
    // it again.
    setuserid();
    // Up and ours: nothing to add. Up without the link's handlers (another feature
    // opened the connection first) still needs the session proved here.
    const bool ours = m_bound.contains(QStringLiteral("connect"));
    if (isConnected() && ours) {
        return;
    }
    Q_EMIT changed();
    bindOwn(QStringLiteral("connect"), [this](const Json &) { onConnected(); });
    bindOwn(QStringLiteral("disconnect"), [this](const Json &args) {
        qCDebug(lcRealtimeLink) << "socket disconnected:" << args.dump().c_str();
        onDisconnected();
    });
    bindOwn(QStringLiteral("connect_error"), [this](const Json &args) {
        qCDebug(lcRealtimeLink) << "socket connect error:" << args.dump().c_str();
        onConnectError();
    });
    if (isConnected()) {
        // A connection already up will not raise "connect" for a handler bound this late, so its
        // steps are run by hand.
        onConnected();
    } else {
        socket()->connect();
    }
}

void ChatUserListProvider::onConnected() {
    qCDebug(lcRealtimeLink) << "socket connected";
    // Raised before the login check so that the check carries the new number. An unanswered check
    // from connection 3 that fails during connection 4 sees 3 against 4 and is dropped, as
    // connection 4 has sent its own.
    ++m_connectSession;
    cancelTimer(m_reconnectTimer);
    cancelTimer(m_refusedRetryTimer);
    cancelTimer(m_checkLoginTimer);
    // A connect ends the run of failures, so the next refusal or unanswered check waits from the
    // start of the scale again.
    m_refusedBackoff.reset();
    m_checkLoginBackoff.reset();
    checkLogin();
    bindPushHandlers();
    askReferralCode();
    Q_EMIT changed();
}

void ChatUserListProvider::onDisconnected() {
    // The next join checks the session again.
    cancelTimer(m_checkLoginTimer);
    Q_EMIT changed();
    // A lost transport the client recovers from itself, with its backoff. One that
    // will not come back by itself (the server sent the device away) is tried again
    // here after 5 s, while a token is stored.
    if (socket()->active() || PrefUtils::getToken().value_or(QString()).isEmpty()) {
        return;
    }
    // A second disconnect replaces the wait: drops at 0 and 2 s give one attempt, at 7 s.
    cancelTimer(m_reconnectTimer);
    m_reconnectTimer = timers().schedule(reconnectDelay, [this] {
        m_reconnectTimer = 0;
        // A sign-out while waiting leaves the connection down.
        if (!PrefUtils::getToken().value_or(QString()).isEmpty() && !socket()->active()) {
            socket()->connect();
        }
    });
}

// Each call uses up one step of the back-off, so it is called just when a wait is really
// scheduled.
std::chrono::milliseconds ChatUserListProvider::nextBackoff(ReconnectBackoff &backoff) {
    return std::chrono::milliseconds(backoff.next());
}

// Unlike after a disconnect, a wait already running is kept. Further errors meanwhile return
// before the back-off is asked, so they neither postpone the attempt nor lengthen the next one.
void ChatUserListProvider::onConnectError() {
    Q_EMIT changed();
    // A failed attempt the client tries again by itself; a refusal (a server restarting,
    // its auth not ready) leaves it down until it is asked, which is done here.
    if (socket()->active() || m_refusedRetryTimer != 0 ||
        PrefUtils::getToken().value_or(QString()).isEmpty()) {
        return;
    }
    m_refusedRetryTimer = timers().schedule(nextBackoff(m_refusedBackoff), [this] {
        m_refusedRetryTimer = 0;
        // Checked again because the wait may outlast the token, or the client may have become
        // active through another path, such as a network change.
        if (!PrefUtils::getToken().value_or(QString()).isEmpty() && !socket()->active()) {
            socket()->connect();
        }
    });
}

void ChatUserListProvider::retryCheckLogin() {
    if (m_checkLoginTimer != 0) {
        return;
    }
    const quint64 session = m_connectSession;
    m_checkLoginTimer = timers().schedule(nextBackoff(m_checkLoginBackoff), [this, session] {
        m_checkLoginTimer = 0;
        // The connection may have dropped or been replaced during the wait; a new one has sent its
        // own check, so asking here would double it.
        if (session == m_connectSession && isConnected()) {
            checkLogin();
        }
    });
}

void ChatUserListProvider::listenForConnectivityChanges(LocalDbProvider *contacts) {
    // The link is started more than once in its life; without dropping the earlier connection, one
    // network change would run the handler once per start. On the first call there is nothing to
    // drop.
    QObject::disconnect(m_connectivity);
    if (!m_monitor) {
        m_monitor = NetworkChangeMonitor::system();
    }
    // The store may be destroyed before a network change or during the delay after it; the sync
    // then gets null, not a dangling pointer.
    const QPointer<LocalDbProvider> localDb(contacts);
    m_connectivity = QObject::connect(
        m_monitor.data(), &NetworkChangeMonitor::networkChanged, this, [this, localDb] {
            const std::optional<int> reach = m_monitor ? m_monitor->reachability() : std::nullopt;
            if (!reach || *reach == int(QNetworkInformation::Reachability::Unknown) ||
                *reach == int(QNetworkInformation::Reachability::Disconnected)) {
                return;
            }
            // Signed out: the connection stays down (a check with no token would only
            // be refused and open the sign-in screen again).
            if (PrefUtils::getToken().value_or(QString()).isEmpty()) {
                return;
            }
            // A change between two networks may leave the socket up. The connect is then skipped,
            // but the sync below still runs.
            if (!isConnected()) {
                socket()->connect();
            }
            // Restarting the wait folds a burst of changes into one sync: changes at 0 and 500 ms
            // give a single sync at 1300 ms.
            cancelTimer(m_syncTimer);
            m_syncTimer = timers().schedule(deletedSyncDelay, [this, localDb] {
                m_syncTimer = 0;
                syncDeletedStatuses(localDb.data());
            });
        });
}

// --- connect steps --------------------------------------------------------------------

void ChatUserListProvider::checkLogin() {
    const Json payload{{"id", m_userId.toStdString()},
                       {"product", "2"},
                       {"token", PrefUtils::getToken().value_or(QString()).toStdString()}};
    const quint64 session = m_connectSession;
    socket()->emitWithAck(
        QStringLiteral("check_login"), Json::array({payload}), this,
        Completion<SocketAckReply>([this, session](const SocketAckReply &reply) {
            if (!reply.ok) {
                // Without its answer the device never joins its room: ask again while
                // this connection lasts; a new one asks by itself.
                if (session == m_connectSession && isConnected()) {
                    retryCheckLogin();
                }
                return;
            }
            // An answer without an object is treated as undecided: the session is not ended and
            // the check is not repeated on this connection.
            if (reply.args.empty() || !reply.args[0].is_object()) {
                return;
            }
            const Json &answer = reply.args[0];
            const Json &status = rules::valueAt(answer, "status");
            // Only a boolean answer counts; anything else neither confirms nor ends.
            if (!status.is_boolean()) {
                return;
            }
            // The status is known to be a boolean here, so this branch means a plain false. It
            // must return, since ending the session clears the preferences that the join below
            // reads.
            if (!rules::isTrueAt(answer, "status")) {
                endSession(SessionEnd::rejectedLogin);
                return;
            }
            if (rules::isTrueAt(answer, "need_update_fcm")) {
                updatedcm(wireText(rules::valueAt(answer, "device_id")).value_or(QString()));
            }
            m_deviceId = PrefUtils::getdeviceId();
            Json join{{"id", m_userId.toStdString()}, {"clientType", "app"}};
            // With no stored device id the key is left out of the join, not sent as null.
            if (m_deviceId) {
                join["deviceId"] = m_deviceId->toStdString();
            }
            join["isPrimary"] = PrefUtils::getType().value_or(false);
            socket()->emitWithAck(QStringLiteral("joinself"), Json::array({join}), this,
                                  Completion<SocketAckReply>([](const SocketAckReply &) {}));
        }));
}

void ChatUserListProvider::bindPushHandlers() {
    // Handlers get the first argument of the event; one sent without arguments arrives as JSON
    // null, so they must cope with a payload that is not an object.
    const auto first = [](const Json &args) { return args.empty() ? Json() : args[0]; };
    bindOwn(QStringLiteral("theme_change"),
            [this, first](const Json &args) { themeupdate(first(args)); });
    bindOwn(QStringLiteral("prodoct_scan"),
            [this, first](const Json &args) { handleScanRequest(first(args)); });
    bindOwn(QStringLiteral("prodoct_scan_closed"), [](const Json &) {});
    bindOwn(QStringLiteral("notify_user"),
            [this, first](const Json &args) { notify_user(first(args)); });
    bindOwn(QStringLiteral("logout"),
            [this](const Json &) { endSession(SessionEnd::forcedLogout); });
    bindOwn(QStringLiteral("pos_update"),
            [this, first](const Json &args) { handlePosUpdate(first(args)); });
    bindOwn(QStringLiteral("permission_update"),
            [this, first](const Json &args) { permission_update_handel(first(args)); });
}

void ChatUserListProvider::askReferralCode() {
    m_referralCode = PrefUtils::getreferralcode();
    // Runs on each connect, but once a code is stored it is taken from the preferences and the
    // server is not asked.
    if (m_referralCode && !m_referralCode->isEmpty()) {
        return;
    }
    socket()->emitWithAck(
        QStringLiteral("get_referralcode"), Json::array({Json{{"id", m_userId.toStdString()}}}),
        this, Completion<SocketAckReply>([this](const SocketAckReply &reply) {
            if (!reply.ok || reply.args.empty() || !reply.args[0].is_object()) {
                return;
            }
            const Json &answer = reply.args[0];
            if (!rules::isTrueAt(answer, "status")) {
                return;
            }
            const std::optional<QString> code = wireText(rules::valueAt(answer, "referral_code"));
            // A blank code is not stored, so the next connect asks again. Trimming serves this
            // test alone; the code is kept as it came.
            if (!code || code->trimmed().isEmpty()) {
                return;
            }
            m_referralCode = code;
            PrefUtils::setreferralcode(*code);
            Q_EMIT changed();
        }));
}

void ChatUserListProvider::updatedcm(const QString &deviceId, Completion<bool> done) {
    // A desktop has no cloud-messaging token; the server still learns the device.
    const Json body{{"device_id", deviceId.toStdString()}, {"fcm", ""}, {"voiptoken", nullptr}};
    Api::request(QStringLiteral("update_fcm api"), HttpMethod::post,
                 ApiHandler(this, [](const ApiReply &) {}), body,
                 QStringLiteral("notification/update_fcm"),
                 Completion<>(this, [done] { done(false); }));
}

// --- session end -----------------------------------------------------------------------

void ChatUserListProvider::endSession(SessionEnd how) {
    qCDebug(lcRealtimeLink) << "session ended by the server";
    // The token goes before the connection is closed: a disconnect event raised by the closing
    // then finds none and plans no reconnect.
    PrefUtils::setToken(QString());
    PrefUtils::clearPrefs();
    disconnectSocket();
    if (m_sessionEnd) {
        m_sessionEnd(how);
    }
}

void ChatUserListProvider::disconnectSocket() {
    // Closing comes before the cancels. On a sign-out with the token still stored, a disconnect
    // handled during this call may plan a reconnect, and the cancel below removes it.
    socket()->disconnect();
    cancelTimer(m_reconnectTimer);
    cancelTimer(m_refusedRetryTimer);
    cancelTimer(m_checkLoginTimer);
    cancelTimer(m_syncTimer);
    Q_EMIT changed();
}

// --- look-up ---------------------------------------------------------------------------

void ChatUserListProvider::checkUserExist(QObject *context, const QString &phone,
                                          Completion<bool> fn) {
    const Completion<bool> done(context, std::move(fn));
    // Cleared before the request because the final answer is read from this field: a failed
    // request leaves it empty and so answers false, not with the user found last time.
    m_foundUser.reset();
    FormData form;
    form.addField(QStringLiteral("mobile_no"), phone);
    // The answer goes out once the gateway has finished, whatever became of the reply,
    // so a loading dialog waiting on it always closes.
    Api::formdatarequest(QStringLiteral("checkUserExist Api"), context, true, HttpMethod::post,
                         ApiHandler(this,
                                    [this](const ApiReply &reply) {
                                        // A user is an object; no data is no user.
                                        const Json &user = rules::valueAt(reply.json, "data");
                                        // Both conditions count: a true status with null data
                                        // stores nothing, and the look-up answers false.
                                        if (reply.isTrue("status") && user.is_object()) {
                                            m_foundUser = user;
                                        }
                                        Q_EMIT changed();
                                    }),
                         form, QStringLiteral("user/check_user_exist"),
                         Completion<>(this, [this, done] { done(m_foundUser.has_value()); }));
}
