/*
 * Sends the requests of the settings state and ends their replies the same way each time. A caller
 * builds a handler with onReply and passes it to send or sendForBusiness; the handler applies the
 * answer, then tells the provider's listeners, then the caller. The hooks set from outside are
 * optional, and the code here tests each before calling it, since an empty std::function throws
 * when called.
 */
#include "state/common/CommonServices.h"

#include "engine/LogCategory.h"

#include <QLoggingCategory>
#include <QMetaObject>

#include "core/base/Notices.h"
#include "core/gateway/Api.h"
#include "state/CommonProvider.h"

TANDIRO_LOGGING_CATEGORY(lcCommon, "tandiro.common")

using nlohmann::ordered_json;

namespace common {

QString messageOr(const ApiReply &reply, const QString &fallback) {
    if (!reply.isObject()) {
        return fallback;
    }
    const auto it = reply.json.find("message");
    if (it == reply.json.end() || it->is_null()) {
        return fallback;
    }
    // A message of another JSON type is shown as its JSON text, so the number 42 reads "42".
    const QString text = it->is_string() ? QString::fromStdString(it->get<std::string>())
                                         : QString::fromStdString(it->dump());
    return text.isEmpty() ? fallback : text;
}

bool accepted(const ApiReply &reply) {
    return reply.isTrue("status") || reply.isTrue("success");
}

ordered_json optionalJson(const std::optional<qint64> &value) {
    // No value gives JSON null, so the key is still sent.
    return value ? ordered_json(*value) : ordered_json();
}

QObject *CommonServices::owner() const {
    return &m_owner;
}

void CommonServices::notify() const {
    Q_EMIT m_owner.changed();
}

void CommonServices::later(std::function<void()> fn) const {
    // The provider is the context object, so fn is dropped if the provider is destroyed before its
    // turn.
    QMetaObject::invokeMethod(&m_owner, std::move(fn), Qt::QueuedConnection);
}

void CommonServices::updatePermission(const ordered_json &device) const {
    if (m_permissionUpdate) {
        m_permissionUpdate(device);
    }
}

void CommonServices::send(const QString &tag, HttpMethod method, const ordered_json &params,
                          const QString &path, Reply reply) const {
    Api::request(tag, method, ApiHandler(&m_owner, std::move(reply)), params, path);
}

void CommonServices::sendForBusiness(const QString &tag, HttpMethod method,
                                     const std::function<BusinessRequest(qint64)> &build,
                                     Reply reply) const {
    const auto business = m_businessId ? m_businessId() : std::nullopt;
    if (!business) {
        qCWarning(lcCommon) << "no current business; request not sent";
        // Waiting a turn keeps the handler from running inside the caller's own call; status false
        // then makes accepted() fail.
        later([reply = std::move(reply)] {
            reply(ApiReply::fromJson(ordered_json{{"status", false}}));
        });
        return;
    }
    const BusinessRequest request = build(*business);
    send(tag, method, request.params, request.path, std::move(reply));
}

void CommonServices::snackBar(QObject *context, const QString &text) const {
    presentNotice({Notice::Kind::SnackBar, text, QString(), context});
}

std::function<void()> CommonServices::openLoading(QObject *context) const {
    if (!m_screens.showLoading) {
        return [] {};
    }
    std::function<void()> close = m_screens.showLoading(context);
    return close ? close : [] {};
}

void CommonServices::logUnread(const char *what, const QString &error) {
    qCWarning(lcCommon).noquote() << what << "reply not read:" << error;
}

Reply CommonServices::onReply(std::function<bool(const ApiReply &)> take,
                              std::function<void()> settle, Completion<bool> done) const {
    return [this, take = std::move(take), settle = std::move(settle),
            done = std::move(done)](const ApiReply &answer) {
        // The order matters: busy flags are cleared before changed() goes out, so listeners read
        // them as off, and done comes last because it may start another request that raises them
        // again.
        const bool taken = take(answer);
        if (settle) {
            settle();
        }
        notify();
        done(taken);
    };
}

}  // namespace common
