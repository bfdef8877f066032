#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "models/rules/DateTime.h"
#include "models/rules/Json.h"
#include "models/rules/Packed.h"
#include "models/rules/ReadResult.h"

// One page of the business's bills in summary form, as the paged bill list returns it.

// One row of the bill list. A page brings thousands: its numbers and the texts that rows
// repeat (names, kinds, amounts paid and due) are held packed (rules/Packed.h), the bill's
// own texts as texts of their own.
struct InvoiceBill {
    // The invoice number: prefix and number joined ("INV-17"); empty with neither.
    QString invoice_id{};
    std::optional<QString> order_id{};
    std::optional<QString> total_amount{};
    rules::TextRef invoice_prefix{};
    rules::TextRef bussiness_name{};
    rules::TextRef balance_due_amount{};
    rules::TextRef payment_status{};  // "paid", "partial", "due" (any case)
    rules::TextRef last_paid_amount{};
    rules::TextRef paid_amount{};
    rules::TextRef received_amount{};
    rules::TextRef status{};  // "1" published, "2" draft, "3" cancelled
    rules::TextRef due_amount{};
    std::optional<DateTime> invoice_date{};
    std::optional<DateTime> last_payment_date{};
    rules::Json party_id{};
    rules::Json party_name{};
    rules::Json contact_number{};
    rules::Json gst_number{};
    rules::Json extra_data{};  // the table block as received when it is an object; not written
    rules::PackedWhole id{};
    rules::PackedWhole bussiness_id{};
    rules::PackedWhole bill_type{};  // 1 sale, 2 sale return, 3 purchase, 4 purchase return
    // A sale bill with any value here is not offered as the bill a new sale return refers to.
    rules::PackedWhole return_status{};
    rules::PackedWhole last_receipt_id{};
    // 1 the bill awaits settlement, 2 it does not (its due can then be collected); not written.
    rules::PackedWhole need_settlement{};
    rules::PackedWhole last_payment_mode{};
    rules::PackedWhole last_payment_mode_id{};

    static rules::ReadResult<InvoiceBill> fromJson(const rules::Json &json);
    rules::Json toJson() const;
};

// Nothing in a bill row points into the row itself, so a list of them grows by moving its
// bytes (a 20,000-row page is read into one list that grows as it goes).
Q_DECLARE_TYPEINFO(InvoiceBill, Q_RELOCATABLE_TYPE);

struct BillInvoiceListData {
    QList<InvoiceBill> bills{};
    std::optional<qint64> page{};
    std::optional<qint64> limit{};
    std::optional<qint64> total{};
    std::optional<qint64> totalPages{};

    static rules::ReadResult<BillInvoiceListData> fromJson(const rules::Json &json);
    rules::Json toJson() const;
};

struct BillInvoiceListModel {
    std::optional<bool> status{};
    std::optional<QString> message{};
    std::optional<BillInvoiceListData> data{};

    static rules::ReadResult<BillInvoiceListModel> fromJson(const rules::Json &json);
    rules::Json toJson() const;
};
