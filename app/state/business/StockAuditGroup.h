#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

#include "core/async/Completion.h"
#include "core/async/RequestSequence.h"
#include "core/gateway/ApiReply.h"
#include "core/gateway/WriteLanding.h"
#include "models/StockAuditReasonModel.h"
#include "models/StockAuditSummaryModle.h"
#include "models/StockLogModel.h"

class AddBusinesProvider;

namespace business {

class BusinessServices;

// The stock audit: adjustment reasons and the audit log read 20 a page, the summary
// tiles, and one settlement at a time. The rows counted are the catalogue's stock rows.
class StockAuditGroup {
    Q_DISABLE_COPY_MOVE(StockAuditGroup)

public:
    static constexpr int kAuditPageSize = 20;
    static constexpr int kMoreReasonPages = 20;

    StockAuditGroup(AddBusinesProvider &owner, BusinessServices &services)
        : m_owner(owner), m_services(services) {}

    const QList<StockAuditReasonDatum> &auditReasons() const { return m_auditReasons; }
    const std::optional<StockAuditReasonModel> &auditReasonModel() const {
        return m_auditReasonModel;
    }
    qint64 auditReasonsPage() const { return m_auditReasonsPage; }
    bool auditReasonsHasMore() const { return m_auditReasonsHasMore; }
    bool auditReasonsLoading() const { return m_auditReasonsLoading; }
    bool auditReasonsLoadingMore() const { return m_auditReasonsLoadingMore; }
    quint64 auditReasonsRequestSeq() const { return m_auditReasonsSeq.latest(); }
    const std::optional<StockAuditSummaryModle> &auditSummary() const { return m_auditSummary; }
    const QList<StockLogDatum> &auditLogs() const { return m_auditLogs; }
    const std::optional<StockLogModel> &auditLogModel() const { return m_auditLogModel; }
    qint64 auditLogsPage() const { return m_auditLogsPage; }
    bool auditLogsHasMore() const { return m_auditLogsHasMore; }
    bool auditLogsLoading() const { return m_auditLogsLoading; }
    bool auditLogsLoadingMore() const { return m_auditLogsLoadingMore; }
    quint64 auditLogsRequestSeq() const { return m_auditLogsSeq.latest(); }
    const QString &auditLogSearch() const { return m_auditLogSearch; }
    bool auditSettling() const { return m_auditSettling; }
    // True while a count's outcome is not known.
    bool hasUnsettledAudit() const { return m_unsettledAudit.has_value(); }

    // done gets true when a page was applied.
    void getAuditReasons(bool loadMore = false, QObject *context = nullptr,
                         Completion<bool> done = {});
    // The first page, then further pages one after another while there are more (at most
    // kMoreReasonPages); done once the last was applied or refused.
    void loadAllAuditReasons(QObject *context = nullptr, Completion<> done = {});
    // A first page keeps search (trimmed) for its load-mores, which ignore theirs.
    void getAuditLogs(bool loadMore = false, const std::optional<QString> &search = std::nullopt,
                      QObject *context = nullptr, Completion<bool> done = {});
    void getAuditSummary(QObject *context = nullptr, Completion<bool> done = {});
    // Sets the row's quantity on hand to actualQty at once when the server took it; false
    // at once while another settlement runs. A count whose reply said nothing is looked for
    // in the audit log (an entry for the item with that quantity, newer than the newest one
    // before it went out): there, it ends as settled; not there, done gets false and the
    // next count sends once; not told, the next count of the item checks again first.
    void settleStockAudit(const QString &actualQty, QObject *context, const QString &note,
                          qint64 reasonId, qint64 stockId, Completion<bool> done = {});

    // The business left: its audit logs and summary go; loads under way are outdated.
    void leaveStockAudit();

private:
    // A count whose reply said nothing.
    struct UnsettledAudit {
        qint64 stockId = 0;
        QString actualQty;
        std::optional<qint64> newestBefore;  // the log's newest id before it; none unknown
    };
    void moreReasons(int left, Completion<> done);
    // The log's first page, unfiltered; none when it was not read.
    void readNewestLogs(Completion<std::optional<QList<StockLogDatum>>> done);
    void findUnsettledAudit(const UnsettledAudit &audit, Completion<WriteLanding> found);

    AddBusinesProvider &m_owner;
    BusinessServices &m_services;

    QList<StockAuditReasonDatum> m_auditReasons;
    std::optional<StockAuditReasonModel> m_auditReasonModel;
    qint64 m_auditReasonsPage = 1;
    bool m_auditReasonsHasMore = true;
    bool m_auditReasonsLoading = false;
    bool m_auditReasonsLoadingMore = false;
    RequestSequence m_auditReasonsSeq;
    std::optional<StockAuditSummaryModle> m_auditSummary;
    QList<StockLogDatum> m_auditLogs;
    std::optional<StockLogModel> m_auditLogModel;
    qint64 m_auditLogsPage = 1;
    bool m_auditLogsHasMore = true;
    bool m_auditLogsLoading = false;
    bool m_auditLogsLoadingMore = false;
    RequestSequence m_auditLogsSeq;
    QString m_auditLogSearch;
    bool m_auditSettling = false;
    std::optional<UnsettledAudit> m_unsettledAudit;
};

}  // namespace business
