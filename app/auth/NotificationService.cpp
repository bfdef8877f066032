/*
 * Turns the payload of a tapped notification into an outcome, logging only its type fields, and
 * answers the launch-message call through the event loop. Bad input becomes a return value and not
 * an exception.
 */
#include "auth/NotificationService.h"

#include <QCoreApplication>
#include <QLoggingCategory>

#include "models/rules/JsonInstances.h"

#include "engine/LogCategory.h"

TANDIRO_LOGGING_CATEGORY(lcNotificationTap, "tandiro.notifications.tap")

namespace {

// A missing key and a null both give an empty string. Strings come without quotes; other values
// come as their JSON text, so the number 7 reads "7".
QString textAt(const nlohmann::ordered_json &object, const char *key) {
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) {
        return {};
    }
    return QString::fromStdString(it->is_string() ? it->get<std::string>() : it->dump());
}

}  // namespace

void NotificationService::appTerminatedMessageHandle(Completion<> done) {
    // Queued, so done runs after the caller has returned, even when the call comes from the main
    // thread.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [done = std::move(done)] { done(); }, Qt::QueuedConnection);
}

NotificationService::TapOutcome NotificationService::handleNotificationTap(
    const QString &payload, LocalDbProvider *localprovider, AuthProvider *authprovider,
    ChatUserListProvider *chatUsers) {
    Q_UNUSED(localprovider)
    Q_UNUSED(authprovider)
    Q_UNUSED(chatUsers)
    if (payload.isEmpty()) {
        return TapOutcome::Ignored;
    }
    const QByteArray bytes = payload.toUtf8();
    // With exceptions turned off, broken JSON yields a discarded value, which is not an object;
    // the test below therefore catches it along with arrays and bare numbers.
    const auto data =
        nlohmann::ordered_json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
    if (!data.is_object()) {
        qCWarning(lcNotificationTap) << "a tapped notification carried no readable payload";
        return TapOutcome::Unreadable;
    }
    // Only the kind is logged: the payload may carry message texts.
    qCInfo(lcNotificationTap) << "tapped notification of type" << textAt(data, "type")
                              << textAt(data, "sub_type") << "has no screen yet";
    return TapOutcome::Logged;
}
