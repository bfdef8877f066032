#include "state/business/ListsGroup.h"

#include <QLoggingCategory>

#include "engine/LogCategory.h"
#include "state/AddBusinesProvider.h"

TANDIRO_LOGGING_CATEGORY(lcLists, "tandiro.business.lists")

namespace business {

void ListsGroup::clearBusinessLists() {
    m_owner.clearBillLists();
    m_duePartyList.clear();
}

void ListsGroup::getduepartylist(const QString &businessId, QObject *context, Completion<bool> fn) {
    const Completion<bool> done(context, std::move(fn));
    const RequestSequence::Ticket ticket = m_duePartySeq.next();
    m_duePartyListLoading = true;
    m_services.notify();
    FormData form;
    form.addField(QStringLiteral("bussiness_id"), businessId);
    m_services.sendForm(QStringLiteral("duepartylist Api"), context, HttpMethod::post, form,
                        QStringLiteral("bussiness/party/due-list"),
                        [this, ticket, done](const ApiReply &reply) {
                            bool ok = false;
                            if (!m_duePartySeq.isLatest(ticket)) {
                                done(false);
                                return;
                            }
                            if (reply.isEmptyText()) {
                                // nothing to apply
                            } else if (!reply.isTrue("success")) {
                                m_services.toast(BusinessServices::textOr(
                                    reply, "message", QStringLiteral("Something went wrong")));
                            } else if (auto model = DuePartyListModel::fromJson(reply.json)) {
                                m_duePartyListModel = std::move(model).value();
                                m_duePartyList = m_duePartyListModel->data;
                                ok = true;
                            } else {
                                qCWarning(lcLists).noquote()
                                    << "duepartylist reply not read:" << model.error().text();
                            }
                            m_duePartyListLoading = false;
                            m_services.notify();
                            done(ok);
                        });
}

}  // namespace business
