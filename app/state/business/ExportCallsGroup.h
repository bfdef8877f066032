#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

#include "core/async/Completion.h"
#include "core/async/RequestSequence.h"
#include "core/async/TimerSource.h"
#include "core/gateway/ApiReply.h"
#include "models/DownLoadExportModel.h"
#include "models/ExportFile.h"
#include "models/ExportHistoryModel.h"

class AddBusinesProvider;

namespace business {

class BusinessServices;

// Report exports prepared by the server: the preview of what an export would cover, the
// export request, the job list page by page with its silent refresh while jobs run, and
// the download of a finished file.
class ExportCallsGroup {
    Q_DISABLE_COPY_MOVE(ExportCallsGroup)

public:
    ExportCallsGroup(AddBusinesProvider &owner, BusinessServices &services);
    ~ExportCallsGroup();

    bool exportGenerating() const { return m_exportGenerating; }
    const std::optional<DownLoadExportModel> &exportPreview() const { return m_exportPreview; }
    const std::optional<ExportHistoryModel> &exportHistory() const { return m_exportHistory; }
    const QList<Export> &exportJobs() const { return m_exportJobs; }
    bool exportHistoryLoading() const { return m_exportHistoryLoading; }
    bool exportHistoryLoadingMore() const { return m_exportHistoryLoadingMore; }
    qint64 exportHistoryPage() const { return m_exportHistoryPage; }
    bool exportHistoryHasMore() const { return m_exportHistoryHasMore; }
    // Why the latest preview, or the latest first page of the job list, gave nothing to
    // show: the server's refusal, a reply that could not be read, or none at all. Cleared
    // when the next such request starts and when one is applied.
    const std::optional<QString> &exportPreviewFailure() const { return m_exportPreviewFailure; }
    const std::optional<QString> &exportHistoryFailure() const { return m_exportHistoryFailure; }

    // Asks the server for an export (type "1" Excel, "2" PDF) under the loading dialog;
    // refused at once while one is being sent. done gets whether it was accepted.
    void generateExport(QObject *context, const QString &range, const QString &bill_type,
                        const QString &type, const QString &fromDate = {},
                        const QString &toDate = {}, Completion<bool> done = {});
    // done gets whether a preview was stored; only the latest request's reply is.
    void getExportPreview(QObject *context, const QString &range, const QString &bill_type,
                          const QString &fromDate = {}, const QString &toDate = {},
                          Completion<bool> done = {});
    // A page of the job list, 10 a page. silent (without loadMore) reloads page 1 into the
    // listed jobs without touching the flags or the paging. done gets whether a page was
    // applied.
    void getExportHistory(const QString &billType, const QString &search, bool loadMore = false,
                          bool silent = false, QObject *context = nullptr,
                          Completion<bool> done = {});
    // A finished file, decoded from the base64 the server sends; none on failure. Its
    // name is the server's file_name reduced to a bare name, else fileName.
    void downloadExportBytes(const QString &billType, QObject *context, qint64 exportId,
                             const QString &fileName, const QString &format,
                             Completion<std::optional<ExportFile>> done = {});

    // Silent reloads of the job list every 5 s while a listed job waits or runs; stops by
    // itself when none does, or on stopExportPolling.
    void startExportPolling(const QString &billType, const QString &search = {});
    void stopExportPolling();
    bool exportPolling() const { return m_pollHandle != 0; }
    // Tests move time by hand.
    void setExportPollTimers(std::unique_ptr<TimerSource> timers);

    // A job that is neither finished nor failed.
    static bool exportRunning(const Export &job);

    // The business left: the preview, the history and its polling end; loads under way are
    // outdated.
    void leaveExports();

private:
    void schedulePoll();

    AddBusinesProvider &m_owner;
    BusinessServices &m_services;
    bool m_exportGenerating = false;
    std::optional<DownLoadExportModel> m_exportPreview;
    std::optional<QString> m_exportPreviewFailure;
    std::optional<QString> m_exportHistoryFailure;
    RequestSequence m_exportPreviewRequestId;
    std::optional<ExportHistoryModel> m_exportHistory;
    QList<Export> m_exportJobs;
    bool m_exportHistoryLoading = false;
    bool m_exportHistoryLoadingMore = false;
    qint64 m_exportHistoryPage = 1;
    bool m_exportHistoryHasMore = true;
    RequestSequence m_exportHistoryRequestId;
    std::unique_ptr<TimerSource> m_pollTimers;
    TimerSource::Handle m_pollHandle = 0;
    QString m_pollBillType;
    QString m_pollSearch;
};

}  // namespace business
