#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "models/rules/DateTime.h"
#include "models/rules/Json.h"
#include "models/rules/ReadResult.h"

// The businesses the signed-in account owns or works for.

// One category a business belongs to.
struct CategoryMapping {
    std::optional<qint64> id{};
    rules::Json icon{};
    std::optional<QString> name{};
    std::optional<QString> slug{};
    std::optional<qint64> type{};  // 2 marks a sub-category, the level that decides sub-modules
    std::optional<qint64> category_id{};
    // "1" lets the product form offer the food type; the text "null" when the server sent
    // none. Mappings the business state makes itself leave it none.
    std::optional<QString> is_food_type_allow{};

    static rules::ReadResult<CategoryMapping> fromJson(const rules::Json &json);
    rules::Json toJson() const;
};

struct MybusinessDatum {
    std::optional<qint64> id{};  // row id of the record as the server sends it
    std::optional<qint64> user_id{};
    rules::Json title{};
    std::optional<QString>
        bussiness_name;  // shown in the business switcher, the header and the profile form
    std::optional<QString> owner_name{};
    std::optional<QString> bussiness_logo{};
    rules::Json pincode{};
    std::optional<QString> address_1{};
    std::optional<QString> address_2{};
    std::optional<QString> registration_date{};  // year-month-day
    std::optional<QString> book_start_date{};    // year-month-day; the books start here
    std::optional<QString> address_3{};
    std::optional<QString> landmark{};
    std::optional<QString> area{};
    std::optional<QString> city{};
    rules::Json state{};
    std::optional<QString> contact_details{};  // JSON text: a list of {phone, is_primary,
                                               // receive_notifications, receive_calls}
    rules::Json bussiness_type{};
    rules::Json bussiness_emails{};
    std::optional<QString> bussiness_images{};
    rules::Json cover_photo{};
    rules::Json facebook_url{};
    rules::Json youtube_url{};
    rules::Json instagram_url{};
    rules::Json linkedin_url{};
    rules::Json twitter_url{};
    rules::Json google_plus_url{};
    rules::Json google_map_location_url{};
    rules::Json bussiness_website{};
    rules::Json super_category{};
    rules::Json sub_category{};
    rules::Json child_category{};
    rules::Json establishment_year{};
    rules::Json establishment_month{};
    rules::Json latitude{};
    rules::Json longitude{};
    rules::Json reg_no{};
    std::optional<QString> close_status{};
    std::optional<QString> avg_rating{};
    rules::Json slug{};
    std::optional<QString> is_free_trial{};
    std::optional<qint64> create_by{};
    rules::Json manage_by{};
    rules::Json customer_executive{};
    std::optional<QString>
        gst;  // "2": not registered for GST; anything else, none included, registered
    std::optional<QString> gst_no{};  // GSTIN
    std::optional<QString> gst_percentage{};
    rules::Json description{};
    std::optional<QString> is_verified{};
    std::optional<QString> is_featured{};
    rules::Json service_area{};
    rules::Json payment_methods{};
    std::optional<QString> parking_available{};
    std::optional<QString> home_service{};
    std::optional<QString> product_seller{};
    std::optional<QString> service_provider{};
    std::optional<QString> delivery_available{};
    rules::Json meta_title{};
    rules::Json meta_description{};
    std::optional<qint64>
        status;  // 1 Active, 2 Under Review, 3 Suspended; a text holding the number reads too
    std::optional<DateTime> createdAt{};
    std::optional<DateTime> updatedAt{};
    rules::Json search_keywords{};
    std::optional<QString> unqiue_id{};  // public unique id
    std::optional<qint64>
        business_id{};                // sent as the business id of every business-scoped request
    std::optional<qint64> plan_id{};  // the current plan purchase, carried unchanged from here on
    std::optional<qint64> plan_category_id{};
    std::optional<QString> price{};
    std::optional<QString> currency{};
    std::optional<qint64> validity_days{};
    std::optional<DateTime> start_date{};
    std::optional<DateTime> end_date{};
    std::optional<QString> purchase_type{};
    std::optional<qint64> is_trial{};
    rules::Json mandate_id{};
    rules::Json payment_id{};
    std::optional<QString> payment_status{};
    std::optional<QString> gst_percent{};
    std::optional<QString> gst_amount{};
    std::optional<QString> total_amount{};
    std::optional<QString> plan_data{};
    rules::Json payment_res{};
    std::optional<DateTime>
        created_at;  // submission time, shown while the business is under review
    std::optional<DateTime> updated_at{};
    std::optional<qint64> plan_purchase_id{};
    QList<CategoryMapping> category_mappings{};

    bool isGstRegistered() const;

    static rules::ReadResult<MybusinessDatum> fromJson(const rules::Json &json);
    rules::Json toJson() const;
};

struct MyBusinessModel {
    std::optional<bool> success{};
    std::optional<QString> message{};
    QList<MybusinessDatum> data{};

    static rules::ReadResult<MyBusinessModel> fromJson(const rules::Json &json);
    rules::Json toJson() const;
};

// Element types of lists the business state keeps and never fills.
struct BusinessListDatum {};
struct AddressModel {};
struct MyPlanListDatum {};
struct AnalyticsModelDatum {};
