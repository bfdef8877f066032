/*
 * Signs this computer in by a QR code over the shared socket. initializeqrloginSocket drops the
 * earlier session's handlers and timers, then asks the server for a code, at once or when the
 * socket connects. The code's arrival starts a one-second countdown, and a login_success push is
 * accepted while that code is current: it fills the preferences and announces the screen that
 * signed in. m_qrScreen and m_qrSession tie a push to the screen that asked, so ending the login
 * changes both and closes the connection.
 */
#include "link/ChatUserListProvider.h"

#include <QLoggingCategory>
#include <QSysInfo>

#include "core/preferences/PrefUtils.h"
#include "core/realtime/SocketIoClient.h"
#include "core/realtime/SocketManager.h"
#include "engine/LogCategory.h"
#include "models/rules/KeyReaders.h"

TANDIRO_LOGGING_CATEGORY(lcQrLogin, "tandiro.realtime.qrlogin")

namespace {

// A value that cannot be read as text becomes an empty string, so an incomplete profile does not
// stop the sign-in.
QString qrAccountText(const nlohmann::ordered_json &account, const char *key) {
    return rules::scalarText(rules::valueAt(account, key)).value_or(QString());
}

}  // namespace

void ChatUserListProvider::initializeqrloginSocket(QObject *screen) {
    // A clean connection for a device that is not signed in: no handler of an earlier
    // session (the link's, the owner's or another feature's) may act on what comes.
    socket()->offAll();
    m_bound.clear();
    cancelTimer(m_reconnectTimer);
    cancelTimer(m_refusedRetryTimer);
    cancelTimer(m_checkLoginTimer);
    if (m_hooks.resetPermissionState) {
        m_hooks.resetPermissionState();
    }
    stopQrCountdown();
    m_qrScreen = screen;
    // A new number for this visit. A login_success handler bound earlier still carries the old one
    // and fails the comparison in _onLoginSuccess.
    ++m_qrSession;
    m_qrImage.reset();
    m_qrExpired = false;
    m_qrSecondsLeft = qrLifetimeSeconds;
    Q_EMIT changed();
    // On an open connection no new "connect" event would come, so the code is asked for directly;
    // otherwise the request waits for that event.
    if (isConnected()) {
        registerQrListeners();
        generateQR();
        return;
    }
    bindOwn(QStringLiteral("connect"), [this](const Json &) {
        registerQrListeners();
        generateQR();
    });
    socket()->connect();
}

void ChatUserListProvider::registerQrListeners() {
    // A copy by value: the handler must compare the number from its own binding, not whatever
    // m_qrSession holds when the push comes.
    const quint64 session = m_qrSession;
    bindOwn(QStringLiteral("qr_generated"), [this](const Json &args) {
        if (!m_qrScreen) {
            return;
        }
        const Json payload = args.empty() ? Json() : args[0];
        const Json &image = rules::valueAt(payload, "qrImage");
        // An answer without a text image clears the picture of an earlier code, and
        // _onLoginSuccess then refuses to sign in, since it needs one.
        m_qrImage =
            image.is_string() ? std::optional<QString>(rules::toQString(image)) : std::nullopt;
        startTimer();
        Q_EMIT changed();
    });
    bindOwn(QStringLiteral("login_success"), [this, session](const Json &args) {
        _onLoginSuccess(args.empty() ? Json() : args[0], session);
    });
}

void ChatUserListProvider::generateQR() {
    m_qrExpired = false;
    // Qt returns an empty id where it cannot determine one; the payload then carries the fixed
    // text "Web".
    const QString deviceId = QString::fromLatin1(QSysInfo::machineUniqueId());
    const QString model = QSysInfo::prettyProductName();
    // This computer reports no position: the code goes without one.
    const Json payload{
        {"deviceinfo",
         {{"device_id", deviceId.isEmpty() ? std::string("Web") : deviceId.toStdString()},
          {"model", model.isEmpty() ? std::string("Web Device") : model.toStdString()},
          {"os", "Windows"}}},
        {"product", "2"},
        {"app_type", "mobile"},
        {"appversion", "1.0"},
        {"deviceos", "Windows"},
        {"address", ""},
        {"device_type", "2"},
        {"lat", 0.0},
        {"lng", 0.0},
        // No push token on a desktop: the empty token travels as "not_fcm".
        {"fcm", "not_fcm"},
        {"voip_token", "not_voip"},
        {"app", "2"}};
    // The payload is the single element of an argument array, the same shape in which the
    // listeners read args[0].
    if (!socket()->emitEvent(QStringLiteral("generate_qr"), Json::array({payload}))) {
        qCDebug(lcQrLogin) << "❌ ERROR in generateQR: the emit was refused";
    }
}

