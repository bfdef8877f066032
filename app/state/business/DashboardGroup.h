#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <optional>

#include "core/async/Completion.h"
#include "core/async/RequestSequence.h"
#include "models/PosDashboardModel.h"

class AddBusinesProvider;
class PermissionProvider;

// One point-of-sale quick action and the sub-module (of module "1") it needs.
struct QuickActionItem {
    QString key;                         // screens map it to the action's handler
    QString icon;                        // name of the glyph in the standard icon font
    QString label;                       // translation key of the caption
    std::optional<QString> subModuleId;  // none for "more"
};

// The point-of-sale sub-modules that open a screen of their own when they are the only
// one a device may use; any other case enters on the dashboard.
enum class PosEntry {
    dashboard,      // NewInvoiceDashboard, as a root page
    newSale = 10,   // NewInvoiceTab
    catalogue = 8,  // InvoiceProductList in catalogue management
    parties = 15,   // PartyListScreen in list mode
};

// Which entry the point of sale opens on for the business, from the device's rights.
PosEntry resolvePosEntry(const PermissionProvider &rights, qint64 businessId);

namespace business {

class BusinessServices;

// The quick actions, the "more" sub-modules, the staff flag, the point-of-sale tab
// slots and the dashboard figures of the current business.
class DashboardGroup {
    Q_DISABLE_COPY_MOVE(DashboardGroup)

public:
    DashboardGroup(AddBusinesProvider &owner, BusinessServices &services);

    const QList<QuickActionItem> &quickActions() const { return m_quickActions; }
    const QStringList &moreSubModuleIds() const { return m_moreSubModuleIds; }
    bool isStaff() const { return m_isStaff; }
    bool posDashboardLoading() const { return m_posDashboardLoading; }
    const std::optional<PosDashboardModel> &posDashboard() const { return m_posDashboard; }

    // The point-of-sale listing registers itself and its tabs; the state only forgets
    // them (and disposes the controller) when the rights change.
    QObject *posTabHost() const { return m_posTabHost.data(); }
    void setPosTabHost(QObject *host) { m_posTabHost = host; }
    const QList<QPointer<QObject>> &posTabViews() const { return m_posTabViews; }
    const QList<QPointer<QObject>> &posTabs() const { return m_posTabs; }
    const QStringList &posTabKeys() const { return m_posTabKeys; }
    QObject *posTabController() const { return m_posTabController.data(); }
    void setPosTabs(QList<QPointer<QObject>> views, QList<QPointer<QObject>> tabs, QStringList keys,
                    QObject *controller);

    // The sale editor's two-tab controller, written by the new-sale host. It outlives the
    // host and is replaced (the old one deleted) by the next one.
    QObject *saleTabController() const { return m_saleTabController.data(); }
    void setSaleTabController(QObject *controller) {
        if (m_saleTabController && m_saleTabController != controller) {
            m_saleTabController->deleteLater();
        }
        m_saleTabController = controller;
    }

    // Reads the staff flag and empties the point-of-sale tabs.
    void pospermission(Completion<> done = {});
    // The dashboard figures of the business; true when they were stored. A refusal
    // keeps the old figures and shows the server's msg on context. A load overtaken by
    // a newer one changes nothing.
    void getposdashboard(const QString &businessId, QObject *context, Completion<bool> done = {});
    // getposdashboard for the state's own steps: context only takes the snack bar, and done
    // runs whatever became of it.
    void loadPosDashboard(const QString &businessId, QObject *context, Completion<bool> done);

    // Disposes the tab controller and forgets the tabs (a forced sign-out).
    void resetPosTabs();

    // The figures of the business left go, and its load under way is outdated.
    void leaveDashboard();

private:
    AddBusinesProvider &m_owner;
    BusinessServices &m_services;
    QList<QuickActionItem> m_quickActions;
    QStringList m_moreSubModuleIds;
    bool m_isStaff = false;
    bool m_posDashboardLoading = false;
    std::optional<PosDashboardModel> m_posDashboard;
    QPointer<QObject> m_posTabHost;
    QList<QPointer<QObject>> m_posTabViews;
    QList<QPointer<QObject>> m_posTabs;
    QStringList m_posTabKeys;
    QPointer<QObject> m_posTabController;
    QPointer<QObject> m_saleTabController;
    RequestSequence m_dashboardSeq;
};

}  // namespace business
