/*
 * Fetches the support topics and submits a ticket, both from the subject and description held in
 * this state. Replies go through handlers built by the common services, which store the topics or
 * announce the ticket. The done callbacks drop the success value, so a caller learns only that the
 * request has ended.
 */
#include "state/common/SupportState.h"

#include <QPointer>

#include "state/common/CommonServices.h"

using nlohmann::ordered_json;

namespace common {

void SupportState::SupportTopicList(QObject *context, Completion<> done) {
    const ordered_json query{{"description", utf8(m_description)}, {"subject", utf8(m_subject)}};
    Reply reply = m_services.onModelReply<SupportTopicListModel>(
        "topics", [](const ApiReply &answer) { return answer.isTrue("success"); },
        [this](const SupportTopicListModel &model) {
            m_supportTopicModel = model;
            // A reply without data empties the list, so topics of an earlier search do not linger
            // beside the new model.
            m_topics = model.data ? model.data->topics : QList<Topic>();
        },
        {}, [finish = Completion<>(context, std::move(done))](bool) { finish(); });
    m_services.send(QStringLiteral("getSupportTopicList Api"), HttpMethod::get, query,
                    QStringLiteral("support/topics"), std::move(reply));
}

void SupportState::SupportTicket(const QString &businessId, QObject *context, const QString &topic,
                                 Completion<> done) {
    m_isTicketSending = true;
    m_services.notify();
    const ordered_json body{{"description", utf8(m_description)},
                            {"subject", utf8(m_subject)},
                            {"business_id", utf8(businessId)},
                            {"topic", utf8(topic)}};
    // The screen may be destroyed while the request runs; QPointer then reads null instead of
    // dangling.
    const QPointer<QObject> screen(context);
    // Kept apart because a null pointer at reply time could mean either that no screen was given
    // or that it has gone.
    const bool hadScreen = context != nullptr;
    auto take = [this, screen, hadScreen](const ApiReply &answer) {
        if (!answer.isTrue("success")) {
            return false;  // a refused ticket is silent
        }
        m_services.snackBar(screen.data(), QStringLiteral("Ticket submitted successfully"));
        const Screens &screens = m_services.screens();
        // A call made without a screen still closes the form, while one whose screen has since
        // been destroyed does not, as the form open by then may be another.
        if (screens.closeSupportForm && (!hadScreen || screen)) {
            screens.closeSupportForm(screen.data());
        }
        return true;
    };
    m_services.send(QStringLiteral("getSupportTicket Api"), HttpMethod::post, body,
                    QStringLiteral("support/ticket"),
                    m_services.onReply(
                        std::move(take), [this] { m_isTicketSending = false; },
                        [finish = Completion<>(context, std::move(done))](bool) { finish(); }));
}

}  // namespace common
