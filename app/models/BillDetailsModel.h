#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "models/rules/DateTime.h"
#include "models/rules/Decimal.h"
#include "models/rules/Json.h"
#include "models/rules/ReadResult.h"

// One saved bill as the single-bill request returns it. Members are named after their
// keys; fields of the "any" kind hold the JSON value as received (null when absent).

// One additional charge of a bill.
struct ExtraCharge {
    QString amount{};   // text form of the value; "null" when absent
    QString gst_pct{};  // text form of the value; "null" when absent
    Decimal gst_amount{};
    std::optional<QString> charge_name{};

    static rules::ReadResult<ExtraCharge> fromJson(const rules::Json &json);
    rules::Json toJson() const;
};

// One guest (a seat group with its own sub-bill) at a table.
struct Guest {
    std::optional<qint64> id{};
    std::optional<qint64> seats{};
    std::optional<QString> status{};
    std::optional<QString> guest_label{};
    std::optional<qint64> display_order{};

    static rules::ReadResult<Guest> fromJson(const rules::Json &json);
    rules::Json toJson() const;
};

// The restaurant table the bill was served at.
struct ExtraData {
    std::optional<qint64> id{};
    QList<Guest> guests{};
    std::optional<qint64> capacity{};
    std::optional<QString> table_code{};
    std::optional<QString> table_name{};

    static rules::ReadResult<ExtraData> fromJson(const rules::Json &json);
    rules::Json toJson() const;
};

// One serial unit (IMEI or serial number) sold on a line.
struct Item {
    std::optional<qint64> imei_id{};
    std::optional<QString> imei_number{};
    rules::Json serial_number{};
    std::optional<QString> imei_status{};
    rules::Json warranty_expiry{};

    static rules::ReadResult<Item> fromJson(const rules::Json &json);
    rules::Json toJson() const;
};

// The part of a line taken from one batch.
struct InvoiceBatch {
    rules::Json batch_id{};
    std::optional<QString> batch_number{};
    std::optional<QString> unit_short_name{};  // read, not written
    std::optional<QString> unit_name{};        // read, not written
    std::optional<Decimal> batch_qty{};
    std::optional<Decimal> batch_rate{};
    std::optional<DateTime> mfg_date{};
    std::optional<DateTime> expiry_date{};

    static rules::ReadResult<InvoiceBatch> fromJson(const rules::Json &json);
    rules::Json toJson() const;
};

// One bill line.
struct BillItem {
    std::optional<qint64> id{};
    std::optional<qint64> bill_id{};
    std::optional<qint64> stock_id{};
    std::optional<qint64> unit_id{};
    std::optional<QString> product_name{};
    rules::Json variant_name{};
    rules::Json sku{};
    std::optional<QString> hsn_code{};
    std::optional<Decimal> qty{};
    std::optional<Decimal> rate{};
    std::optional<Decimal> gst_pct{};
    std::optional<Decimal> gst_amount{};
    std::optional<Decimal> total_amount{};
    rules::Json imei_id{};
    std::optional<QString> unit_name{};        // read, not written
    std::optional<QString> unit_short_name{};  // read, not written
    rules::Json batch_id{};
    std::optional<DateTime> createdAt{};
    std::optional<DateTime> updatedAt{};
    // 1 the stock is tracked, 2 a line without stock (printed without its unit).
    std::optional<qint64> is_inventory_manage{};
    QList<Item> item{};                  // serial units sold on the line
    QList<InvoiceBatch> inovicebatch{};  // read, not written

    static rules::ReadResult<BillItem> fromJson(const rules::Json &json);
    rules::Json toJson() const;
};

