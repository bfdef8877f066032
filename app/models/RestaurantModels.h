#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "models/rules/DateTime.h"
#include "models/rules/Json.h"
#include "models/rules/ReadResult.h"

// Reply records of the restaurant: the floor's tables with their guests and bills, the
// kitchen view of the open sessions, and the food menu labels. Unlike most replies these
// are read strictly: a present value of the wrong kind fails the whole reply.

// One item line of a guest's bill as the kitchen sees it. kitchen_status: "1" sent, "2"
// preparing, "3" ready, "4" served, "5" cancelled. Items added here right after a kitchen
// order carry negative ids until the next load brings the server's.
struct KitchenItem {
    std::optional<qint64> id{};
    std::optional<qint64> bill_id{};
    std::optional<qint64> stock_id{};
    std::optional<QString> product_name{};
    std::optional<QString> variant_name{};
    rules::Json unit_id{};
    std::optional<qint64> iskot_allow{};
    rules::Json sku{};
    rules::Json hsn_code{};
    std::optional<QString> qty{};
    std::optional<QString> rate{};
    std::optional<QString> unit_name{};
    std::optional<QString> unit_code{};
    std::optional<QString> gst_pct{};
    std::optional<QString> gst_amount{};
    std::optional<QString> total_amount{};
    rules::Json imei_id{};
    rules::Json batch_id{};
    rules::Json description{};
    std::optional<QString> kitchen_status{};
    std::optional<qint64> kot_batch_id{};
    // Read for the kitchen display, never written back.
    std::optional<QString> kot_batch_code{};
    std::optional<QString> kot_batch_description{};
    std::optional<QString> kot_batch_created_at{};
    std::optional<DateTime> createdAt{};
    std::optional<DateTime> updatedAt{};

    static rules::ReadResult<KitchenItem> fromJson(const rules::Json &json);
    rules::Json toJson() const;
    friend bool operator==(const KitchenItem &, const KitchenItem &) = default;
};

// The bill of one guest. Amounts travel as texts.
struct KitchenBill {
    std::optional<qint64> id{};
    rules::Json invoice_id{};
    rules::Json invoice_prefix{};
    std::optional<QString> order_id{};
    std::optional<qint64> bussiness_id{};
    rules::Json party_id{};
    std::optional<qint64> bill_type{};
    rules::Json ref_bill_id{};
    std::optional<qint64> is_gst{};
    rules::Json gst_type{};
    std::optional<QString> subtotal{};
    std::optional<QString> gst_amount{};
    std::optional<QString> cgst{};
    std::optional<QString> sgst{};
    std::optional<QString> igst{};
    std::optional<QString> discount_value{};
    rules::Json discount_type{};
    std::optional<QString> total_amount{};
    std::optional<QString> paid_amount{};
    std::optional<QString> due_amount{};
    std::optional<QString> payment_status{};
    std::optional<DateTime> invoice_date{};  // written as the day alone
    std::optional<QString> invoice_time{};
    rules::Json extra_charges{};
    rules::Json roundoff_type{};
    std::optional<QString> roundoff_amount{};
    std::optional<QString> received_amount{};
    std::optional<QString> balance_due_amount{};
    rules::Json note{};
    std::optional<qint64> session_id{};
    std::optional<QString> kitchen_status{};
    std::optional<qint64> kot_batch_id{};
    std::optional<qint64> need_settlement{};
    std::optional<QString> status{};
    std::optional<DateTime> createdAt{};
    std::optional<DateTime> updatedAt{};
    QList<KitchenItem> items{};

    static rules::ReadResult<KitchenBill> fromJson(const rules::Json &json);
    rules::Json toJson() const;
    friend bool operator==(const KitchenBill &, const KitchenBill &) = default;
};

// A guest at a table: a sub-bill of the table with its own bill. The floor's and the
// kitchen view's guests are the same record.
struct TableGuest {
    std::optional<qint64> id{};
    std::optional<qint64> session_id{};
    std::optional<qint64> business_id{};
    std::optional<QString> guest_label{};
    std::optional<qint64> seats{};
    rules::Json bill_id{};
    std::optional<QString> status{};
    std::optional<qint64> display_order{};
    std::optional<DateTime> createdAt{};
    std::optional<DateTime> updatedAt{};
    std::optional<KitchenBill> bill{};

    static rules::ReadResult<TableGuest> fromJson(const rules::Json &json);
    rules::Json toJson() const;
    friend bool operator==(const TableGuest &, const TableGuest &) = default;
};
using KitchenGuest = TableGuest;

