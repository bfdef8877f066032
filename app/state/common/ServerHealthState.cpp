#include "state/common/ServerHealthState.h"

#include "state/common/CommonServices.h"

using nlohmann::ordered_json;

namespace common {

void ServerHealthState::getserverhealth(QObject *context, Completion<> done) {
    m_isHealthLoading = true;
    m_services.notify();
    // A refresh overtaken by a newer one (the timer's and a pull) applies nothing and leaves
    // the loading flag to the newer request.
    const RequestSequence::Ticket ticket = m_healthSeq.next();
    auto take = [this, ticket](const ApiReply &answer) {
        // A refusal (403 for anyone but an administrator) may carry a body of any shape;
        // only an answer counts.
        const bool answered = answer.httpStatus >= 200 && answer.httpStatus <= 299;
        if (!m_healthSeq.isLatest(ticket) || !answered || !answer.isObject()) {
            return false;
        }
        const auto status = answer.json.find("status");
        if (status == answer.json.end() || !status->is_string() ||
            status->get<std::string>() != "OK") {
            return false;
        }
        m_serverHealth = answer.json;
        return true;
    };
    m_services.send(QStringLiteral("serverhealth Api"), HttpMethod::get, ordered_json::object(),
                    QStringLiteral("server/health"),
                    m_services.onReply(
                        std::move(take),
                        [this, ticket] {
                            if (m_healthSeq.isLatest(ticket)) {
                                m_isHealthLoading = false;
                            }
                        },
                        [finish = Completion<>(context, std::move(done))](bool) { finish(); }));
}

void ServerHealthState::loadInfo(QObject *context, Completion<> done) {
    m_packageInfo = PackageInfo::fromPlatform();
    m_services.later([finish = Completion<>(context, std::move(done))] { finish(); });
}

}  // namespace common
