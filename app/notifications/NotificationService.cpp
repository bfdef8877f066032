/*
 * Turns a tapped notification's JSON payload into a route of the app, and handles the mark-read
 * and quick-reply calls coming from the native side. On a cold start the pending tap is fetched
 * over a native channel once messaging is initialized, held until the navigator is ready, and then
 * goes through the same handler as any other tap. Routes are opened through the installed Router,
 * and completion is reported through callbacks, since most steps end on a later event loop turn.
 * The steps leave a trace in a bounded log kept in the preferences.
 */
#include "notifications/NotificationService.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QLoggingCategory>
#include <QTimer>

#include <memory>

#include "core/container/ProviderContainer.h"
#include "core/crypto/EncryptData.h"
#include "core/crypto/KeyGenerator.h"
#include "core/preferences/PrefStore.h"
#include "core/preferences/PrefUtils.h"
#include "core/shell/CloudMessagingCore.h"
#include "core/shell/NativeChannels.h"
#include "engine/ChannelNames.h"
#include "engine/LogCategory.h"
#include "link/ChatUserListProvider.h"
#include "models/rules/JsonInstances.h"
#include "storage/LocalDbProvider.h"

TANDIRO_LOGGING_CATEGORY(lcNotificationTap, "tandiro.notifications.tap")

namespace {

using nlohmann::ordered_json;

const QString kNotificationDebugKey = QStringLiteral("qr_debug_log");

// A member read as text: texts as they are, other values as their JSON text.
QString notificationText(const ordered_json &object, const char *key) {
    // A number 5 gives "5" and an object its JSON text; an absent or null member gives an empty
    // text, so callers cannot tell those from a member that is empty.
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) {
        return {};
    }
    return QString::fromStdString(it->is_string() ? it->get<std::string>() : it->dump());
}

ordered_json notificationParse(const QString &text) {
    const QByteArray bytes = text.toUtf8();
    // With exceptions turned off, bad JSON gives a discarded value, for which is_object() is
    // false; callers need just that one test.
    return ordered_json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
}

// `noti_data` is a JSON text of an object ("{}" when absent); false when it is not.
bool notificationDataReadable(const ordered_json &payload, bool objectAllowed) {
    const auto it = payload.find("noti_data");
    if (it == payload.end() || it->is_null()) {
        return true;
    }
    if (objectAllowed && it->is_object()) {
        return true;
    }
    // The text has to be parsed a second time: "{\"id\":1}" passes, while "[1]" or plain words do
    // not.
    return it->is_string() && notificationParse(QString::fromStdString(*it)).is_object();
}

void notificationNavigate(const QString &name, const Completion<> &done) {
    const NotificationService::Router &router = NotificationService::router();
    if (router.navigate) {
        router.navigate(name, done);
    } else {
        // With no router installed the callback still runs, so a caller waiting for it is not left
        // hanging.
        done();
    }
}

// Checks every 100 ms whether the navigator is ready and runs `next` once it is. After
// kNavigatorWaits checks it runs `next` anyway, so a Router without navigatorReady delays the tap
// but does not lose it.
void notificationAfterNavigator(int waits, std::function<void()> next) {
    const auto &ready = NotificationService::router().navigatorReady;
    if ((ready && ready()) || waits >= NotificationService::kNavigatorWaits) {
        next();
        return;
    }
    QTimer::singleShot(100, QCoreApplication::instance(), [waits, next = std::move(next)] {
        notificationAfterNavigator(waits + 1, next);
    });
}

}  // namespace

// Hands out the one Router by reference: whoever installs the navigation assigns its members here,
// and until then they are empty and must be tested before a call.
NotificationService::Router &NotificationService::router() {
    static Router installed;
    return installed;
}

void NotificationService::debugLog(const QString &line) {
    QStringList lines = PrefStore::getStringList(kNotificationDebugKey).value_or(QStringList());
    lines.append(QDateTime::currentDateTime().toString(Qt::ISODateWithMs) + QStringLiteral(" | ") +
                 line);
    if (lines.size() > kDebugLogLines) {
        // Keeps the newest kDebugLogLines lines and drops the oldest.
        lines = lines.mid(lines.size() - kDebugLogLines);
    }
    PrefStore::setStringList(kNotificationDebugKey, lines);
}

// Runs its work once per process. The flag is set before the first asynchronous step, so a second
// call made while the first is still under way does not handle the same tap twice; it just gets
// its `done`, queued so that it runs after this function has returned.
void NotificationService::appTerminatedMessageHandle(Completion<> done) {
    static bool handled = false;
    if (handled) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [done = std::move(done)] { done(); },
            Qt::QueuedConnection);
        return;
    }
    handled = true;
    ProviderContainer &container = appContainer();
    container.read(chatUserListProvider)->initializeSocket(container.read(localDbProvider));
    QObject *app = QCoreApplication::instance();
    CloudMessagingCore::initializeApp(
        NativeChannels::messenger(), app, Completion<>(app, [app, done] {
            NativeChannels::invoke(
                NativeChannels::channel(QLatin1String(engine::channels::kAppShortcuts)), app,
                QStringLiteral("getPendingNotificationTap"), nullptr,
                Completion<engine::MethodResponse>(
                    app, [done](const engine::MethodResponse &answer) {
                        if (!answer.ok() || answer.value.is_null()) {
                            // No cloud messaging here, so no launch message either.
                            done();
                            return;
                        }
                        // The handler parses a text, so an answer that came as a JSON value is
                        // written back to its text first.
                        const QString payload =
                            answer.value.is_string()
                                ? QString::fromStdString(answer.value.get<std::string>())
                                : QString::fromStdString(answer.value.dump());
                        // At a cold start the answer may come before there is a navigator to take
                        // a route.
                        notificationAfterNavigator(0, [payload, done] {
                            ProviderContainer &providers = appContainer();
                            handleNotificationTap(payload, providers.read(localDbProvider), nullptr,
                                                  providers.read(chatUserListProvider), done);
                        });
                    }));
        }));
}

