/*
 * Turns realtime notices into local changes: the app's colour, the rights of this device,
 * restaurant lists, phone scan requests and deleted statuses. A handler first checks that the
 * payload concerns this device, user or business, then acts through m_hooks, where an unset hook
 * means that step is skipped. Work that must wait goes through timers(): rights wait for a
 * navigator, and list reloads wait for a burst of notices to settle. The deleted status sync
 * instead walks page by page over the socket, with m_deletedSyncRunning allowing one walk at a
 * time.
 */
#include "link/ChatUserListProvider.h"

#include <QLoggingCategory>

#include "core/container/AppGlobals.h"
#include "core/preferences/PrefUtils.h"
#include "core/realtime/SocketAck.h"
#include "core/realtime/SocketIoClient.h"
#include "core/text/TextHelpers.h"
#include "core/theme/LiveTheme.h"
#include "engine/LogCategory.h"
#include "models/rules/KeyReaders.h"
#include "storage/LocalDbProvider.h"

TANDIRO_LOGGING_CATEGORY(lcRealtimePushes, "tandiro.realtime.pushes")

namespace {

// The notices after which the visible restaurant lists are reloaded.
bool isRestroReloadAction(const QString &action) {
    // Names are matched exactly, including case. "settlement_done" is not listed because
    // handlePosUpdate deals with it and returns before a reload is considered.
    static const QSet<QString> actions{
        QStringLiteral("sendtokot"),    QStringLiteral("updatekitchen_status"),
        QStringLiteral("settlebill"),   QStringLiteral("addguest"),
        QStringLiteral("deleteguest"),  QStringLiteral("mergetable"),
        QStringLiteral("unmergetable"), QStringLiteral("invoice_update")};
    return actions.contains(action);
}

// A value that gives no text becomes an empty string, so callers test for empty and cannot tell a
// missing field from a blank one.
QString linkTextOf(const nlohmann::ordered_json &object, const char *key) {
    return rules::scalarText(rules::valueAt(object, key)).value_or(QString());
}

// "#abc" is "#aabbcc": the app's colour is always written with six digits.
QString sixDigitColor(const QString &hex) {
    // Four characters are the # and three digits: "#1aF" has each digit doubled and comes out as
    // "#11aaff". Any other length is only lowercased, so the caller checks the colour first.
    if (hex.size() != 4) {
        return hex.toLower();
    }
    QString full(QLatin1Char('#'));
    for (int i = 1; i < 4; ++i) {
        full += hex.at(i);
        full += hex.at(i);
    }
    return full.toLower();
}

}  // namespace

// The function's static set is shared by all instances of the provider and lasts as long as the
// process, so a request id stays known even if a provider is created anew.
QSet<QString> &ChatUserListProvider::_handled() {
    static QSet<QString> handled;
    return handled;
}

// --- branding ---------------------------------------------------------------------------

void ChatUserListProvider::themeupdate(const Json &payload) {
    if (!payload.is_object() || rules::valueAt(payload, "data").is_null()) {
        return;
    }
    auto read = ThemeModel::fromJson(payload);
    if (read.ok()) {
        // Only a successful read replaces the model. After a failed one the earlier model stays,
        // and the colour below is taken from that.
        m_themeModel = std::move(read).value();
    } else {
        qCDebug(lcRealtimePushes) << "theme_change not read:" << read.errorText();
    }
    const QString color = m_themeModel.data && m_themeModel.data->app_color
                              ? *m_themeModel.data->app_color
                              : QString();
    if (isValidHex(color)) {
        const QString six = sixDigitColor(color);
        // The colour is saved in the dark theme too; only applying it to the open screens is left
        // out there.
        PrefUtils::setprimarycolor(six);
        // Open screens take the new accent at once; the dark theme keeps its own.
        if (!appIsDark) {
            LiveTheme::apply(false, six);
        }
    }
    // Sent even when the colour was not valid, since other parts of the model may have changed.
    Q_EMIT changed();
}

// --- rights -----------------------------------------------------------------------------

void ChatUserListProvider::whenNavigatorReady(int waitsLeft, std::function<void()> next) {
    // An unset navigatorReady hook counts as ready, so next then runs at once.
    if (!m_hooks.navigatorReady || m_hooks.navigatorReady()) {
        next();
        return;
    }
    // Starting with 2 waits, the check runs at 2, 1 and 0, so there are two delays before the
    // notice is dropped.
    if (waitsLeft <= 0) {
        qCDebug(lcRealtimePushes) << "permission_update dropped: no screen to work on";
        return;
    }
    // next is moved from one wait to the next, which is why the lambda is mutable. If the provider
    // is gone when the timer fires, next is dropped with it.
    timers().schedule(navigatorWait, [self = QPointer<ChatUserListProvider>(this), waitsLeft,
                                      next = std::move(next)]() mutable {
        if (self) {
            self->whenNavigatorReady(waitsLeft - 1, std::move(next));
        }
    });
}

