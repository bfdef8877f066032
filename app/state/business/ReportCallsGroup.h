#pragma once

#include <QObject>
#include <QString>

#include <map>
#include <optional>

#include "core/async/Completion.h"
#include "core/async/RequestSequence.h"
#include "core/gateway/ApiReply.h"
#include "models/PurchaseReportModel.h"
#include "models/PurchaseReturnReportModel.h"
#include "models/ReportEntry.h"
#include "models/SaleReportModel.h"
#include "models/SaleReturnReportModel.h"
#include "models/rules/JsonInstances.h"

class AddBusinesProvider;

namespace business {

class BusinessServices;

// The four report summaries of the current business for a period, and the paged bills
// behind each report. filters is the report page's period: {date}, {month}, {year} or
// {from_date, to_date}.
class ReportCallsGroup {
    Q_DISABLE_COPY_MOVE(ReportCallsGroup)

public:
    using Json = nlohmann::ordered_json;

    ReportCallsGroup(AddBusinesProvider &owner, BusinessServices &services)
        : m_owner(owner), m_services(services) {}

    bool saleReportLoading() const { return m_saleReportLoading; }
    bool purchaseReportLoading() const { return m_purchaseReportLoading; }
    bool saleReturnReportLoading() const { return m_saleReturnReportLoading; }
    bool purchaseReturnReportLoading() const { return m_purchaseReturnReportLoading; }
    const std::optional<SaleReportModel> &saleReport() const { return m_saleReport; }
    const std::optional<PurchaseReportModel> &purchaseReport() const { return m_purchaseReport; }
    const std::optional<SaleReturnReportModel> &saleReturnReport() const {
        return m_saleReturnReport;
    }
    const std::optional<PurchaseReturnReportModel> &purchaseReturnReport() const {
        return m_purchaseReturnReport;
    }
    const std::map<ReportEntryKind, ReportEntriesState> &reportEntries() const {
        return m_reportEntries;
    }
    // The period each stored record or entries list answers (the filters it was asked
    // with), so that a screen shows figures only under their own period; null before any.
    const Json &saleReportFilters() const { return m_saleReportFilters; }
    const Json &purchaseReportFilters() const { return m_purchaseReportFilters; }
    const Json &saleReturnReportFilters() const { return m_saleReturnReportFilters; }
    const Json &purchaseReturnReportFilters() const { return m_purchaseReturnReportFilters; }
    const Json &entriesFilters(ReportEntryKind kind) const;
    // How many pages of kind were stored so far: a screen draws only what changed.
    quint64 entriesStored(ReportEntryKind kind) const;

    // Each done gets whether its own reply was read. Of overlapping requests of one report
    // only the latest is stored and clears the loading flag.
    void GetSaleReport(const Json &filters, QObject *context = nullptr, Completion<bool> done = {});
    // The purchase report stays readable until the new one arrives.
    void GetPurchaseReport(const Json &filters, QObject *context = nullptr,
                           Completion<bool> done = {});
    void GetSaleReturnReport(const Json &filters, QObject *context = nullptr,
                             Completion<bool> done = {});
    void GetPurchaseReturnReport(const Json &filters, QObject *context = nullptr,
                                 Completion<bool> done = {});

    // The entries state of kind, made on first use (no entries, more pages, page 0).
    const ReportEntriesState &entriesFor(ReportEntryKind kind);
    // A page of kind's entries, 20 a page: page 1, or the next one with loadMore. Only
    // the reply to the latest request of a kind is applied. done gets whether it was.
    void getReportEntries(const std::optional<QString> &contactNumber, const Json &filters,
                          ReportEntryKind kind, bool loadMore,
                          const std::optional<QString> &partyName, QObject *context = nullptr,
                          Completion<bool> done = {});

    // The business left: the summaries and entries go; their loads under way are outdated.
    void leaveReports();

private:
    template <class Model>
    void loadSummary(const QString &tag, const QString &path, bool clearFirst, bool &loading,
                     std::optional<Model> &record, Json &storedFilters, RequestSequence &sequence,
                     const Json &filters, QObject *context, Completion<bool> done);
    Json periodQuery(const Json &filters) const;

    AddBusinesProvider &m_owner;
    BusinessServices &m_services;
    bool m_saleReportLoading = false;
    bool m_purchaseReportLoading = false;
    bool m_saleReturnReportLoading = false;
    bool m_purchaseReturnReportLoading = false;
    std::optional<SaleReportModel> m_saleReport;
    std::optional<PurchaseReportModel> m_purchaseReport;
    std::optional<SaleReturnReportModel> m_saleReturnReport;
    std::optional<PurchaseReturnReportModel> m_purchaseReturnReport;
    Json m_saleReportFilters;
    Json m_purchaseReportFilters;
    Json m_saleReturnReportFilters;
    Json m_purchaseReturnReportFilters;
    RequestSequence m_saleReportRequests;
    RequestSequence m_purchaseReportRequests;
    RequestSequence m_saleReturnReportRequests;
    RequestSequence m_purchaseReturnReportRequests;
    std::map<ReportEntryKind, ReportEntriesState> m_reportEntries;
    std::map<ReportEntryKind, RequestSequence> m_reportEntriesRequestIds;
    std::map<ReportEntryKind, Json> m_reportEntriesFilters;
    std::map<ReportEntryKind, quint64> m_reportEntriesStored;
};

}  // namespace business
