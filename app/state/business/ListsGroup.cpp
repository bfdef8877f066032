/*
 * Loads the parties with open dues of one business and keeps them beside two flags, one for a load
 * under way and one for a load that failed. A load takes a ticket, raises the busy flag and posts
 * the form, and its reply is applied while that ticket is still the latest. Leaving the business
 * takes a ticket too, so a reply still on its way finds itself overtaken.
 */
#include "state/business/ListsGroup.h"

#include <QLoggingCategory>

#include "engine/LogCategory.h"
#include "models/rules/LenientRows.h"
#include "state/AddBusinesProvider.h"

TANDIRO_LOGGING_CATEGORY(lcLists, "tandiro.business.lists")

namespace business {

namespace {

// One party whose row does not read costs that row, not the list.
rules::ReadResult<DuePartyListModel> readDueParties(const nlohmann::ordered_json &json) {
    // The row-by-row pass runs after the strict read has failed: of three rows with one
    // unreadable, two are kept and skipped is 1.
    if (auto strict = DuePartyListModel::fromJson(json)) {
        return strict;
    }
    static constexpr std::array<std::string_view, 1> kRows{"data"};
    auto read = rules::readRowsLeniently<DuePartyListModel, rules::ListOf<DuePartyListDatum>>(
        json, kRows, [](DuePartyListModel & model) -> auto & { return model.data; });
    if (read.skipped > 0) {
        qCWarning(lcLists).noquote() << "duepartylist:" << read.skipped
                                     << "rows not read, the first:" << read.firstSkipped.text();
    }
    return std::move(read.record);
}

}  // namespace

void ListsGroup::clearBusinessLists() {
    m_owner.clearBillLists();
    m_duePartyList.clear();
    m_duePartyListFailed = false;
}

void ListsGroup::leaveDues() {
    clearBusinessLists();
    // Outdates a load under way. Its reply then returns before it reaches the busy flag, which is
    // why the flag is lowered here.
    m_duePartySeq.next();
    m_duePartyListModel.reset();
    m_duePartyListLoading = false;
}

void ListsGroup::getduepartylist(const QString &businessId, QObject *context, Completion<bool> fn) {
    const Completion<bool> done(context, std::move(fn));
    const RequestSequence::Ticket ticket = m_duePartySeq.next();
    m_duePartyListLoading = true;
    m_duePartyListFailed = false;
    m_services.notify();
    FormData form;
    form.addField(QStringLiteral("bussiness_id"), businessId);
    m_services.sendForm(QStringLiteral("duepartylist Api"), context, HttpMethod::post, form,
                        QStringLiteral("bussiness/party/due-list"),
                        [this, ticket, done](const ApiReply &reply) {
                            bool ok = false;
                            // The flags belong to a newer load or to leaveDues by now, so an
                            // overtaken reply leaves them alone and reports false.
                            if (!m_duePartySeq.isLatest(ticket)) {
                                done(false);
                                return;
                            }
                            if (reply.isEmptyText()) {
                                // nothing to apply
                            } else if (!reply.isTrue("success")) {
                                m_services.toast(BusinessServices::textOr(
                                    reply, "message", QStringLiteral("Something went wrong")));
                            } else if (auto model = readDueParties(reply.json)) {
                                m_duePartyListModel = std::move(model).value();
                                m_duePartyList = m_duePartyListModel->data;
                                ok = true;
                            } else {
                                qCWarning(lcLists).noquote()
                                    << "duepartylist reply not read:" << model.error().text();
                            }
                            m_duePartyListLoading = false;
                            // An empty reply and a refusal count as failed too; the list held
                            // before stays.
                            m_duePartyListFailed = !ok;
                            m_services.notify();
                            done(ok);
                        });
}

}  // namespace business
