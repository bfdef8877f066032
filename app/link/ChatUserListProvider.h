#pragma once

#include <QHash>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include "models/rules/JsonInstances.h"

#include "core/async/Completion.h"
#include "core/async/TimerSource.h"
#include "core/container/ProviderContainer.h"
#include "core/realtime/ReconnectBackoff.h"
#include "link/ChatLinkHooks.h"
#include "models/ThemeModel.h"

class LocalDbProvider;
class NetworkChangeMonitor;
class SocketIoClient;
class SocketManager;

// The realtime link of the signed-in device: it proves the session on every connect,
// joins the device's room, keeps the connection up while a token is stored and handles
// the server's pushes, one handler of its own per event. It also holds the QR sign-in
// state the QR screen shows.
//
// The link's code is split by concern: the session (ChatUserListProvider.cpp), the push
// handlers and the deleted-records sync (ChatLinkHandlers.cpp), QR sign-in
// (QrLoginState.cpp).
class ChatUserListProvider final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ChatUserListProvider)
public:
    using Json = nlohmann::ordered_json;
    // How the server ended the session: a pushed "logout", or a refused "check_login".
    enum class SessionEnd { forcedLogout, rejectedLogin };

    static constexpr std::chrono::milliseconds reconnectDelay{5000};
    static constexpr std::chrono::milliseconds deletedSyncDelay{800};
    static constexpr std::chrono::milliseconds restroRefreshDelay{300};
    static constexpr std::chrono::milliseconds navigatorWait{300};
    static constexpr int navigatorWaits = 10;
    static constexpr int qrLifetimeSeconds = 60;
    // A server that keeps saying "more" with fresh cursors still ends somewhere.
    static constexpr int maxDeletedSyncPages = 50;

    ChatUserListProvider(const Provider<ChatUserListProvider> &self, SocketManager &sockets);
    ~ChatUserListProvider() override;
    static ChatUserListProvider *create();

    // --- session (ChatUserListProvider.cpp)

    // Renews the network listening and re-reads the user id. While the connection is
    // down it binds the link's "connect", "disconnect" and "connect_error" handlers and
    // connects; each connect then runs check_login, binds the push handlers and asks for
    // the referral code when none is stored.
    void initializeSocket(LocalDbProvider *contacts);
    // One listening to network changes at a time: a network that comes back (while a
    // token is stored) connects, and 800 ms later the deleted records are synced.
    void listenForConnectivityChanges(LocalDbProvider *contacts);
    bool setuserid();
    bool isConnected() const;
    // Hands the server this device's push token; the desktop has none, so it is empty.
    void updatedcm(const QString &deviceId, Completion<bool> done = {});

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

    bool socketConnected() const { return isConnected(); }
    QString userId() const { return m_userId; }
    std::optional<QString> deviceId() const { return m_deviceId; }
    std::optional<QString> referralCode() const { return m_referralCode; }
    const Provider<ChatUserListProvider> &provider() const { return m_self; }

    ChatLinkHooks &hooks() { return m_hooks; }
    // Delayed calls (reconnect, sync, reloads, countdown); null goes back to the event
    // loop's timers. Tests hand in a manual clock.
    void setTimers(TimerSource *timers);
    // Network changes; null goes back to the system's monitor.
    void setNetworkMonitor(NetworkChangeMonitor *monitor);

    // --- push handlers (ChatLinkHandlers.cpp)

    void themeupdate(const Json &payload);
    const ThemeModel &themeModel() const { return m_themeModel; }
    // Rights of this device changed (also after this device saved its switches).
    void permission_update_handel(const Json &payload);
    void handlePosUpdate(const Json &payload);
    void _scheduleRestroRefresh(const Json &payload);
    void handleScanRequest(const Json &payload);
    void notify_user(const Json &payload) { Q_UNUSED(payload) }

    // Asks the server for the records deleted since the stored cursor, page after page.
    // One sync at a time: a call while one runs yields true and sends nothing.
    void syncDeletedStatuses(LocalDbProvider *contacts,
                             std::optional<QString> cursor = std::nullopt,
                             Completion<bool> done = {});
    void status_delete_handle(const Json &data, LocalDbProvider *contacts);
    bool deletedSyncRunning() const { return m_deletedSyncRunning; }

    // Asks the server whether a user has this mobile number; keeps the user's details
    // when one does (true). The details found before are cleared first.
    void checkUserExist(QObject *context, const QString &phone, Completion<bool> done = {});
    const std::optional<Json> &foundUser() const { return m_foundUser; }

    // --- QR sign-in (QrLoginState.cpp)

    // The QR screen opened: every handler on the connection goes, the rights are
    // forgotten and a code is asked for (at once, or on connect).
    void initializeqrloginSocket(QObject *screen);
    void registerQrListeners();
    void generateQR();
    void startTimer();
    // The QR screen left without a sign-in: its handlers go and the connection closes,
    // so that the next start of the link binds its own again. Nothing for another screen.
    void leaveQrLogin(QObject *screen);
    void _onLoginSuccess(const Json &payload, quint64 session);

    std::optional<QString> qrImage() const { return m_qrImage; }
    int qrSecondsLeft() const { return m_qrSecondsLeft; }
    bool qrExpired() const { return m_qrExpired; }
    bool qrShowing() const { return m_qrScreen != nullptr; }

    // A value as the text the link sends on: a text as it is, a number in its JSON form;
    // none for anything else.
    static std::optional<QString> wireText(const Json &value);

