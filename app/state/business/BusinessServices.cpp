/*
 * Gives the business state groups one way to reach the server, the screens and the user. Reply
 * handlers are bound to the owning provider and not to a screen, so the send functions differ only
 * in how the reply is read and what runs afterwards. The functions that use the screens cope with
 * hooks that were never set, which lets the groups call them without checking first.
 */
#include "state/business/BusinessServices.h"

#include <QMetaObject>

#include "core/base/Notices.h"
#include "core/gateway/Api.h"
#include "state/AddBusinesProvider.h"

namespace business {

QObject *BusinessServices::context() const {
    return &m_owner;
}

void BusinessServices::notify() const {
    Q_EMIT m_owner.changed();
}

void BusinessServices::later(std::function<void()> fn) const {
    // A queued call runs only once control is back in the event loop, even when made from the
    // owner's own thread, and Qt drops it if the owner is destroyed first.
    QMetaObject::invokeMethod(&m_owner, std::move(fn), Qt::QueuedConnection);
}

std::function<void()> BusinessServices::openLoading(QObject *context) const {
    if (!m_screens.showLoading) {
        return [] {};
    }
    std::function<void()> close = m_screens.showLoading(context);
    // The hook may itself return an empty function. Swapping in one that does nothing means
    // callers can always call the result.
    return close ? close : [] {};
}

QObject *BusinessServices::rootContextOr(QObject *fallback) const {
    // An unset hook and a hook that returns null both lead to fallback.
    QObject *root = m_screens.rootContext ? m_screens.rootContext() : nullptr;
    return root != nullptr ? root : fallback;
}

void BusinessServices::send(const QString &tag, HttpMethod method, const Json &params,
                            const QString &path, Reply reply) const {
    Api::request(tag, method, ApiHandler(&m_owner, std::move(reply)), params, path);
}

void BusinessServices::send(const QString &tag, HttpMethod method, const Json &params,
                            const QString &path, Reply reply, Completion<> finished) const {
    Api::request(tag, method, ApiHandler(&m_owner, std::move(reply)), params, path,
                 std::move(finished));
}

void BusinessServices::sendReading(const QString &tag, HttpMethod method, const Json &params,
                                   const QString &path, std::function<void(ApiReply &)> reader,
                                   Reply reply) const {
    Api::request(tag, method, ApiHandler(&m_owner, std::move(reply)), params, path,
                 std::move(reader));
}

void BusinessServices::sendReadingBody(const QString &tag, HttpMethod method, const Json &params,
                                       const QString &path, Api::BodyReader bodyReader,
                                       Reply reply) const {
    Api::requestReading(tag, method, ApiHandler(&m_owner, std::move(reply)), params, path,
                        std::move(bodyReader));
}

void BusinessServices::sendForm(const QString &tag, QObject *context, HttpMethod method,
                                const FormData &form, const QString &path, Reply reply) const {
    // context goes to the request alone, while the handler stays bound to the owner.
    Api::formdatarequest(tag, context, true, method, ApiHandler(&m_owner, std::move(reply)), form,
                         path);
}

void BusinessServices::snackBar(QObject *context, const QString &text, const QString &topic) const {
    presentNotice({Notice::Kind::SnackBar, text, QString(), context, topic});
}

void BusinessServices::toast(const QString &text) const {
    // A toast carries no context, so it is not tied to a screen.
    presentNotice({Notice::Kind::Toast, text, QString(), nullptr});
}

std::optional<QString> BusinessServices::textOf(const ApiReply &reply, const char *key) {
    if (!reply.isObject()) {
        return std::nullopt;
    }
    const auto it = reply.json.find(key);
    // The order matters: the iterator must be valid before it is read, and get<std::string> throws
    // on a value that is not a string. A number, as in {"message": 5}, therefore gives none.
    if (it == reply.json.end() || !it->is_string() || it->get<std::string>().empty()) {
        return std::nullopt;
    }
    return QString::fromStdString(it->get<std::string>());
}

// The fallback also replaces an empty text, so {"message": ""} gives fallback.
QString BusinessServices::textOr(const ApiReply &reply, const char *key, const QString &fallback) {
    return textOf(reply, key).value_or(fallback);
}

}  // namespace business
