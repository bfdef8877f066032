#include "dashboard/DashboardScreens.h"

#include "dashboard/NewInvoiceDashboard.h"
#include "home/BottomBar.h"
#include "ui/PlaceholderPage.h"
#include "ui/PosEntryScreen.h"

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
}
