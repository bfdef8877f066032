#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

#include <nlohmann/json.hpp>

#include "core/async/Completion.h"
#include "core/gateway/ApiReply.h"
#include "core/gateway/HttpMethod.h"
#include "state/common/CommonScreens.h"

class CommonProvider;

namespace common {

using Reply = std::function<void(const ApiReply &)>;

// A request scoped to the current business: its parameters and path, built from the
// business id.
struct BusinessRequest {
    nlohmann::ordered_json params;
    QString path;
};

// The reply's message as text, or fallback when it has none.
QString messageOr(const ApiReply &reply, const QString &fallback);
// status or success is true.
bool accepted(const ApiReply &reply);
nlohmann::ordered_json optionalJson(const std::optional<qint64> &value);
inline std::string utf8(const QString &text) {
    return text.toStdString();
}

// What the parts of the settings state share: the provider they notify and guard their
// replies with, the screens, the current business, the permission update and the ways
// of sending a request.
class CommonServices final {
    Q_DISABLE_COPY_MOVE(CommonServices)

public:
    explicit CommonServices(CommonProvider &owner) : m_owner(owner) {}

    QObject *owner() const;
    // changed() of the provider.
    void notify() const;
    // fn on a later turn of the event loop.
    void later(std::function<void()> fn) const;

    const Screens &screens() const { return m_screens; }
    void setScreens(Screens screens) { m_screens = std::move(screens); }
    void setCurrentBusinessIdSource(std::function<std::optional<qint64>()> source) {
        m_businessId = std::move(source);
    }
    std::optional<qint64> currentBusinessId() const {
        return m_businessId ? m_businessId() : std::nullopt;
    }
    void setPermissionUpdateHandler(std::function<void(const nlohmann::ordered_json &)> handler) {
        m_permissionUpdate = std::move(handler);
    }
    void updatePermission(const nlohmann::ordered_json &device) const;

    void send(const QString &tag, HttpMethod method, const nlohmann::ordered_json &params,
              const QString &path, Reply reply) const;
    // Sends the request of the current business. While there is none nothing is sent and
    // the reply is that of a request that got no answer, on a later turn.
    void sendForBusiness(const QString &tag, HttpMethod method,
                         const std::function<BusinessRequest(qint64 business)> &build,
                         Reply reply) const;

    void snackBar(QObject *context, const QString &text) const;
    // What closes the loading dialog opened over context (nothing to close without
    // screens).
    std::function<void()> openLoading(QObject *context) const;

    // How a reply handler ends: `take` applies the reply to the state and says whether it
    // did, `settle` clears the busy flags, then changed() goes out and done hears the
    // outcome.
    Reply onReply(std::function<bool(const ApiReply &)> take, std::function<void()> settle,
                  Completion<bool> done) const;

    // The same for a reply that passes `accept` and is read as Model, which goes to
    // `assign`. A reply that cannot be read is logged under `what` and not taken.
    template <class Model, class Accept, class Assign>
    Reply onModelReply(const char *what, Accept accept, Assign assign, std::function<void()> settle,
                       Completion<bool> done) const {
        auto take = [what, accept = std::move(accept),
                     assign = std::move(assign)](const ApiReply &answer) {
            if (!accept(answer)) {
                return false;
            }
            auto read = Model::fromJson(answer.json);
            if (!read) {
                logUnread(what, read.error().text());
                return false;
            }
            assign(read.value());
            return true;
        };
        return onReply(std::move(take), std::move(settle), std::move(done));
    }

private:
    static void logUnread(const char *what, const QString &error);

    CommonProvider &m_owner;
    Screens m_screens;
    std::function<std::optional<qint64>()> m_businessId;
    std::function<void(const nlohmann::ordered_json &)> m_permissionUpdate;
};

}  // namespace common
