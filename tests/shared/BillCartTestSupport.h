#pragma once

#include <QString>
#include <QStringList>

#include "shared/CatalogueTestSupport.h"
#include "state/AddBusinesProvider.h"

// Stock rows for the bill cart, and the bill save and load routes of the test server
// (tests/server/routes/bill_save.js).

namespace carttest {

using commontest::call;
using nlohmann::ordered_json;

inline ordered_json cartUnit(qint64 id, const char *shortName, qint64 factor, double sale,
                             double purchase, bool base) {
    return {{"unit_id", id},
            {"is_base", base ? 1 : 0},
            {"base_qty", factor},
            {"conversion_qty", factor},
            {"unit_short_name", shortName},
            {"unit_name", shortName},
            {"sale_price", sale},
            {"purchase_price", purchase}};
}

inline ordered_json cartBatch(qint64 id, qint64 remaining, double sale, bool expired = false) {
    return {{"batch_id", id},
            {"batch_number", "B" + std::to_string(id)},
            {"qty_remaining", remaining},
            {"is_expired", expired ? 1 : 0},
            {"sale_price", sale}};
}

// 101 tea in pieces and boxes of 10; 102 soap at 118 with 18 % GST and no units; 103 rice
// by batch (7 and 5 left, one expired) in pieces and packs of 3; 104 sugar by the kilogram;
// one row with only a product id (9105); 106 a phone with two serial units.
inline ordered_json cartRows() {
    ordered_json tea{{"stock_id", 101},
                     {"product_id", 5101},
                     {"product_name", "Tea"},
                     {"tracking_type", "none"},
                     {"qty_on_hand", "10"},
                     {"sale_price", "50.00"},
                     {"purchase_price", "40.00"},
                     {"gst_percent", 0},
                     {"hsn", "0902"},
                     {"units", ordered_json::array({cartUnit(1, "pc", 1, 50, 40, true),
                                                    cartUnit(2, "box", 10, 480, 400, false)})}};
    ordered_json soap{{"stock_id", 102},         {"product_id", 5102},  {"product_name", "Soap"},
                      {"tracking_type", "none"}, {"qty_on_hand", "10"}, {"sale_price", "118"},
                      {"purchase_price", "90"},  {"gst_percent", 18},   {"hsn", "3401"}};
    ordered_json rice{
        {"stock_id", 103},
        {"product_id", 5103},
        {"product_name", "Rice"},
        {"tracking_type", "batch"},
        {"qty_on_hand", "21"},
        {"sale_price", "110"},
        {"gst_percent", 0},
        {"unit_type", "pc"},
        {"units", ordered_json::array({cartUnit(1, "pc", 1, 110, 90, true),
                                       cartUnit(3, "pack", 3, 320, 270, false)})},
        {"batches", ordered_json::array({cartBatch(1031, 7, 110), cartBatch(1032, 5, 125),
                                         cartBatch(1033, 9, 100, true)})}};
    ordered_json sugar{{"stock_id", 104},
                       {"product_id", 5104},
                       {"product_name", "Sugar"},
                       {"tracking_type", "none"},
                       {"qty_on_hand", "50"},
                       {"sale_price", "40"},
                       {"gst_percent", 5},
                       {"units", ordered_json::array({cartUnit(4, "kg", 1, 40, 35, true)})}};
    ordered_json loose{{"product_id", 9105}, {"product_name", "Loose"}, {"sale_price", "10"}};
    ordered_json phone{{"stock_id", 106},
                       {"product_id", 5106},
                       {"product_name", "Phone"},
                       {"tracking_type", "imei_serial"},
                       {"qty_on_hand", "2"},
                       {"sale_price", "9000"},
                       {"gst_percent", 18},
                       {"imei", ordered_json::array({{{"id", 61}, {"imei_number", "3566-1"}},
                                                     {{"id", 62}, {"imei_number", "3566-2"}}})}};
    return ordered_json::array({tea, soap, rice, sugar, loose, phone});
}

// Sale bill 4410 as the single-bill reply carries it: two phones, one row per serial unit;
// 3566-2 is still listed on the cart row, 3566-5 (sold) no longer is.
inline ordered_json twoSerialPhoneBill() {
    return {
        {"status", true},
        {"data", {{"bill", {{"id", 4410}, {"bill_type", 1}, {"bill_items", ordered_json::parse(R"([
        {"id":1,"stock_id":106,"qty":"1","rate":"400.00","gst_pct":"18","imei_id":62,
         "imei_number":"3566-2"},
        {"id":2,"stock_id":106,"qty":"1","rate":"400.00","gst_pct":"18","imei_id":65,
         "imei_number":"3566-5"}])")}}}}}};
}

// Loads rows as the first stock page of provider.
inline bool loadCart(AddBusinesProvider &provider, const QString &token,
                     const ordered_json &rows = cartRows()) {
    if (!cataloguetest::scriptBody(token, QStringLiteral("stock_list"),
                                   cataloguetest::stockPage(rows))) {
        return false;
    }
    commontest::Outcome<bool> loaded;
    provider.getStock_list(false, QStringLiteral("1"), QStringLiteral("42"), nullptr,
                           loaded.completion());
    return loaded.wait() && loaded.value == true;
}

inline StockRow cartRow(const AddBusinesProvider &provider, qint64 id) {
    for (const StockRow &row : provider.stockList()) {
        if (business::BillCartGroup::rowId(*row) == id) {
            return row;
        }
    }
    return nullptr;
}

inline bool scriptSave(const QString &token, const QString &route, const ordered_json &body,
                       int status = 200) {
    const ordered_json answer = call(HttpMethod::post, QStringLiteral("test/billsave/script"),
                                     ordered_json{{"token", token.toStdString()},
                                                  {"route", route.toStdString()},
                                                  {"body", body},
                                                  {"status", status}});
    return answer.is_object() && answer.value("status", false);
}

// The save requests the server saw: {fields: {name: value}, order: [names], files}.
inline ordered_json savesSeen(const QString &token) {
    const ordered_json answer =
        call(HttpMethod::get, QStringLiteral("test/billsave/seen"),
             ordered_json{{"token", token.toStdString()}, {"route", "save"}});
    return answer.is_object() ? answer.value("requests", ordered_json::array())
                              : ordered_json::array();
}

// Stock the server moved per stock id (negative: out).
inline ordered_json stockMoved(const QString &token) {
    const ordered_json answer = call(HttpMethod::get, QStringLiteral("test/billsave/stock"),
                                     ordered_json{{"token", token.toStdString()}});
    return answer.is_object() ? answer.value("stock", ordered_json::object())
                              : ordered_json::object();
}

inline ordered_json noticesOf(const QString &businessId) {
    const ordered_json answer = call(HttpMethod::get, QStringLiteral("test/billsave/notices"),
                                     ordered_json{{"businessid", businessId.toStdString()}});
    return answer.is_object() ? answer.value("notices", ordered_json::array())
                              : ordered_json::array();
}

inline void resetSaves(const QString &token) {
    call(HttpMethod::post, QStringLiteral("test/billsave/reset"),
         ordered_json{{"token", token.toStdString()}});
}

// The products list of a seen save request.
inline ordered_json productsOf(const ordered_json &request) {
    return ordered_json::parse(request["fields"].value("products", std::string("[]")));
}

// What the save opened, in order: "overlay", "overlay closed", "after:<bill id>"; and the
// business the entry screen after the save was chosen for.
struct SaveScreensLog {
    QStringList log;
    qint64 businessId = -1;
    void attach(AddBusinesProvider &provider) {
        business::BillSaveScreens screens;
        screens.showOverlay = [this](QObject *) -> std::function<void()> {
            log << QStringLiteral("overlay");
            return [this] { log << QStringLiteral("overlay closed"); };
        };
        screens.openAfterSave = [this](QObject *, qint64 business,
                                       const business::SavedBillView &view) {
            log << QStringLiteral("after:") + view.billId;
            businessId = business;
        };
        provider.setBillSaveScreens(std::move(screens));
    }
};

}  // namespace carttest
