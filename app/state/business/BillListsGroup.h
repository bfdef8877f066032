#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

#include "core/async/Completion.h"
#include "core/async/RequestSequence.h"
#include "core/gateway/ApiReply.h"
#include "models/BillInvoiceListModel.h"
#include "models/InvoiceList.h"
#include "models/rules/JsonInstances.h"
#include "state/business/PartyBillRows.h"

class AddBusinesProvider;

namespace business {

class BusinessServices;

// One party's bills of one type, as the dues screens page through them. A new entry is
// stored on every change: one a screen still holds does not see later ones.
struct PartyBillPage {
    std::optional<QList<PartyBillRow>> list{};  // none before the first load
    std::optional<qint64> page{};               // the last page applied
    std::optional<bool> has_more{};             // none: never loaded, a load-more is sent
    std::optional<qint64> total{};
    bool is_loading = false;       // a first page or refresh runs
    bool is_loading_more = false;  // a further page runs
};

// One party's ledger figures, as the ledger reply's `ledger` object.
struct PartyLedger {
    bool is_loading = false;
    nlohmann::ordered_json data{};
};

// Everything kept for one party: its bill pages by type name, and its ledger.
struct PartyBills {
    QHash<QString, std::shared_ptr<const PartyBillPage>> types{};
    std::optional<PartyLedger> ledger{};
};

// What a bill-list load asks for. callingfrom 1 is the business-wide list, 2 one party's
// bills of the types in bill_type.
struct BillListQuery {
    std::optional<QString> business_id{};  // none: the current business
    int callingfrom = 1;
    std::optional<qint64> partyid{};
    QString bill_type{};  // one type "1" to "4", or several joined by ","
    bool isRefresh = false;
    bool loadMore = false;
    int limit = 10;  // per-party pages only; the business-wide page is always 10
};

// The business-wide bill list read page by page (dashboard, all invoices, the return
// editors' bill pickers), each party's bills by type (the dues screens), and the older
// invoice list.
class BillListsGroup {
    Q_DISABLE_COPY_MOVE(BillListsGroup)

public:
    BillListsGroup(AddBusinesProvider &owner, BusinessServices &services)
        : m_owner(owner), m_services(services) {}

    const QList<InvoiceBill> &billList() const { return m_billList; }
    qint64 billListPage() const { return m_billListPage; }
    qint64 billListTotalPages() const { return m_billListTotalPages; }
    bool billListHasMore() const { return m_billListHasMore; }
    bool billListLoading() const { return m_billListLoading; }
    bool billListLoadingMore() const { return m_billListLoadingMore; }
    bool billListBusy() const { return m_billListBusy; }
    bool billListLoaded() const { return m_billListLoaded; }
    // The last first page of the business-wide list was not read (refused, unreadable, no
    // answer): a screen offers Retry rather than an empty list.
    bool billListFailed() const { return m_billListFailed; }
    const QHash<QString, PartyBills> &partyBills() const { return m_partyBills; }
    // The entry of a party id text and a type name ("sale", ...); null when none.
    std::shared_ptr<const PartyBillPage> partyBillPage(const QString &partyId,
                                                       const QString &typeName) const;
    const std::optional<InvoiceList> &invoiceListModel() const { return m_invoiceListModel; }
    const QList<InvoiceListDatum> &invoiceList() const { return m_invoiceList; }

    // The cache key of a bill type: "sale", "sale_return", "purchase", "purchase_return";
    // anything else "sale".
    static QString billTypeName(const QString &billType);

    // Loads a page of either list; done gets true when the reply was applied or a cached
    // entry was used. A reply overtaken by a newer request of its kind, or one that
    // arrives after the current business changed, changes nothing and gets false.
    void getgetbilllist(const BillListQuery &query, QObject *context = nullptr,
                        Completion<bool> done = {});
    // Page 1 of the business-wide list of businessId.
    void refreshInvoiceList(const QString &businessId, QObject *context = nullptr,
                            Completion<bool> done = {});
    // Every page (at most 51) of a party's bills of each type in billTypes, one type after
    // another; done once all are applied, with true when every type's first page was read.
    void loadAllBills(const QString &billTypes, qint64 partyId, QObject *context = nullptr,
                      Completion<bool> done = {});
    // The older invoice list; done gets whether it was read.
    void getInvoiceList(const QString &businessId, QObject *context, Completion<bool> done = {});

    // Sets the status of the business-wide list's bill with this order id; false when the
    // list holds none.
    bool setBillListStatus(const QString &orderId, const QString &status);

    // What a change of the current business empties. Loads still under way belonged to
    // the business before, so their replies are dropped and their flags cleared.
    void clearBillLists();
    // Stores a party's ledger entry (the ledger load owns it).
    void setPartyLedger(const QString &partyId, const PartyLedger &ledger);

private:
    struct PartyKey {
        QString party;
        QString typeName;
        QString seqKey() const { return party + QLatin1Char('-') + typeName; }
    };

    void loadBusinessWide(const QString &businessId, const BillListQuery &query,
                          Completion<bool> done);
    void loadPartyPage(const QString &businessId, const BillListQuery &query,
                       Completion<bool> done);
    // Each answers whether the reply was applied.
    bool applyBusinessWide(const ApiReply &reply, qint64 page);
    bool applyPartyPage(const ApiReply &reply, const PartyKey &key, const BillListQuery &query,
                        qint64 page);
    void storePartyPage(const PartyKey &key, PartyBillPage entry);
    PartyBillPage partyPageOrEmpty(const PartyKey &key) const;
    void loadMoreUntilDone(const QString &billType, qint64 partyId, int left,
                           std::function<void()> next);

    AddBusinesProvider &m_owner;
    BusinessServices &m_services;
    QList<InvoiceBill> m_billList;
    QSet<QString> m_billListOrderIds;  // m_billList's order_id texts, "id:" and id without one
    qint64 m_billListPage = 1;
    qint64 m_billListTotalPages = 1;
    bool m_billListHasMore = true;
    bool m_billListLoading = false;
    bool m_billListLoadingMore = false;
    bool m_billListBusy = false;
    bool m_billListLoaded = false;
    bool m_billListFailed = false;
    RequestSequence m_billListRequestSeq;
    QHash<QString, PartyBills> m_partyBills;
    // The bill ids of a party's stored list, by seqKey(), and the list they were read from
    // (its storage and length): a further page checks its bills against them instead of
    // reading every bill listed before it again.
    struct ListedIds {
        const void *list = nullptr;
        qsizetype size = 0;
        QSet<PartyBillId> ids;
    };
    QHash<QString, ListedIds> m_partyListedIds;
    RequestSequences m_partyBillRequestSeq;
    // Bumped when the business changes: replies of requests made before are dropped.
    quint64 m_billsGeneration = 0;
    std::optional<InvoiceList> m_invoiceListModel;
    QList<InvoiceListDatum> m_invoiceList;
};

}  // namespace business
