/*
 * Keeps the ticket form's subject and description together with the topics last received. The
 * texts must be set before a topic or ticket request is made, because both requests copy them into
 * what they send at that moment.
 */
#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

#include "core/async/Completion.h"
#include "models/SupportTopicListModel.h"

namespace common {

class CommonServices;

// The support topics and the ticket form's two texts.
class SupportState final {
    Q_DISABLE_COPY_MOVE(SupportState)

public:
    explicit SupportState(CommonServices &services) : m_services(services) {}

    const QString &subjectController() const { return m_subject; }
    // Stores the text without notifying, so listeners are not woken by an edit.
    void setSubjectController(const QString &text) { m_subject = text; }
    const QString &descriptionController() const { return m_description; }
    void setDescriptionController(const QString &text) { m_description = text; }

    const std::optional<SupportTopicListModel> &supportTopicModel() const {
        return m_supportTopicModel;
    }
    const QList<Topic> &topics() const { return m_topics; }
    bool isTicketSending() const { return m_isTicketSending; }

    void SupportTopicList(QObject *context, Completion<> done);
    void SupportTicket(const QString &businessId, QObject *context, const QString &topic,
                       Completion<> done);

private:
    CommonServices &m_services;
    QString m_subject;
    QString m_description;
    std::optional<SupportTopicListModel> m_supportTopicModel;
    // The topics taken out of m_supportTopicModel and replaced together with it; empty when the
    // model has no data.
    QList<Topic> m_topics;
    bool m_isTicketSending = false;
};

}  // namespace common