Q_SIGNALS:
    void changed();
    // A QR sign-in stored its session; the screen that asked opens the home shell.
    void qrSignedIn(QObject *screen);

private:
    SocketIoClient *socket() const;
    TimerSource &timers() const { return *m_timers; }
    // The binding rule: one handler of the link per event, a new one replacing it.
    void bindOwn(const QString &event, std::function<void(const Json &args)> handler);
    void unbindOwn(const QString &event);
    void bindPushHandlers();
    void onConnected();
    void onDisconnected();
    // The server turned the attempt away: the client waits for a connect, which comes
    // on the back-off while a token is stored.
    void onConnectError();
    void checkLogin();
    // check_login went unanswered on a connection still up: asked again on the back-off.
    void retryCheckLogin();
    // A wait of the connection's back-off; the attempts count until the next join.
    std::chrono::milliseconds nextBackoff(ReconnectBackoff &backoff);
    void askReferralCode();
    void cancelTimer(TimerSource::Handle &handle);
    void whenNavigatorReady(int waitsLeft, std::function<void()> next);
    void requestDeletedPage(QPointer<LocalDbProvider> localDb, std::optional<QString> cursor,
                            int page);
    void stopQrCountdown();
    void qrTick();
    void endQrLogin();

    const Provider<ChatUserListProvider> &m_self;
    SocketManager &m_sockets;
    ChatLinkHooks m_hooks;
    std::unique_ptr<TimerSource> m_systemTimers;
    TimerSource *m_timers;
    QPointer<NetworkChangeMonitor> m_monitor;
    QMetaObject::Connection m_connectivity;

    QString m_userId;
    std::optional<QString> m_deviceId;
    std::optional<QString> m_referralCode;
    ThemeModel m_themeModel;
    std::optional<Json> m_foundUser;
    std::function<void(SessionEnd)> m_sessionEnd;
    QHash<QString, quint64> m_bound;  // event -> the link's listener

    TimerSource::Handle m_reconnectTimer = 0;
    TimerSource::Handle m_refusedRetryTimer = 0;
    TimerSource::Handle m_checkLoginTimer = 0;
    ReconnectBackoff m_refusedBackoff;
    ReconnectBackoff m_checkLoginBackoff;
    quint64 m_connectSession = 0;  // counts joins; an answer of an older one is not retried
    TimerSource::Handle m_syncTimer = 0;
    TimerSource::Handle m_restroRefreshTimer = 0;
    bool m_deletedSyncRunning = false;
    static QSet<QString> &_handled();

    std::optional<QString> m_qrImage;
    int m_qrSecondsLeft = qrLifetimeSeconds;
    bool m_qrExpired = false;
    TimerSource::Handle m_qrTimer = 0;
    QPointer<QObject> m_qrScreen;
    quint64 m_qrSession = 0;
};

// Its create function hands the instance its own provider and the shared connection.
inline const Provider<ChatUserListProvider> chatUserListProvider{"chatUserListProvider",
                                                                 &ChatUserListProvider::create};