void ChatUserListProvider::permission_update_handel(const Json &payload) {
    const QString own = PrefUtils::getdeviceId().value_or(QString());
    const QString updated = linkTextOf(payload, "device_id");
    // The empty checks matter: without them, a device with no id would match a notice that names
    // none.
    if (own.isEmpty() || updated.isEmpty() || own != updated) {
        return;
    }
    // next may hold a bare this, because whenNavigatorReady calls it only from a provider that
    // still exists.
    whenNavigatorReady(navigatorWaits, [this, own] {
        if (!m_hooks.reloadRights) {
            return;
        }
        m_hooks.reloadRights(own, Completion<bool>(this, [this](bool businessChanged) {
                                 if (!businessChanged) {
                                     return;
                                 }
                                 // Another business became current: its floor and kitchen
                                 // load after its data.
                                 const QString id = m_hooks.currentBusinessId
                                                        ? m_hooks.currentBusinessId()
                                                        : QString();
                                 if (id.isEmpty() || !m_hooks.restroTableList) {
                                     return;
                                 }
                                 // The kitchen list is requested from the floor list's completion,
                                 // so the two load one after the other for the same business id.
                                 m_hooks.restroTableList(id, Completion<>(this, [this, id] {
                                                             if (m_hooks.kitchenDisplayList) {
                                                                 m_hooks.kitchenDisplayList(id, {});
                                                             }
                                                         }));
                             }));
    });
}

// --- change notices ---------------------------------------------------------------------

void ChatUserListProvider::handlePosUpdate(const Json &payload) {
    const QString action = linkTextOf(payload, "action");
    // With the settlement page open, a settled bill reloads only the pending list and skips
    // posUpdate and the restaurant refresh. On any other page the same action falls through to
    // both.
    if (action == QLatin1String("settlebill") && m_hooks.topPanelPageName &&
        m_hooks.topPanelPageName() == QLatin1String("settlement")) {
        if (m_hooks.settlementPendingList) {
            m_hooks.settlementPendingList();
        }
        return;
    }
    if (action == QLatin1String("settlement_done")) {
        // The floor held is the current business's; an order id of another business may
        // name a guest here.
        const QString current = m_hooks.currentBusinessId ? m_hooks.currentBusinessId() : QString();
        if (current.isEmpty() || linkTextOf(payload, "businessid") != current) {
            return;
        }
        const Json &orderId = rules::valueAt(payload, "orderId");
        // Only an order id sent as a string is used; a number or a missing value removes no guest.
        if (orderId.is_string() && m_hooks.removeTableGuest) {
            m_hooks.removeTableGuest(rules::toQString(orderId));
        }
        return;
    }
    if (m_hooks.posUpdate) {
        m_hooks.posUpdate(payload);
    }
    _scheduleRestroRefresh(payload);
}

void ChatUserListProvider::_scheduleRestroRefresh(const Json &payload) {
    // Anything but an object is treated as an empty one, which has no action and so ends at the
    // next check.
    const Json notice = payload.is_object() ? payload : Json::object();
    if (!isRestroReloadAction(linkTextOf(notice, "action"))) {
        return;
    }
    // "businessid" wins whenever the key is present, even if its value is blank; "business_id" is
    // read only without it. An empty result ties the notice to no business.
    const QString noticeBusiness = notice.contains("businessid")
                                       ? linkTextOf(notice, "businessid")
                                       : linkTextOf(notice, "business_id");
    // Each listed notice restarts the delay, so three in quick succession cause one reload, judged
    // by the business of the last.
    cancelTimer(m_restroRefreshTimer);
    m_restroRefreshTimer = timers().schedule(restroRefreshDelay, [this, noticeBusiness] {
        // Cleared before the early returns below, so the field does not keep the id of a timer
        // that has already fired.
        m_restroRefreshTimer = 0;
        if (m_hooks.navigatorReady && !m_hooks.navigatorReady()) {
            return;
        }
        // The current business is read when the timer fires, so a switch during the delay counts.
        // A notice without a business reloads the current one; one naming another business is
        // dropped.
        const QString current = m_hooks.currentBusinessId ? m_hooks.currentBusinessId() : QString();
        if (current.isEmpty() || (!noticeBusiness.isEmpty() && noticeBusiness != current)) {
            return;
        }
        if (m_hooks.kitchenDisplayList) {
            m_hooks.kitchenDisplayList(current, {});
        }
        if (m_hooks.restroTableList) {
            m_hooks.restroTableList(current, {});
        }
    });
}

