#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

#include "core/async/Completion.h"
#include "core/async/RequestSequence.h"
#include "models/DuePartyListModel.h"

class AddBusinesProvider;

namespace business {

class BusinessServices;

// The lists that belong to one business and are emptied when the current business
// changes: the parties with dues here, and the bill lists of BillListsGroup.
class ListsGroup {
    Q_DISABLE_COPY_MOVE(ListsGroup)

public:
    ListsGroup(AddBusinesProvider &owner, BusinessServices &services)
        : m_owner(owner), m_services(services) {}

    const std::optional<DuePartyListModel> &duePartyListModel() const {
        return m_duePartyListModel;
    }
    const QList<DuePartyListDatum> &duePartyList() const { return m_duePartyList; }
    bool duePartyListLoading() const { return m_duePartyListLoading; }
    // The last load was not read (refused, unreadable, no answer): Retry, not an empty list.
    bool duePartyListFailed() const { return m_duePartyListFailed; }

    // The parties of the business with open dues; done gets whether they were read. A load
    // overtaken by a newer one changes nothing.
    void getduepartylist(const QString &businessId, QObject *context, Completion<bool> done = {});

    // What a change of the current business empties; the request counters stay.
    void clearBusinessLists();
    // Everything of the business left: the lists above, and the dues load under way is
    // outdated.
    void leaveDues();

private:
    AddBusinesProvider &m_owner;
    BusinessServices &m_services;
    std::optional<DuePartyListModel> m_duePartyListModel;
    QList<DuePartyListDatum> m_duePartyList;
    bool m_duePartyListLoading = false;
    bool m_duePartyListFailed = false;
    RequestSequence m_duePartySeq;
};

}  // namespace business
