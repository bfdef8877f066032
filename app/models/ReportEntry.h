#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "rules/Rules.h"

// The four paged lists of bills behind the reports.
enum class ReportEntryKind { sale, saleReturn, purchase, purchaseReturn };

// "ReportEntryKind." and the value's name.
QString toString(ReportEntryKind kind);

// One bill row of a report entries page. Read with conversions that never fail: a missing
// or unreadable value gives an empty text or 0 (contact_number alone can be none). The row
// has no writer; the other keys a row carries are ignored.
struct ReportEntry {
    QString order_id{};
    QString customer_name{};
    std::optional<QString> contact_number{};
    QString invoice_date{};  // as sent
    QString invoice_time{};  // as sent: hours, minutes and maybe seconds
    Decimal total_amount{};
    Decimal paid_amount{};
    Decimal refund_amount{};
    Decimal due_amount{};
    QString payment_status{};
    qint64 total_products = 0;
    QString return_reason{};
    QString status{};

    // A value that is no object reads as an object without keys.
    static ReportEntry fromJson(const rules::Json &json);

    // "05 Apr 2024 • 02:07 PM": the date when invoice_date reads as one (else the text as
    // sent), then the 12-hour time when there is one.
    QString dateLabel() const;
    bool isPaid() const;  // payment_status is "paid" in any letter case

    // The text form; null gives the empty text.
    static QString _toS(const rules::Json &value);
    // The text form; null, the empty text and "null" give none.
    static std::optional<QString> _toSN(const rules::Json &value);
    // A number as it is; a text read as a decimal, blanks around it and grouping commas
    // ("1,250.50", "1,25,000") allowed; anything else 0.
    static Decimal _toD(const rules::Json &value);
    // A number cut toward zero; a text read as a whole number, blanks allowed; anything else
    // (a decimal text too) 0.
    static qint64 _toI(const rules::Json &value);
    // "14:07:09" gives "02:07 PM"; a text without ":" is returned as it is; an hour that is
    // no number counts as 0.
    static QString _time12(const QString &time);
};

// The paging state of one entries list.
struct ReportEntriesState {
    QList<ReportEntry> entries{};  // the rows loaded so far, first page first
    bool loading = false;
    bool hasMore = true;
    qint64 page = 0;  // the last page loaded; 0 before the first
};