void ChatUserListProvider::startTimer() {
    // A new code may arrive while the last one still counts; two running timers would lower the
    // same counter twice a second.
    stopQrCountdown();
    m_qrSecondsLeft = qrLifetimeSeconds;
    m_qrExpired = false;
    m_qrTimer = timers().schedule(std::chrono::seconds(1), [this] { qrTick(); });
}

void ChatUserListProvider::qrTick() {
    // This timer has fired, so its id is dropped before anything could cancel by it. With 2
    // seconds left this tick makes 1 and arms the next; that one makes 0, sets m_qrExpired and
    // arms nothing.
    m_qrTimer = 0;
    --m_qrSecondsLeft;
    if (m_qrSecondsLeft <= 0) {
        m_qrExpired = true;
    } else {
        m_qrTimer = timers().schedule(std::chrono::seconds(1), [this] { qrTick(); });
    }
    Q_EMIT changed();
}

void ChatUserListProvider::stopQrCountdown() {
    cancelTimer(m_qrTimer);
}

// The common end for a screen that leaves and for a completed sign-in. It does not emit changed();
// both callers do that once their own state is complete.
void ChatUserListProvider::endQrLogin() {
    unbindOwn(QStringLiteral("qr_generated"));
    unbindOwn(QStringLiteral("login_success"));
    unbindOwn(QStringLiteral("connect"));
    stopQrCountdown();
    m_qrScreen = nullptr;
    ++m_qrSession;
    socket()->disconnect();
}

void ChatUserListProvider::leaveQrLogin(QObject *screen) {
    // A screen that closes late must not end the login of a newer one. The null test keeps a null
    // argument from matching while no login runs.
    if (m_qrScreen == nullptr || m_qrScreen != screen) {
        return;
    }
    endQrLogin();
    Q_EMIT changed();
}

void ChatUserListProvider::_onLoginSuccess(const Json &payload, quint64 session) {
    // Only the screen that shows a live code signs in: a push that comes after it left,
    // or for a code that ran out, must not replace the session another sign-in made.
    QObject *screen = m_qrScreen.data();
    if (screen == nullptr || session != m_qrSession || !m_qrImage || m_qrExpired) {
        qCDebug(lcQrLogin) << "login_success ignored: no code of this screen is shown";
        return;
    }
    if (!payload.is_object()) {
        return;
    }
    const Json &users = rules::valueAt(payload, "user");
    if (!users.is_array() || users.empty() || !users[0].is_object()) {
        return;
    }
    const Json &account = users[0];
    const std::optional<QString> mobile = wireText(rules::valueAt(account, "mobile_no"));
    const std::optional<QString> id = wireText(rules::valueAt(account, "id"));
    // Nothing has been stored up to here, so a reply without a number or an id leaves the present
    // account as it was.
    if (!mobile || !id) {
        return;
    }
    m_userId = *id;
    const QString token = wireText(rules::valueAt(payload, "session_token")).value_or(QString());
    PrefUtils::setType();
    PrefUtils::setToken(token);
    PrefUtils::setMobile(*mobile);
    PrefUtils::setUserAbout(qrAccountText(account, "about"));
    PrefUtils::setdeviceId(wireText(rules::valueAt(payload, "device_id")).value_or(QString()));
    PrefUtils::setcountry();
    PrefUtils::setUserId(*id);
    PrefUtils::setusername(qrAccountText(account, "name"));
    PrefUtils::setUserImage(qrAccountText(account, "profile_photo"));
    PrefUtils::setIsAdmin(rules::isYesAt(account, "is_admin"));
    if (m_hooks.resetPermissionState) {
        m_hooks.resetPermissionState();
    }
    // This clears m_qrScreen, which is why the signal below sends the pointer taken at the start.
    endQrLogin();
    // The connection is down now; the shell's start joins it with the new session.
    m_sockets.setAuthToken(token);
    Q_EMIT changed();
    Q_EMIT qrSignedIn(screen);
}
