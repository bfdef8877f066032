#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "rules/Rules.h"

// One device signed in to the account. The reply also carries each device's session
// token; the app has no use for it, so the record never holds it (nor writes it back).
struct LinkedDeviceDatum {
    std::optional<qint64> id{};
    std::optional<qint64> user_id{};
    std::optional<QString> name{};
    rules::Json system{};
    rules::Json ip_address{};
    std::optional<qint64> app{};  // lenient
    rules::Json fcm{};
    rules::Json voip_token{};
    std::optional<QString> device_info{};
    std::optional<QString> appversion{};
    std::optional<QString> deviceos{};
    std::optional<QString> address{};
    std::optional<QString> lat{};
    std::optional<QString> lng{};
    std::optional<qint64> device_type{};  // lenient; 1 is never listed
    std::optional<DateTime> date_time{};
    std::optional<QString> status{};
    bool selected = false;  // the row's tick; local only
    std::optional<DateTime> createdAt{};
    std::optional<DateTime> updatedAt{};

    static rules::ReadResult<LinkedDeviceDatum> fromJson(const rules::Json &json);
    rules::Json toJson() const;
};

// The reply of common/link_device; a missing data is an empty list.
struct LinkedDeviceModel {
    std::optional<bool> status{};
    std::optional<QString> message{};
    QList<LinkedDeviceDatum> data{};

    static rules::ReadResult<LinkedDeviceModel> fromJson(const rules::Json &json);
    rules::Json toJson() const;
};
