#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

#include "models/rules/JsonInstances.h"

class AddBusinesProvider;
class RestaurantProvider;
class SocketIoClient;
class TimerSource;

namespace business {

class BusinessServices;

// The change notices other devices of a business send after they changed a table, a
// guest, a kitchen ticket, a settlement or a bill: each is applied to what this device
// holds, by a local patch or a reload. A notice that names no business of the account's
// list changes nothing, and one of another business than the current one never
// touches the floor or the bill list shown, which belong to the current one.
class ChangeNoticeGroup {
    Q_DISABLE_COPY_MOVE(ChangeNoticeGroup)

public:
    using Json = nlohmann::ordered_json;

    ChangeNoticeGroup(AddBusinesProvider &owner, BusinessServices &services);
    ~ChangeNoticeGroup();

    // Applies one notice; the reloads it starts are not waited for.
    void pos_update(const Json &notice);

    // Hears pos_update on the shared connection and hands every notice but
    // "settlement_done" (the realtime link's own) to pos_update; once, however often
    // it is called.
    void listenChangeNotices();

    // The connection the notices are heard on and the bill save's notice goes out on: the
    // shared one unless set (a second device of a test has one of its own).
    void setNoticeSocket(SocketIoClient *socket);
    SocketIoClient *noticeSocket() const;

    // The restaurant state the notices patch; the app's own unless set.
    void setRestaurantProvider(RestaurantProvider *restaurant);
    // Where the delayed kitchen reloads wait; the event loop's unless set.
    void setNoticeTimers(std::unique_ptr<TimerSource> timers);

    // The business left: the restaurant state the notices patch (the one set, else the
    // container's once made) empties too.
    void leaveRestaurant();

private:
    RestaurantProvider &restaurant() const;
    bool isListedBusiness(const QString &businessId) const;
    bool isCurrentBusiness(const QString &businessId) const;
    QObject *mountedScreen() const;

    void sentToKitchen(const Json &notice, const QString &businessId);
    void billSettled(const Json &notice, const QString &businessId);
    void kitchenStatus(const Json &notice, const QString &businessId);
    void floorChanged(const QString &businessId);
    void invoiceChanged(const Json &notice, const QString &businessId);

    AddBusinesProvider &m_owner;
    BusinessServices &m_services;
    QPointer<RestaurantProvider> m_restaurant;
    QPointer<SocketIoClient> m_noticeSocket;
    std::unique_ptr<TimerSource> m_timers;
    quint64 m_noticeListener = 0;
};

}  // namespace business
