/*
 * Takes a navigator from the dashboard to the expenses screen and hands that screen to the test.
 * The action opens the screen in the panel navigation, so it is picked up there and then moved to
 * a navigator page.
 */
#pragma once

#include <QTest>

#include "core/container/ProviderContainer.h"
#include "dashboard/NewInvoiceDashboard.h"
#include "expenses/screens/ExpensesDashboard.h"
#include "ui/Navigator.h"
#include "ui/PanelNavigationProvider.h"
#include "ui/ScreenKeys.h"
#include "ui/ScreenRegistry.h"

namespace expensestest {

// The book as the operator comes to it: the dashboard's "expense" action, then the screen
// shown on a page of its own. Null when a step failed.
inline ExpensesDashboard *openBookFromDashboard(Navigator *navigator) {
    auto *dashboard = qobject_cast<NewInvoiceDashboard *>(
        ScreenRegistry::make(ScreenKey::NewInvoiceDashboard{true}, "test"));
    navigator->pushPage(QStringLiteral("dashboard"), [dashboard](QWidget *) { return dashboard; });
    const bool shown = QTest::qWaitFor(
        [dashboard] {
            // Being visible is not enough: the quick action is clicked only once the dashboard has
            // reached its content page.
            return dashboard->isVisible() &&
                   dashboard->page() == NewInvoiceDashboard::Page::content;
        },
        8000);
    if (!shown) {
        return nullptr;
    }
    QTest::mouseClick(dashboard->findChild<QWidget *>(QStringLiteral("QuickAction:expense")),
                      Qt::LeftButton);
    ExpensesDashboard *screen = nullptr;
    const bool opened = QTest::qWaitFor(
        [&screen] {
            const auto page = appContainer().read(panelNavProvider)->current();
            // Read again at each poll; no page, or a page with another screen, leaves the pointer
            // null and the wait going.
            screen = page ? qobject_cast<ExpensesDashboard *>(page->screen) : nullptr;
            return screen != nullptr;
        },
        8000);
    if (!opened) {
        return nullptr;
    }
    // The dashboard goes first, so the screen does not lie on top of it. The builder returns the
    // screen already made, with the state it has, rather than a new one.
    navigator->pop();
    navigator->pushPage(QStringLiteral("shown"), [screen](QWidget *) { return screen; });
    return screen;
}

}  // namespace expensestest
