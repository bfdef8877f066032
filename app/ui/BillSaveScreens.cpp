/*
 * Gives the business state two callbacks for a bill save: one puts up the loading overlay and
 * returns the function that takes it down, the other pushes the screens that follow the save. Both
 * receive plain QObjects and cast them back to the widget or panel stack they need. The bill view
 * factory is looked up at each save, so it can be set before or after install.
 */
#include "ui/BillSaveScreens.h"

#include <QWidget>

#include "state/AddBusinesProvider.h"
#include "ui/Dialogs.h"
#include "ui/NavigatorKey.h"
#include "ui/PanelNavigationProvider.h"
#include "ui/PellumoLoadingOverlay.h"
#include "ui/PlaceholderPage.h"
#include "ui/PosEntryScreen.h"

namespace BillSaveScreens {

namespace {

BillViewFactory &billSaveViewFactory() {
    static BillViewFactory factory;
    return factory;
}

}  // namespace

void setBillViewFactory(BillViewFactory factory) {
    billSaveViewFactory() = std::move(factory);
}

void install(AddBusinesProvider &provider) {
    business::BillSaveScreens screens;
    screens.showOverlay = [](QObject *context) -> std::function<void()> {
        QWidget *widget = qobject_cast<QWidget *>(context);
        // A null context and an object that is no widget both end up here.
        if (widget == nullptr) {
            widget = navigatorKey.currentContext();
        }
        if (widget == nullptr) {
            // An empty function means no overlay was shown; calling it would throw, so the caller
            // has to test it first.
            return {};
        }
        const LoadingHandle handle = showPellumoLoading(widget);
        return [handle] { hideLoading(handle); };
    };
    screens.openAfterSave = [](QObject *panelNav, qint64 businessId,
                               const business::SavedBillView &view) {
        auto *panels = qobject_cast<PanelNavigationProvider *>(panelNav);
        if (panels == nullptr) {
            return;
        }
        // The order matters: the bill view is pushed second so that it lies above the entry
        // screen.
        panels->push(QStringLiteral("NewInvoiceDashboard"), resolvePosEntryScreen(businessId));
        if (!view.billId.isEmpty() && billSaveViewFactory()) {
            panels->push(QStringLiteral("BillInvoiceScreen"), billSaveViewFactory()(view));
        } else if (!view.billId.isEmpty()) {
            // Without a factory the placeholder carries the saved bill's data as dynamic
            // properties, readable by name. An empty billId skips both branches, leaving the entry
            // screen on top.
            auto *billView = new PlaceholderPage(QStringLiteral("BillInvoiceScreen"));
            billView->setProperty("billId", view.billId);
            billView->setProperty("isNewBill", true);
            billView->setProperty("autoPrint", true);
            billView->setProperty("paymentMode", view.paymentMode);
            billView->setProperty("isEdit", view.isEdit);
            billView->setProperty("receivedAmount", view.receivedAmount);
            billView->setProperty("paymentModeName", view.paymentModeName);
            panels->push(QStringLiteral("BillInvoiceScreen"), billView);
        }
    };
    provider.setBillSaveScreens(std::move(screens));
}

}  // namespace BillSaveScreens