// One payment made against the bill.
struct Payment {
    std::optional<qint64> id{};
    std::optional<QString> reference_type{};
    rules::Json income_expense_category_id{};
    rules::Json attachment{};
    std::optional<qint64> party_id{};
    std::optional<qint64> bussiness_id{};
    std::optional<QString> total_amount{};
    std::optional<QString> payment_mode{};
    std::optional<qint64> payment_mode_id{};
    std::optional<DateTime> payment_date{};
    rules::Json utr{};
    rules::Json remark{};
    std::optional<QString> transaction_type{};
    std::optional<QString> status{};
    std::optional<DateTime> createdAt{};
    std::optional<DateTime> updatedAt{};
    rules::Json expense_group_id{};
    rules::Json paid_by_member_id{};
    rules::Json split_type{};
    std::optional<QString> amount{};
    std::optional<qint64> bill_id{};

    static rules::ReadResult<Payment> fromJson(const rules::Json &json);
    rules::Json toJson() const;
};

struct Bill {
    std::optional<qint64> id{};
    // The invoice number: the prefix and the number joined ("INV-17"); empty with neither.
    QString invoice_id{};
    std::optional<QString> order_id{};
    std::optional<qint64> bussiness_id{};
    rules::Json party_id{};
    std::optional<qint64> bill_type{};  // 1 sale, 2 sale return, 3 purchase, 4 purchase return
    rules::Json ref_bill_id{};
    std::optional<qint64> is_gst{};  // 1 for a GST bill
    rules::Json gst_type{};          // "igst"; anything else stands for "cgst_sgst"
    std::optional<QString> subtotal{};
    std::optional<QString> gst_amount{};
    std::optional<QString> cgst{};
    std::optional<QString> sgst{};
    std::optional<QString> igst{};
    std::optional<QString> discount_value{};
    rules::Json discount_type{};  // "flat" for an amount, else a percentage
    std::optional<Decimal> total_amount{};
    std::optional<QString> paid_amount{};
    std::optional<QString> due_amount{};
    std::optional<QString> payment_status{};  // "paid", "partial", "due"
    std::optional<DateTime> invoice_date{};
    std::optional<QString> invoice_time{};
    std::optional<QString> Bussiness_logo{};
    rules::Json roundoff_type{};  // "+" or "-"; absent counts as "+"
    std::optional<QString> roundoff_amount{};
    std::optional<Decimal> received_amount{};
    std::optional<Decimal> balance_due_amount{};
    std::optional<QString> note{};
    std::optional<QString> status{};  // "1" published, "2" draft, "3" cancelled
    std::optional<DateTime> createdAt{};
    std::optional<DateTime> updatedAt{};
    rules::Json due_date{};
    rules::Json party_name = rules::Json("Walk In Customer");
    rules::Json contact_number{};
    rules::Json gst_number{};
    QList<ExtraCharge> extra_charges{};
    rules::Json pan_number{};
    rules::Json address{};
    rules::Json party_state{};
    std::optional<ExtraData> extra_data{};
    rules::Json party_city{};
    rules::Json party_type{};
    rules::Json party_user_id{};
    rules::Json profile_photo{};
    std::optional<QString> bussiness_name{};
    std::optional<QString> bussiness_gst_number{};
    rules::Json bussiness_state{};
    std::optional<QString> bussiness_city{};
    std::optional<QString> address_1{};
    std::optional<QString> address_2{};
    std::optional<QString> address_3{};
    std::optional<QString> contact_details{};
    QList<BillItem> bill_items{};
    QList<Payment> payments{};

    static rules::ReadResult<Bill> fromJson(const rules::Json &json);
    rules::Json toJson() const;
};

struct BillDetailsData {
    std::optional<Bill> bill{};

    static rules::ReadResult<BillDetailsData> fromJson(const rules::Json &json);
    rules::Json toJson() const;
};

// The reply envelope of the single-bill request.
struct BillDetailsModel {
    std::optional<bool> status{};
    std::optional<QString> message{};
    std::optional<BillDetailsData> data{};

    static rules::ReadResult<BillDetailsModel> fromJson(const rules::Json &json);
    rules::Json toJson() const;
};
