#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

#include "core/async/Completion.h"
#include "core/async/RequestSequence.h"
#include "models/BillInvoiceListModel.h"
#include "models/DuePartyListModel.h"
#include "models/InvoiceList.h"
#include "models/rules/JsonInstances.h"

class AddBusinesProvider;

namespace business {

class BusinessServices;

// The lists that belong to one business and are emptied when the current business
// changes: the business-wide bill list and its paging, the per-party bill cache, the
// older invoice list and the parties with dues. Their loads, except the dues list, come
// with the bill lists.
class ListsGroup {
    Q_DISABLE_COPY_MOVE(ListsGroup)

public:
    ListsGroup(AddBusinesProvider &owner, BusinessServices &services)
        : m_owner(owner), m_services(services) {}

    const QList<InvoiceBill> &billList() const { return m_billList; }
    qint64 billListPage() const { return m_billListPage; }
    bool billListHasMore() const { return m_billListHasMore; }
    bool billListLoaded() const { return m_billListLoaded; }
    // party id text -> (type name or "ledger" -> entry), as the dues screens read it
    const nlohmann::ordered_json &partyBills() const { return m_partyBills; }
    const std::optional<InvoiceList> &invoiceListModel() const { return m_invoiceListModel; }
    const QList<InvoiceListDatum> &invoiceList() const { return m_invoiceList; }
    const std::optional<DuePartyListModel> &duePartyListModel() const {
        return m_duePartyListModel;
    }
    const QList<DuePartyListDatum> &duePartyList() const { return m_duePartyList; }
    bool duePartyListLoading() const { return m_duePartyListLoading; }

    // The parties of the business with open dues; done gets lastCallOk. A load overtaken
    // by a newer one changes nothing.
    void getduepartylist(const QString &businessId, QObject *context, Completion<bool> done = {});

    // What a change of the current business empties; the request counters stay.
    void clearBusinessLists();

private:
    AddBusinesProvider &m_owner;
    BusinessServices &m_services;
    QList<InvoiceBill> m_billList;
    qint64 m_billListPage = 1;
    bool m_billListHasMore = true;
    bool m_billListLoaded = false;
    nlohmann::ordered_json m_partyBills = nlohmann::ordered_json::object();
    std::optional<InvoiceList> m_invoiceListModel;
    QList<InvoiceListDatum> m_invoiceList;
    std::optional<DuePartyListModel> m_duePartyListModel;
    QList<DuePartyListDatum> m_duePartyList;
    bool m_duePartyListLoading = false;
    RequestSequence m_duePartySeq;
};

}  // namespace business
