/*
 * Chooses the page the point of sale opens on from a device's rights, and holds the quick actions,
 * tab slots, staff flag and dashboard figures. Loads of the figures are ordered by tickets: each
 * load and each leaveDashboard takes a new one, and a reply with an older ticket changes nothing.
 * Tabs and controllers are watched through QPointer, so they read as null when destroyed
 * elsewhere. pospermission and the loads notify listeners, while setPosTabs, resetPosTabs and
 * leaveDashboard change state silently.
 */
#include "state/business/DashboardGroup.h"

#include <QLoggingCategory>

#include "core/gateway/ApiEndPoints.h"
#include "core/preferences/PrefUtils.h"
#include "engine/LogCategory.h"
#include "state/AddBusinesProvider.h"
#include "state/PermissionProvider.h"

TANDIRO_LOGGING_CATEGORY(lcDashboard, "tandiro.business.dashboard")

PosEntry resolvePosEntry(const PermissionProvider &rights, qint64 businessId) {
    const QList<qint64> enabled = rights.getEnabledSubModuleIds(businessId);
    // Only a single right can bypass the dashboard: {10} opens newSale, while {8, 10} or an empty
    // list opens the dashboard.
    if (enabled.size() != 1) {
        return PosEntry::dashboard;
    }
    // The enumerators carry the sub-module ids as their values, so a new entry needs both an
    // enumerator with its id and a case here. An id without a case, such as 5, falls back to the
    // dashboard.
    switch (enabled.front()) {
        case qint64(PosEntry::newSale):
            return PosEntry::newSale;
        case qint64(PosEntry::catalogue):
            return PosEntry::catalogue;
        case qint64(PosEntry::parties):
            return PosEntry::parties;
        default:
            break;
    }
    return PosEntry::dashboard;
}

namespace business {

// The last field of each action is the sub-module id it needs, and "more" has none. These ids are
// texts, whereas resolvePosEntry compares numbers.
DashboardGroup::DashboardGroup(AddBusinesProvider &owner, BusinessServices &services)
    : m_owner(owner),
      m_services(services),
      m_quickActions({
          {QStringLiteral("stockin"), QStringLiteral("inventory_2_outlined"),
           QStringLiteral("stockin"), QStringLiteral("8")},
          {QStringLiteral("ledger"), QStringLiteral("account_balance_wallet_outlined"),
           QStringLiteral("ledger"), QStringLiteral("15")},
          {QStringLiteral("settle_amount"), QStringLiteral("wallet"), QStringLiteral("Settle"),
           QStringLiteral("43")},
          {QStringLiteral("expense"), QStringLiteral("receipt_outlined"), QStringLiteral("expense"),
           QStringLiteral("32")},
          {QStringLiteral("tables"), QStringLiteral("table_bar"), QStringLiteral("Tables"),
           QStringLiteral("5")},
          {QStringLiteral("kitchen"), QStringLiteral("soup_kitchen_outlined"),
           QStringLiteral("Kitchen"), QStringLiteral("6")},
          {QStringLiteral("more"), QStringLiteral("keyboard_control"), QStringLiteral("more"),
           std::nullopt},
      }),
      m_moreSubModuleIds({"9", "11", "12", "13", "14", "17", "18", "19", "20", "21", "23", "33",
                          "34", "36", "37", "38", "39", "41"}) {}

void DashboardGroup::setPosTabs(QList<QPointer<QObject>> views, QList<QPointer<QObject>> tabs,
                                QStringList keys, QObject *controller) {
    m_posTabViews = std::move(views);
    m_posTabs = std::move(tabs);
    m_posTabKeys = std::move(keys);
    m_posTabController = controller;
}

void DashboardGroup::resetPosTabs() {
    if (m_posTabController) {
        // deleteLater keeps the object alive until the event loop gets to it, so code still
        // running inside it can finish. The pointer is cleared right away, so posTabController
        // gives null from here on.
        m_posTabController->deleteLater();
    }
    m_posTabController.clear();
    m_posTabViews.clear();
    m_posTabs.clear();
    m_posTabKeys.clear();
}

void DashboardGroup::pospermission(Completion<> done) {
    // A flag that was not stored counts as not staff.
    m_isStaff = PrefUtils::getType().value_or(false);
    m_posTabViews.clear();
    m_posTabs.clear();
    m_posTabKeys.clear();
    // With the tabs gone no controller may stay behind.
    if (m_posTabHost && m_posTabController) {
        m_posTabController->deleteLater();
        m_posTabController.clear();
    }
    m_services.notify();
    m_services.later([done] { done(); });
}

void DashboardGroup::getposdashboard(const QString &businessId, QObject *context,
                                     Completion<bool> fn) {
    // Ties fn to context and then uses the shared loader; this tie is the only difference between
    // the two calls.
    loadPosDashboard(businessId, context, Completion<bool>(context, std::move(fn)));
}

void DashboardGroup::loadPosDashboard(const QString &businessId, QObject *context,
                                      Completion<bool> done) {
    // Taken before the request goes out, so a load still under way is outdated from here on and
    // can neither overwrite newer figures nor clear the loading flag.
    const RequestSequence::Ticket ticket = m_dashboardSeq.next();
    m_posDashboardLoading = true;
    m_services.notify();
    const QPointer<QObject> screen(context);
    // A null QPointer cannot tell a screen that has closed from one that was not given. The
    // difference is noted here because only the closed one suppresses the message below.
    const bool hadScreen = context != nullptr;
    m_services.send(QStringLiteral("posdashboard Api"), HttpMethod::get,
                    BusinessServices::Json::object(), ApiEndPoints::posdashborad(businessId),
                    [this, screen, hadScreen, ticket, done](const ApiReply &reply) {
                        // A newer load owns the figures and the loading flag now.
                        if (!m_dashboardSeq.isLatest(ticket)) {
                            done(false);
                            return;
                        }
                        bool stored = false;
                        // An empty reply keeps the old figures but still runs on to the end, where
                        // the flag is cleared and done gets false.
                        if (reply.isEmptyText()) {
                            // nothing to apply
                        } else if (reply.isTrue("success")) {
                            auto model = PosDashboardModel::fromJson(reply.json);
                            if (model) {
                                m_posDashboard = std::move(model).value();
                                stored = true;
                                m_services.notify();
                            } else {
                                qCWarning(lcDashboard).noquote()
                                    << "pos dashboard list lenth error " << model.error().text();
                            }
                        } else if (const auto msg = BusinessServices::textOf(reply, "msg");
                                   msg && (screen || !hadScreen)) {
                            // A screen that has closed gets no snack bar.
                            m_services.snackBar(screen.data(), *msg);
                        }
                        // Cleared and announced before done, so that done finds the load finished.
                        m_posDashboardLoading = false;
                        m_services.notify();
                        done(stored);
                    });
}

void DashboardGroup::leaveDashboard() {
    // Drawing a ticket without sending anything outdates a reply still due. That reply then
    // returns before it reaches the loading flag, so the flag has to be cleared here.
    m_dashboardSeq.next();
    m_posDashboard.reset();
    m_posDashboardLoading = false;
}

}  // namespace business
