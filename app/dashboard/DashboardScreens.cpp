#include "dashboard/DashboardScreens.h"

#include "dashboard/AllInvoicesScreen.h"
#include "dashboard/CommonSetting.h"
#include "dashboard/NewInvoiceDashboard.h"
#include "dashboard/NewInvoiceTab.h"
#include "dashboard/PosMoreScreen.h"
#include "home/BottomBar.h"
#include "state/AddBusinesProvider.h"
#include "ui/PlaceholderPage.h"
#include "ui/PosEntryScreen.h"
#include "ui/invoicesetup/InvoiceSetup.h"
#include "ui/printersettings/PrinterSettingsScreen.h"

DashboardScreens &dashboardScreens() {
    static DashboardScreens screens;
    return screens;
}

QWidget *dashboardScreenOr(const std::function<QWidget *()> &make, const char *name) {
    QWidget *screen = make ? make() : nullptr;
    return screen != nullptr ? screen : new PlaceholderPage(QString::fromLatin1(name));
}

void registerDashboardScreens() {
    BottomBar::rootScreens().dashboard = [] { return new NewInvoiceDashboard(true); };
    posEntryScreens().dashboard = [] { return new NewInvoiceDashboard(true); };

    DashboardScreens &screens = dashboardScreens();
    screens.allInvoicesScreen = [] { return new AllInvoicesScreen(); };
    screens.newInvoiceTab = [] { return new NewInvoiceTab(false, true); };
    screens.posMoreScreen = [] { return new PosMoreScreen(); };
    // Sub-module 10 alone: the host is the whole module, with its own header.
    posEntryScreens().posSubModuleScreens[qint64(PosEntry::newSale)] = [] {
        return new NewInvoiceTab(true, false);
    };
    NewInvoiceTab::registerPopAction();

    auto &more = posMoreScreens().screens;
    more[QStringLiteral("NewInvoiceTab")] = [] { return new NewInvoiceTab(false, true); };
    more[QStringLiteral("CommonSetting")] = [] { return new CommonSetting(); };
    more[QStringLiteral("InvoiceSetup")] = [] { return new InvoiceSetup(); };
    more[QStringLiteral("PrinterSettingsScreen")] = [] { return new PrinterSettingsScreen(); };
}