// --- phone scans ------------------------------------------------------------------------

void ChatUserListProvider::handleScanRequest(const Json &payload) {
    if (!payload.is_object()) {
        return;
    }
    const QString ownSocket = socket()->id();
    // A request sent from this very socket is not answered here. The empty check keeps an
    // unconnected socket from matching a payload that lacks socket_id.
    if (!ownSocket.isEmpty() && linkTextOf(payload, "socket_id") == ownSocket) {
        return;
    }
    // The server relays requests to the account's devices; one naming another user is
    // not ours to answer.
    if (m_userId.isEmpty() || linkTextOf(payload, "user_id") != m_userId) {
        qCDebug(lcRealtimePushes) << "prodoct_scan for another user ignored";
        return;
    }
    const std::optional<QString> id = wireText(rules::valueAt(payload, "request_id"));
    if (!id) {
        return;
    }
    if (_handled().contains(*id)) {
        return;
    }
    // Recorded only after the checks above, so an ignored request uses up no id, and before the
    // scan opens, so a repeat arriving meanwhile is dropped.
    _handled().insert(*id);
    if (m_hooks.openProductScan) {
        m_hooks.openProductScan(payload);
    }
}

// --- deleted records --------------------------------------------------------------------

void ChatUserListProvider::syncDeletedStatuses(LocalDbProvider *contacts,
                                               std::optional<QString> cursor,
                                               Completion<bool> done) {
    // A walk is already under way, so this call reports true without sending anything; its cursor
    // is not used.
    if (m_deletedSyncRunning) {
        done(true);
        return;
    }
    // Must be set before the first request, because requestDeletedPage clears it when sending
    // fails and the line after the request reports its value.
    m_deletedSyncRunning = true;
    // A cursor given by the caller wins over the stored one. With neither, the request carries a
    // null cursor.
    if (!cursor) {
        cursor = PrefUtils::getLastStatusDeleteSyncCursor();
    }
    requestDeletedPage(contacts, cursor, 1);
    // Called once the first request has been handed over, not when the last page is in; a failed
    // send gives false.
    done(m_deletedSyncRunning);
}

void ChatUserListProvider::requestDeletedPage(QPointer<LocalDbProvider> localDb,
                                              std::optional<QString> cursor, int page) {
    const Json payload{{"id", m_userId.toStdString()},
                       {"cursor", cursor ? Json(cursor->toStdString()) : Json()}};
    // The guard is held until the last page's answer (or its loss), so a network that
    // flickers meanwhile does not start a second walk through the pages.
    const bool sent = socket()->emitWithAck(
        QStringLiteral("status:deleted_sync"), Json::array({payload}), this,
        Completion<SocketAckReply>([this, localDb, cursor, page](const SocketAckReply &reply) {
            std::optional<QString> next;
            bool more = false;
            // A failed or empty reply becomes a null value, which does not pass the success check,
            // so the walk ends and the guard is released below.
            const Json answer = reply.ok && !reply.args.empty() ? reply.args[0] : Json();
            if (rules::isTrueAt(answer, "success")) {
                const Json &rows = rules::valueAt(answer, "rows");
                if (rows.is_array() && !rows.empty()) {
                    for (const Json &row : rows) {
                        const QString id = linkTextOf(row, "kelms_id");
                        if (!id.isEmpty()) {
                            status_delete_handle(
                                Json{{"status", true}, {"kelms_id", id.toStdString()}},
                                localDb.data());
                        }
                    }
                    next = wireText(rules::valueAt(answer, "nextCursor"));
                    if (next) {
                        // Stored after the page's rows are handled, so a walk that breaks off
                        // later resumes from the next page instead of the start.
                        PrefUtils::setLastStatusDeleteSyncCursor(*next);
                    }
                    // No cursor, or the same one again, would ask for this page for ever.
                    more = rules::isTrueAt(answer, "hasMore") && next && next != cursor &&
                           page < maxDeletedSyncPages;
                }
            }
            // The page limit counts requests: were it 3, pages 1, 2 and 3 would be fetched and the
            // walk would stop even if the server had more.
            if (more) {
                requestDeletedPage(localDb, next, page + 1);
            } else {
                m_deletedSyncRunning = false;
            }
        }));
    // Nothing went out, so the guard is released here; while it is set, syncDeletedStatuses starts
    // no new walk.
    if (!sent) {
        m_deletedSyncRunning = false;
    }
}

void ChatUserListProvider::status_delete_handle(const Json &data, LocalDbProvider *contacts) {
    // The walk passes its QPointer's value, which is null once the store is destroyed, so a late
    // page ends here.
    if (linkTextOf(data, "kelms_id").isEmpty() || contacts == nullptr) {
        return;
    }
    contacts->refresh();
}
