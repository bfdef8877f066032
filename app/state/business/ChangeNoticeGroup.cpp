/*
 * Turns the pos_update messages heard on the socket into local patches or reloads of the tables,
 * kitchen, bills and stock this device holds. A message enters through the listener, which drops
 * malformed ones, then pos_update filters it by action, sender and business and picks one handler.
 * Each handler checks that the business is the selected one before it touches any state, because
 * the state held belongs to a single business. Reloads need a mounted screen and are started
 * without waiting for their end. Restaurant state, socket and timers can be set from outside;
 * otherwise the app's shared ones or the system timers serve.
 */
#include "state/business/ChangeNoticeGroup.h"

#include <QLoggingCategory>

#include "core/async/TimerSource.h"
#include "core/realtime/SocketIoClient.h"
#include "core/realtime/SocketManager.h"
#include "engine/LogCategory.h"
#include "state/AddBusinesProvider.h"
#include "state/restaurant/RestaurantProvider.h"

TANDIRO_LOGGING_CATEGORY(lcChangeNotices, "tandiro.business.notices")

namespace business {

namespace {

using NoticeJson = nlohmann::ordered_json;

constexpr std::chrono::milliseconds kNoticeKitchenReloadDelay{2000};

// A notice value used as text: texts as they are, numbers written out; nothing else.
std::optional<QString> noticeText(const NoticeJson &notice, const char *key) {
    const auto it = notice.find(key);
    if (it == notice.end()) {
        return std::nullopt;
    }
    if (it->is_string()) {
        return QString::fromStdString(it->get<std::string>());
    }
    // dump writes the JSON form, so 42 becomes the text 42 and true becomes the text true. An id
    // sent as a number thus compares equal to the same id sent as text.
    if (it->is_number() || it->is_boolean()) {
        return QString::fromStdString(it->dump());
    }
    return std::nullopt;
}

// A guest id: a whole number, or a text holding one.
std::optional<qint64> noticeGuestId(const NoticeJson &notice) {
    const auto it = notice.find("guest_id");
    if (it == notice.end()) {
        return std::nullopt;
    }
    // A number written with a fraction, such as 12.0, is not an integer here and gives no id. The
    // text " 12 " is trimmed below and gives 12, while "12a" fails the conversion and gives none.
    if (it->is_number_integer()) {
        return it->get<qint64>();
    }
    if (it->is_string()) {
        bool ok = false;
        const qint64 id = QString::fromStdString(it->get<std::string>()).trimmed().toLongLong(&ok);
        if (ok) {
            return id;
        }
    }
    return std::nullopt;
}

}  // namespace

ChangeNoticeGroup::ChangeNoticeGroup(AddBusinesProvider &owner, BusinessServices &services)
    : m_owner(owner), m_services(services), m_timers(TimerSource::makeSystem()) {}

ChangeNoticeGroup::~ChangeNoticeGroup() = default;

void ChangeNoticeGroup::setRestaurantProvider(RestaurantProvider *restaurant) {
    m_restaurant = restaurant;
}

void ChangeNoticeGroup::setNoticeTimers(std::unique_ptr<TimerSource> timers) {
    // Null puts the system timers back, so sentToKitchen can schedule without checking for a
    // source.
    m_timers = timers ? std::move(timers) : TimerSource::makeSystem();
}

void ChangeNoticeGroup::leaveRestaurant() {
    // The container is asked whether the provider exists before it is read, so that leaving a
    // business does not make one only to empty it.
    if (m_restaurant) {
        m_restaurant->leaveBusiness();
    } else if (appContainer().exists(restaurantProvider)) {
        appContainer().read(restaurantProvider)->leaveBusiness();
    }
}

RestaurantProvider &ChangeNoticeGroup::restaurant() const {
    // m_restaurant is a QPointer: it turns null when the provider set is destroyed, and the
    // container's one takes over from then on.
    return m_restaurant ? *m_restaurant : *appContainer().read(restaurantProvider);
}

// Ids are compared as decimal text, so "7" matches business 7 but "07" does not. List entries
// without an id are passed over.
bool ChangeNoticeGroup::isListedBusiness(const QString &businessId) const {
    if (businessId.isEmpty()) {
        return false;
    }
    for (const MybusinessDatum &business : m_owner.businessList()) {
        if (business.business_id && QString::number(*business.business_id) == businessId) {
            return true;
        }
    }
    return false;
}

bool ChangeNoticeGroup::isCurrentBusiness(const QString &businessId) const {
    // Without the empty check a notice that names no business would match whenever the selected id
    // is empty as well.
    return !businessId.isEmpty() && businessId == m_owner.selectedBusinessId();
}

QObject *ChangeNoticeGroup::mountedScreen() const {
    return m_services.rootContextOr(nullptr);
}

void ChangeNoticeGroup::setNoticeSocket(SocketIoClient *socket) {
    m_noticeSocket = socket;
}

SocketIoClient *ChangeNoticeGroup::noticeSocket() const {
    return m_noticeSocket ? m_noticeSocket.data() : SocketManager::instance().socket();
}

void ChangeNoticeGroup::listenChangeNotices() {
    SocketIoClient *socket = noticeSocket();
    // 0 means that nothing is registered yet. Otherwise the earlier listener is taken off first,
    // since two of them would apply each notice twice.
    if (m_noticeListener != 0) {
        socket->off(m_noticeListener);
    }
    m_noticeListener = socket->on(
        QStringLiteral("pos_update"), &m_owner, [this](const Json &args, const SocketAck &) {
            // The notice is the first socket argument; further ones are ignored.
            if (!args.is_array() || args.empty() || !args[0].is_object()) {
                return;
            }
            if (noticeText(args[0], "action") == QStringLiteral("settlement_done")) {
                return;
            }
            pos_update(args[0]);
        });
}

void ChangeNoticeGroup::pos_update(const Json &notice) {
    if (!notice.is_object()) {
        return;
    }
    const QString action = noticeText(notice, "action").value_or(QString());
    const bool own = noticeText(notice, "device_session_id") == restaurant().deviceSessionId();
    const QString businessId = noticeText(notice, "businessid").value_or(QString());
    // Other actions end here, so the last else below can only mean addguest, deleteguest,
    // mergetable or unmergetable, which all lead to a reload of the tables.
    const bool known =
        action == QLatin1String("sendtokot") || action == QLatin1String("settlebill") ||
        action == QLatin1String("updatekitchen_status") || action == QLatin1String("addguest") ||
        action == QLatin1String("deleteguest") || action == QLatin1String("mergetable") ||
        action == QLatin1String("unmergetable") || action == QLatin1String("invoice_update");
    if (!known) {
        return;
    }
    // This action is handled ahead of the own-device and listed-business checks below;
    // kitchenStatus tests for the current business itself.
    if (action == QLatin1String("updatekitchen_status")) {
        // A kitchen screen of this device changes a status too; it comes back here.
        kitchenStatus(notice, businessId);
        return;
    }
    if (own) {
        return;
    }
    if (!isListedBusiness(businessId)) {
        qCDebug(lcChangeNotices) << "notice" << action
                                 << "for a business not listed:" << businessId;
        return;
    }
    if (action == QLatin1String("sendtokot")) {
        sentToKitchen(notice, businessId);
    } else if (action == QLatin1String("settlebill")) {
        billSettled(notice, businessId);
    } else if (action == QLatin1String("invoice_update")) {
        invoiceChanged(notice, businessId);
    } else {
        floorChanged(businessId);
    }
}

// Tries to patch the guest's kitchen items from the notice alone. If that fails, kitchen and
// tables are reloaded at once; if it works, one kitchen reload still follows after 2000 ms.
void ChangeNoticeGroup::sentToKitchen(const Json &notice, const QString &businessId) {
    // The kitchen view held is the current business's; a guest id of another business may
    // name a different guest.
    if (!isCurrentBusiness(businessId)) {
        return;
    }
    const std::optional<qint64> guestId = noticeGuestId(notice);
    const auto items = notice.find("items");
    bool applied = false;
    if (guestId && items != notice.end() && items->is_array()) {
        QList<Json> maps;
        maps.reserve(static_cast<qsizetype>(items->size()));
        for (const Json &item : *items) {
            // An entry that is no object becomes an empty object instead of being dropped, so the
            // list keeps its length and order.
            maps.append(item.is_object() ? item : Json::object());
        }
        applied = restaurant().AddSentItemsLocal(*guestId, maps);
    }
    // False when the guest id or the items array is missing, or when AddSentItemsLocal refuses.
    // With no screen mounted the reloads are left out as well.
    if (!applied) {
        if (QObject *screen = mountedScreen()) {
            restaurant().KitchenDisplayList(businessId, true);
            restaurant().RestroTableList(businessId, screen, false);
        }
        return;
    }
    // The kitchen's own copy of the ticket follows a moment later.
    m_timers->schedule(kNoticeKitchenReloadDelay,
                       [this, businessId, scope = m_services.scopeGeneration()] {
                           // Not for a business left meanwhile.
                           if (m_services.inScope(scope) && mountedScreen() != nullptr) {
                               // The scope was taken when the timer was set, and the id was copied
                               // by the capture because the reference parameter is gone by the
                               // time this runs.
                               restaurant().KitchenDisplayList(businessId, true);
                           }
                       });
}

void ChangeNoticeGroup::billSettled(const Json &notice, const QString &businessId) {
    if (!isCurrentBusiness(businessId)) {
        return;
    }
    // The guest is marked whether or not a screen is mounted. A notice without a readable guest id
    // skips the mark but still starts the reloads below.
    if (const std::optional<qint64> guestId = noticeGuestId(notice)) {
        restaurant().markGuestSettled(*guestId);
    }
    if (QObject *screen = mountedScreen()) {
        restaurant().RestroTableList(businessId, screen, true);
        restaurant().KitchenDisplayList(businessId, true);
    }
}

// Patches the items listed in item_ids and starts no reload itself. Without ids, without a status
// or for another business the notice is only logged.
void ChangeNoticeGroup::kitchenStatus(const Json &notice, const QString &businessId) {
    QStringList itemIds;
    const auto ids = notice.find("item_ids");
    if (ids != notice.end() && ids->is_array()) {
        for (const Json &id : *ids) {
            // Ids may come in mixed types: ["12", 13] gives the texts 12 and 13. Texts are not
            // dumped, because dump would keep their quotes and the id would match nothing.
            itemIds << (id.is_string() ? QString::fromStdString(id.get<std::string>())
                                       : QString::fromStdString(id.dump()));
        }
    }
    const std::optional<QString> status = noticeText(notice, "status");
    qCDebug(lcChangeNotices).noquote()
        << "updatekitchen_status received -> businessId: " + businessId;
    // Item ids are the current business's kitchen's; another's may name other items.
    if (!itemIds.isEmpty() && status && isCurrentBusiness(businessId)) {
        restaurant().UpdateKitchenItemStatusLocal(itemIds, *status);
        return;
    }
    qCDebug(lcChangeNotices).noquote()
        << "updatekitchen_status skipped -> itemIds:" << itemIds.join(QLatin1Char(','))
        << " status:" << status.value_or(QString()) << " businessId:" << businessId;
}

void ChangeNoticeGroup::floorChanged(const QString &businessId) {
    // The floor held here is the current business's: another's would replace it.
    if (!isCurrentBusiness(businessId)) {
        return;
    }
    if (QObject *screen = mountedScreen()) {
        restaurant().RestroTableList(businessId, screen, false);
    }
}

// Refreshes the stock if it is this business's, then patches the one bill in the list. The whole
// bill list is fetched again only when setBillListStatus returns false.
void ChangeNoticeGroup::invoiceChanged(const Json &notice, const QString &businessId) {
    const std::optional<QString> orderId = noticeText(notice, "order_id");
    const std::optional<QString> status = noticeText(notice, "status");
    if (!orderId || orderId->isEmpty() || !status) {
        return;
    }
    // The bill list shown is the current business's; an order id of another business
    // may name a different bill.
    if (!isCurrentBusiness(businessId)) {
        return;
    }
    // The bill moved stock on the other device: the stock held here is the server's again
    // (the cart in it stays).
    if (m_owner.stockListShopId() == businessId && mountedScreen() != nullptr) {
        // The list is asked for again with the type the owner reports for the stock it holds.
        m_owner.getStock_list(false, m_owner.stockListPosType(), businessId);
    }
    // A patch in place needs only a notify and works without a screen; the reload below needs a
    // mounted one.
    if (m_owner.setBillListStatus(*orderId, *status)) {
        m_services.notify();
        return;
    }
    if (mountedScreen() == nullptr) {
        return;
    }
    BillListQuery query;
    query.business_id = businessId;
    query.callingfrom = 1;
    query.isRefresh = true;
    m_owner.getgetbilllist(query);
}

}  // namespace business
