/*
 * Turns export rows from the server into the texts and states a list can show, and works out the
 * labels and dates of the ranges a user can pick. ExportItem::fromApi fills an item once, with a
 * fallback for absent values; the state methods then go by status and canDownload alone. labelFor
 * and resolvedDates take today as an argument and must agree on what a range means, while
 * _fmtDownloaded asks the report clock itself.
 */
#include "reports/rules/ExportJobs.h"

#include <QLocale>

#include "core/text/ShopClock.h"
#include "models/rules/Converters.h"
#include "models/rules/KeyReaders.h"
#include "reports/rules/ReportPeriod.h"

namespace {

// Pads to at least two digits and cuts nothing: 7 gives "07", 12 stays "12".
QString twoDigits(int value) {
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

// Why a job failed, as a user reads it: a text (or number) as sent, or the message an
// object carries; a value holding no message gives none rather than its JSON.
std::optional<QString> failureText(const rules::Json &value) {
    // Calls itself on the value it finds, so a nested {"error": {"message": "Disk full"}} still
    // gives "Disk full".
    if (value.is_object()) {
        // "message" goes before "error". A key whose value yields no text does not end the search:
        // with a blank "message", "error" gets its turn.
        for (const char *key : {"message", "error"}) {
            const auto it = value.find(key);
            if (it != value.end()) {
                if (std::optional<QString> text = failureText(*it)) {
                    return text;
                }
            }
        }
        return std::nullopt;
    }
    std::optional<QString> text = rules::scalarText(value);
    if (text) {
        *text = text->trimmed();
    }
    // Text of nothing but spaces counts as no reason at all.
    return text && !text->isEmpty() ? text : std::nullopt;
}

// English whatever the user's locale.
QString shortMonth(int month) {
    return QLocale::c().monthName(month, QLocale::ShortFormat);
}

}  // namespace

// Both records are built once and live until the program ends, so the returned reference may be
// kept. A value other than pdf gives the Excel record.
const ExportFormatInfo &exportFormatInfo(ExportFormat format) {
    static const ExportFormatInfo excel{QStringLiteral("Excel"), QStringLiteral("Excel (.xlsx)"),
                                        QStringLiteral("xlsx"),  QStringLiteral("1"),
                                        QStringLiteral("XLS"),   QStringLiteral("#16A34A")};
    static const ExportFormatInfo pdf{QStringLiteral("PDF"), QStringLiteral("PDF (.pdf)"),
                                      QStringLiteral("pdf"), QStringLiteral("2"),
                                      QStringLiteral("PDF"), QStringLiteral("#EC3B10")};
    return format == ExportFormat::pdf ? pdf : excel;
}

// These texts are spelled apart from the enumerators, such as "last7" for last7Days, so renaming
// an enumerator must leave them alone.
QString exportRangeWireKey(ExportRange range) {
    switch (range) {
        case ExportRange::today:
            return QStringLiteral("today");
        case ExportRange::yesterday:
            return QStringLiteral("yesterday");
        case ExportRange::last7Days:
            return QStringLiteral("last7");
        case ExportRange::thisMonth:
            return QStringLiteral("this_month");
        case ExportRange::financialYear:
            return QStringLiteral("fy");
        case ExportRange::custom:
            // Leaves the switch for the return below it, which also answers for a value outside
            // the enum.
            break;
    }
    return QStringLiteral("custom");
}

ExportItem ExportItem::fromApi(const Export &row) {
    ExportItem item;
    item.id = row.id.value_or(0);
    item.reportName = row.report_name.value_or(QStringLiteral("Export"));
    // The days as the row carries them, without a change of zone.
    item.rangeText = row.from_date && row.to_date
                         ? exporttexts::_fmtDate(row.from_date->date()) + QStringLiteral(" - ") +
                               exporttexts::_fmtDate(row.to_date->date())
                         : QStringLiteral("-");
    item.requestedText = exporttexts::_fmtDownloaded(row.created_at);
    // Letter case does not matter, and a missing or unknown type counts as Excel. This has to be
    // set before the file name, whose fallback takes its extension from it.
    item.format = row.file_type && row.file_type->toLower() == QLatin1String("pdf")
                      ? ExportFormat::pdf
                      : ExportFormat::excel;
    item.billCount = row.bill_count.value_or(0);
    // Job 42 of type pdf without a file name becomes "export_42.pdf".
    item.fileName =
        row.file_name.value_or(QStringLiteral("export_") + QString::number(item.id) +
                               QLatin1Char('.') + exportFormatInfo(item.format).extension);
    // The state methods compare with lower-case words, so "Completed" must be lowered here. A
    // missing status becomes empty and falls under isOtherStatus.
    item.status = row.status.value_or(QString()).toLower();
    // A missing flag counts as no, which keeps a completed job in progress until a row says it can
    // be downloaded.
    item.canDownload = row.can_download.value_or(false);
    item.errorMessage = failureText(row.error_message);
    return item;
}

// Compares the raw fields that fromApi reads. A field newly read there has to be added here too,
// or a change in it would go unnoticed.
bool ExportItem::readsAlike(const Export &a, const Export &b) {
    return a.id == b.id && a.report_name == b.report_name && a.from_date == b.from_date &&
           a.to_date == b.to_date && a.created_at == b.created_at && a.file_type == b.file_type &&
           a.bill_count == b.bill_count && a.file_name == b.file_name && a.status == b.status &&
           a.can_download == b.can_download && a.error_message == b.error_message;
}

bool ExportItem::isPending() const {
    return status == QLatin1String("pending");
}

bool ExportItem::isProcessing() const {
    return status == QLatin1String("processing");
}

bool ExportItem::isFailed() const {
    return status == QLatin1String("failed");
}

// The status alone is not enough: the file must also be ready for download. A completed job
// without it belongs to isInProgress.
bool ExportItem::isCompleted() const {
    return status == QLatin1String("completed") && canDownload;
}

bool ExportItem::isInProgress() const {
    return isPending() || isProcessing() || (status == QLatin1String("completed") && !canDownload);
}

// What the other three leave over, so exactly one of isInProgress, isCompleted, isFailed and
// isOtherStatus holds for an item.
bool ExportItem::isOtherStatus() const {
    return !isInProgress() && !isCompleted() && !isFailed();
}

QString ExportItem::progressLabel() const {
    // A completed job that cannot be downloaded yet also reads "Processing...".
    return isPending() ? QStringLiteral("Pending...") : QStringLiteral("Processing...");
}

QString ExportItem::otherStatusText() const {
    if (status.isEmpty()) {
        return QStringLiteral("-");
    }
    // Shows an unknown status as sent, with a capital: "cancelled" gives "Cancelled".
    return status.left(1).toUpper() + status.mid(1);
}

namespace exporttexts {

// 5 March 2024 gives "05 Mar 2024".
QString _fmtDate(const QDate &date) {
    return twoDigits(date.day()) + QLatin1Char(' ') + shortMonth(date.month()) + QLatin1Char(' ') +
           QString::number(date.year());
}

QString _fmtShortDate(const QDate &date) {
    return twoDigits(date.day()) + QLatin1Char(' ') + shortMonth(date.month());
}

// Day first: 5 March 2024 gives "05/03/2024".
QString _fmtNumericDate(const QDate &date) {
    return twoDigits(date.day()) + QLatin1Char('/') + twoDigits(date.month()) + QLatin1Char('/') +
           QString::number(date.year());
}

// Year first and padded to four digits: 5 March 2024 gives "2024-03-05".
QString _fmtApiDate(const QDate &date) {
    return QStringLiteral("%1").arg(date.year(), 4, 10, QLatin1Char('0')) + QLatin1Char('-') +
           twoDigits(date.month()) + QLatin1Char('-') + twoDigits(date.day());
}

QString _fmtDownloaded(const std::optional<QString> &text) {
    const std::optional<DateTime> parsed =
        text ? DateTime::parse(text->trimmed()) : std::optional<DateTime>();
    // Missing text and text that is no date both end as a dash.
    if (!parsed || !parsed->isValid()) {
        return QStringLiteral("-");
    }
    // Converted before the hour or the day is read, so the clock time and the "Today" test both
    // follow the shop's zone.
    const QDateTime local = ShopClock::inShopTime(parsed->toQDateTime());
    const int hour = local.time().hour();
    // Hours 0 and 12 both show as 12: 00:05 gives "12:05 AM", 12:05 gives "12:05 PM" and 13:05
    // gives "01:05 PM".
    const int twelve = hour % 12 == 0 ? 12 : hour % 12;
    const QString time = twoDigits(twelve) + QLatin1Char(':') + twoDigits(local.time().minute()) +
                         (hour < 12 ? QStringLiteral(" AM") : QStringLiteral(" PM"));
    if (local.date() == reportclock::today()) {
        return QStringLiteral("Today, ") + time;
    }
    return _fmtDate(local.date()) + QStringLiteral(", ") + time;
}

QString labelFor(ExportRange range, const QDate &today) {
    switch (range) {
        case ExportRange::today:
            return QStringLiteral("Today (") + _fmtShortDate(today) + QLatin1Char(')');
        case ExportRange::yesterday:
            // addDays crosses month ends: on 1 March 2023 this reads "Yesterday (28 Feb)".
            return QStringLiteral("Yesterday (") + _fmtShortDate(today.addDays(-1)) +
                   QLatin1Char(')');
        case ExportRange::last7Days:
            return QStringLiteral("Last 7 Days");
        case ExportRange::thisMonth:
            return QStringLiteral("This Month (") +
                   QLocale::c().monthName(today.month(), QLocale::LongFormat) + QLatin1Char(' ') +
                   QString::number(today.year()) + QLatin1Char(')');
        case ExportRange::financialYear: {
            // The year runs from April, so January to March belong to the one begun the year
            // before: February 2025 gives start 2024 and "FY 2024-25". resolvedDates repeats this
            // rule, and the two must change together.
            const int start = today.month() >= 4 ? today.year() : today.year() - 1;
            return QStringLiteral("FY ") + QString::number(start) + QLatin1Char('-') +
                   twoDigits((start + 1) % 100);
        }
        case ExportRange::custom:
            break;
    }
    return QStringLiteral("Custom Date");
}

// Both days of a pair belong to the range, so a single day is that day twice.
std::optional<std::pair<QDate, QDate>> resolvedDates(ExportRange range, const QDate &today,
                                                     const std::optional<QDate> &customStart,
                                                     const std::optional<QDate> &customEnd) {
    switch (range) {
        case ExportRange::today:
            return std::pair(today, today);
        case ExportRange::yesterday:
            return std::pair(today.addDays(-1), today.addDays(-1));
        case ExportRange::last7Days:
            // Six days back, because today is the seventh: on 10 March the range is 4 to 10 March.
            return std::pair(today.addDays(-6), today);
        case ExportRange::thisMonth:
            // Ends today, not on the last day of the month.
            return std::pair(QDate(today.year(), today.month(), 1), today);
        case ExportRange::financialYear: {
            const int start = today.month() >= 4 ? today.year() : today.year() - 1;
            // Covers the whole year, days still to come included: in February 2025 it is 1 April
            // 2024 to 31 March 2025.
            return std::pair(QDate(start, 4, 1), QDate(start + 1, 3, 31));
        }
        case ExportRange::custom:
            break;
    }
    // A custom range needs both days. With one missing there is no result, so a caller has to
    // handle nullopt.
    if (customStart && customEnd) {
        return std::pair(*customStart, *customEnd);
    }
    return std::nullopt;
}

}  // namespace exporttexts