// Reads the payload's type and either opens a route or just finishes. Each path calls `done`
// itself or hands it to notificationNavigate, so a new branch must do one or the other.
NotificationService::TapOutcome NotificationService::handleNotificationTap(
    const QString &payload, LocalDbProvider *localprovider, AuthProvider *authprovider,
    ChatUserListProvider *chatUsers, Completion<> fn) {
    Q_UNUSED(localprovider)
    Q_UNUSED(authprovider)
    Q_UNUSED(chatUsers)
    // Always on a later turn, whatever the route does.
    const Completion<> done([fn] {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [fn] { fn(); }, Qt::QueuedConnection);
    });
    if (payload.isEmpty()) {
        done();
        return TapOutcome::Ignored;
    }
    const ordered_json data = notificationParse(payload);
    if (!data.is_object()) {
        debugLog(QStringLiteral("❌ handleNotificationTap error: the payload is not a JSON object"));
        done();
        return TapOutcome::Unreadable;
    }
    const QString type = notificationText(data, "type");
    debugLog(QStringLiteral("📬 Notification tap: type=") + type);
    // Only the kind is logged: the payload may carry message texts.
    qCInfo(lcNotificationTap) << "tapped notification of type" << type;
    if (type == QLatin1String("order")) {
        // For an order the route's name comes from the payload's sub_type, not from its type.
        notificationNavigate(notificationText(data, "sub_type"), done);
    } else if (type == QLatin1String("call") || type == QLatin1String("chat") ||
               type == QLatin1String("product_scan")) {
        // Only a product_scan may carry noti_data as a plain object; for a call or a chat it must
        // be the JSON text of one. Absent or null passes for all three.
        if (!notificationDataReadable(data, type == QLatin1String("product_scan"))) {
            debugLog(QStringLiteral("❌ handleNotificationTap error: noti_data is not an object"));
            done();
            return TapOutcome::Unreadable;
        }
        // A call has its data checked like the others but opens no route here.
        if (type == QLatin1String("call")) {
            done();
        } else {
            notificationNavigate(type, done);
        }
    } else if (type == QLatin1String("Barvin")) {
        notificationNavigate(QStringLiteral("barvin"), done);
    } else if (type == QLatin1String("call_history") || type == QLatin1String("contact_message") ||
               type == QLatin1String("contact_call")) {
        qCDebug(lcNotificationTap) << "contact notification tapped";
        done();
    } else {
        qCDebug(lcNotificationTap).noquote() << QStringLiteral("📬 Unhandled type: ") + type;
        done();
    }
    // Also returned for a type no branch knows, and possibly before the route has finished
    // opening; it tells that the payload was readable, not that a screen was shown.
    return TapOutcome::Logged;
}

void NotificationService::markAsReadFromNative(const QString &roomCode) {
    debugLog(QStringLiteral("📬 native mark-read room=") + roomCode);
    if (roomCode.isEmpty()) {
        debugLog(QStringLiteral("⚠️ missing roomCode — aborting"));
        return;
    }
    debugLog(QStringLiteral("▶️ _markAsReadQueued start room=") + roomCode);
}

void NotificationService::sendQuickReplyFromNative(const QString &roomCode, const QString &text) {
    debugLog(QStringLiteral("📬 native reply room=%1 text=\"%2\"").arg(roomCode, text));
    // Trimming serves the test alone: a reply of blanks is refused, but any other keeps its outer
    // blanks in the message.
    if (roomCode.isEmpty() || text.trimmed().isEmpty()) {
        debugLog(QStringLiteral("⚠️ missing roomCode/text — aborting"));
        return;
    }
    debugLog(QStringLiteral("▶️ _sendQuickReplyQueued start room=") + roomCode);
    // A user id that was never stored and one stored empty end the same way.
    const QString userId = PrefUtils::getUserId().value_or(QString());
    if (userId.isEmpty()) {
        debugLog(QStringLiteral("❌ no local userId"));
        return;
    }
    debugLog(QStringLiteral("✓ myUserId=") + userId);
    debugLog(QStringLiteral("✓ db opened"));
    // The ordered type keeps the keys in the order written here. For the text "hi" the message
    // member becomes {"message":"hi"}, an object nested under a key of the same name.
    const ordered_json message{{"message", {{"message", text.toStdString()}}},
                               {"replyto", ordered_json::object()},
                               {"replyid", ""},
                               {"main_msg_userid", ""}};
    // The -1 writes the JSON on one line, and the replace handler substitutes invalid UTF-8 where
    // the default would throw.
    const EncryptResult sealed =
        EncryptData::encryptAES(KeyGenerator::generateKeyFromRoomCode(roomCode),
                                QString::fromStdString(message.dump(
                                    -1, ' ', false, ordered_json::error_handler_t::replace)));
    // A failed encryption is reported in the result, so it has to be tested before the value is
    // used.
    if (!sealed.ok) {
        debugLog(QStringLiteral("❌ encryptAES threw: ") + sealed.error);
        return;
    }
    // Where the sealed reply should go is not settled yet; it goes nowhere.
    debugLog(QStringLiteral("✓ encrypted, len=") + QString::number(sealed.value.size()));
}