// One table entry of a kitchen session, with at most one guest. Its merge_group_id is kept
// whatever kind it arrives in.
struct KitchenDisplayTable {
    std::optional<qint64> id{};
    std::optional<qint64> business_id{};
    std::optional<QString> table_name{};
    std::optional<QString> table_code{};
    std::optional<qint64> capacity{};
    std::optional<qint64> status{};
    std::optional<qint64> floor{};
    rules::Json zone{};
    std::optional<qint64> sort_order{};
    std::optional<qint64> is_active{};
    rules::Json merge_group_id{};
    std::optional<qint64> current_session_id{};
    std::optional<DateTime> createdAt{};
    std::optional<DateTime> updatedAt{};
    std::optional<KitchenGuest> guest{};

    static rules::ReadResult<KitchenDisplayTable> fromJson(const rules::Json &json);
    rules::Json toJson() const;
};

// One open session: a table or a merged group of tables being served.
struct KitchenDisplayDatum {
    std::optional<qint64> id{};
    std::optional<qint64> business_id{};
    std::optional<QString> session_code{};
    std::optional<qint64> is_merged{};
    std::optional<QString> status{};
    rules::Json opened_by{};
    std::optional<DateTime> opened_at{};
    rules::Json closed_at{};
    std::optional<DateTime> createdAt{};
    std::optional<DateTime> updatedAt{};
    QList<KitchenDisplayTable> tables{};

    static rules::ReadResult<KitchenDisplayDatum> fromJson(const rules::Json &json);
    rules::Json toJson() const;
};

struct KitchenDisplayListModel {
    std::optional<bool> success{};
    std::optional<QString> message{};
    QList<KitchenDisplayDatum> data{};

    static rules::ReadResult<KitchenDisplayListModel> fromJson(const rules::Json &json);
    rules::Json toJson() const;
};

// One table of the floor with its seat counts and guests.
struct RestrotableDatum {
    std::optional<qint64> id{};
    std::optional<qint64> business_id{};
    std::optional<QString> table_name{};
    std::optional<QString> table_code{};
    std::optional<qint64> capacity{};
    std::optional<qint64> status{};
    std::optional<qint64> floor{};
    rules::Json zone{};
    std::optional<qint64> sort_order{};
    std::optional<qint64> is_active{};
    std::optional<qint64> merge_group_id{};
    std::optional<qint64> current_session_id{};
    std::optional<DateTime> createdAt{};
    std::optional<DateTime> updatedAt{};
    std::optional<qint64> usedSeats{};
    std::optional<qint64> availableSeats{};
    QList<TableGuest> guests{};

    static rules::ReadResult<RestrotableDatum> fromJson(const rules::Json &json);
    rules::Json toJson() const;
    friend bool operator==(const RestrotableDatum &, const RestrotableDatum &) = default;
};

struct RestroTableListModel {
    std::optional<bool> success{};
    std::optional<QString> message{};
    QList<RestrotableDatum> data{};

    static rules::ReadResult<RestroTableListModel> fromJson(const rules::Json &json);
    rules::Json toJson() const;
};

// A product linked to a menu label; read only.
struct MenuProduct {
    std::optional<qint64> id{};
    std::optional<qint64> product_id{};
    std::optional<qint64> menu_id{};
    std::optional<QString> createdAt{};
    std::optional<QString> updatedAt{};

    static rules::ReadResult<MenuProduct> fromMap(const rules::Json &json);
    // For the list rule, which reads elements by this name.
    static rules::ReadResult<MenuProduct> fromJson(const rules::Json &json) {
        return fromMap(json);
    }
};

// A menu label (food category); read only. Its dates are kept as texts: a text as sent,
// an object's "val", or else the value's text form.
struct MenuListDatum {
    std::optional<qint64> id{};
    std::optional<qint64> business_id{};
    std::optional<QString> label_name{};
    rules::Json color_code{};
    std::optional<qint64> sort_order{};
    std::optional<bool> status{};
    std::optional<QString> createdAt{};
    std::optional<QString> updatedAt{};
    QList<MenuProduct> products{};

    static rules::ReadResult<MenuListDatum> fromMap(const rules::Json &json);
    static rules::ReadResult<MenuListDatum> fromJson(const rules::Json &json) {
        return fromMap(json);
    }
};

struct MenuListModel {
    std::optional<bool> success{};
    QList<MenuListDatum> data{};

    static rules::ReadResult<MenuListModel> fromMap(const rules::Json &json);
};
