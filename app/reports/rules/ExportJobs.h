#pragma once

#include <QDate>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

#include "models/ExportHistoryModel.h"

// What the export manager and the new export sheet share: the two file formats, the six
// periods, the display record of one job and the date texts of the job list.

enum class ExportFormat { excel, pdf };

struct ExportFormatInfo {
    QString name;      // "Excel", "PDF"
    QString menuText;  // "Excel (.xlsx)"
    QString extension;
    QString typeCode;  // the `type` of the generation request
    QString badge;
    QString badgeColour;
};
const ExportFormatInfo &exportFormatInfo(ExportFormat format);

enum class ExportRange { today, yesterday, last7Days, thisMonth, financialYear, custom };
inline constexpr ExportRange kExportRanges[] = {ExportRange::today,         ExportRange::yesterday,
                                                ExportRange::last7Days,     ExportRange::thisMonth,
                                                ExportRange::financialYear, ExportRange::custom};

// The `range` of the preview and generation requests: "today" ... "last7", "fy", "custom".
QString exportRangeWireKey(ExportRange range);

// One job as the manager shows it; never fails on missing fields.
struct ExportItem {
    qint64 id = 0;
    QString reportName;
    QString rangeText;
    QString requestedText;
    ExportFormat format = ExportFormat::excel;
    qint64 billCount = 0;
    QString fileName;
    QString status;  // lower case, "" when none
    bool canDownload = false;
    std::optional<QString> errorMessage;

    static ExportItem fromApi(const Export &row);
    // Whether fromApi gives the same item for both rows on the same day: every key it
    // reads is alike.
    static bool readsAlike(const Export &a, const Export &b);

    bool isPending() const;
    bool isProcessing() const;
    bool isFailed() const;
    bool isCompleted() const;
    // Waiting or running: pending, processing, or completed but not downloadable yet. Any
    // other status (expired, cancelled, none) is no job to wait for.
    bool isInProgress() const;
    // A status of none of the kinds above.
    bool isOtherStatus() const;
    // "Pending..." or "Processing...".
    QString progressLabel() const;
    // The other status as shown: its first letter in capitals, "-" when there is none.
    QString otherStatusText() const;
};

namespace exporttexts {
// "05 Apr 2025", "05 Apr", "05/04/2025", "2025-04-05"; English month names always.
QString _fmtDate(const QDate &date);
QString _fmtShortDate(const QDate &date);
QString _fmtNumericDate(const QDate &date);
QString _fmtApiDate(const QDate &date);
// An ISO date-time in local time: "Today, 09:05 AM" on the clock's day, else
// "03 Mar 2025, 04:30 PM"; "-" for none or an unreadable text.
QString _fmtDownloaded(const std::optional<QString> &text);

// The chip of a period on the given day: "Today (05 Apr)", "FY 2025-26", ...
QString labelFor(ExportRange range, const QDate &today);
// First and last day of the period on the given day; a custom period has dates only
// when both were picked.
std::optional<std::pair<QDate, QDate>> resolvedDates(ExportRange range, const QDate &today,
                                                     const std::optional<QDate> &customStart,
                                                     const std::optional<QDate> &customEnd);
}  // namespace exporttexts
