#include "auth/AuthProvider.h"

#include <QLoggingCategory>
#include <QPointer>

#include <memory>

#include "auth/ChatUserListProvider.h"
#include "core/base/Notices.h"
#include "core/gateway/Api.h"
#include "core/preferences/PrefUtils.h"
#include "core/shell/AppShortcutManager.h"
#include "engine/LogCategory.h"

TANDIRO_LOGGING_CATEGORY(lcAuth, "tandiro.auth")

void AuthProvider::getUserDetails() {
    m_userName = PrefUtils::getusername().value_or(QString());
    m_userAbout = PrefUtils::getUserAbout().value_or(QString());
    m_userImage = PrefUtils::getUserImage().value_or(QString());
    m_userId = PrefUtils::getUserId().value_or(QString());
    m_mobile = PrefUtils::getMobile().value_or(QString());
    Q_EMIT changed();
}

namespace {

void authSnackBar(QObject *context, const QString &text) {
    Notice notice;
    notice.kind = Notice::Kind::SnackBar;
    notice.text = text;
    notice.context = context;
    presentNotice(notice);
}

}  // namespace

void AuthProvider::logout(QObject *context, ChatUserListProvider *link, Completion<bool> fn) {
    const Completion<bool> done(context, std::move(fn));
    m_isLoggingOut = true;
    std::function<void()> closeLoading;
    if (m_screens.showLoading) {
        closeLoading = m_screens.showLoading(context);
    }
    Q_EMIT changed();
    const QPointer<QObject> screen(context);
    const QPointer<ChatUserListProvider> realtime(link);
    auto signedOut = std::make_shared<bool>(false);
    Api::request(
        QStringLiteral("Logout Api"), HttpMethod::get,
        ApiHandler(this,
                   [this, screen, realtime, signedOut, closeLoading](const ApiReply &reply) {
                       if (reply.kind == ApiReply::Kind::Absent || reply.isEmptyText()) {
                           authSnackBar(screen, QStringLiteral("No response from server"));
                       } else if (!reply.isObject()) {
                           qCDebug(lcAuth) << "logout api error: the reply is not an object";
                           authSnackBar(screen, QStringLiteral("Something went wrong"));
                       } else if (!reply.isTrue("success")) {
                           const auto message = reply.json.find("message");
                           authSnackBar(screen, message != reply.json.end() && message->is_string()
                                                    ? QString::fromStdString(*message)
                                                    : QStringLiteral("Logout failed"));
                       } else {
                           *signedOut = true;
                           PrefUtils::setToken(QString());
                           PrefUtils::clearPrefs();
                           AppShortcutManager::instance().removeAllShortcuts();
                           if (realtime) {
                               realtime->disconnectSocket();
                           }
                           PrefUtils::clear_sync_cursor();
                           PrefUtils::set_last_delete_sync();
                           if (m_screens.openLoginScreen) {
                               m_screens.openLoginScreen(screen);
                           }
                       }
                       if (closeLoading) {
                           closeLoading();
                       }
                       m_isLoggingOut = false;
                       Q_EMIT changed();
                   }),
        nlohmann::ordered_json::object(), QStringLiteral("user/log_out"),
        Completion<>(this, [this, signedOut, done, closeLoading] {
            // A handler that never ran (nothing sent) still ends the busy state.
            if (m_isLoggingOut) {
                if (closeLoading) {
                    closeLoading();
                }
                m_isLoggingOut = false;
                Q_EMIT changed();
            }
            done(*signedOut);
        }));
}

void AuthProvider::Getforceupdate(QObject *context, Completion<bool> fn) {
    const Completion<bool> done(context, std::move(fn));
    QMetaObject::invokeMethod(
        this, [done] { done(false); }, Qt::QueuedConnection);
}
