/*
 * Gives the provider the two callbacks a bill save uses: one shows the loading overlay, the other
 * opens the screens after the save. install has to run before a save that is to use them. The
 * callbacks keep no widgets of their own; they work on the context and panel stack passed at the
 * call.
 */
#include "billing/tables/BillSaveScreens.h"

#include <QWidget>

#include "billing/tables/PosEntryScreen.h"
#include "state/AddBusinesProvider.h"
#include "ui/Dialogs.h"
#include "ui/NavigatorKey.h"
#include "ui/PanelNavigationProvider.h"
#include "ui/PellumoLoadingOverlay.h"
#include "ui/ScreenRegistry.h"

namespace BillSaveScreens {

namespace {

// Turns an empty text into no value, so the key tells a payment field left blank from one filled
// in.
std::optional<QString> billSavePresent(const QString &text) {
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

}  // namespace

ScreenKey::BillInvoiceScreen afterSaveKey(const business::SavedBillView &view) {
    ScreenKey::BillInvoiceScreen key;
    key.billId = view.billId;
    key.isNewBill = true;
    key.autoPrint = true;
    key.isEdit = view.isEdit;
    key.paymentMode = billSavePresent(view.paymentMode);
    key.paymentModeName = billSavePresent(view.paymentModeName);
    key.receivedAmount = billSavePresent(view.receivedAmount);
    return key;
}

void install(AddBusinesProvider &provider) {
    business::BillSaveScreens screens;
    screens.showOverlay = [](QObject *context) -> std::function<void()> {
        QWidget *widget = qobject_cast<QWidget *>(context);
        if (widget == nullptr) {
            // A context that is no widget falls back to the navigator's current one; with neither,
            // an empty function is returned and no overlay is shown.
            widget = navigatorKey.currentContext();
        }
        if (widget == nullptr) {
            return {};
        }
        const LoadingHandle handle = showPellumoLoading(widget);
        // The handle is captured by value, so the returned call hides the very overlay shown here.
        return [handle] { hideLoading(handle); };
    };
    screens.openAfterSave = [](QObject *panelNav, qint64 businessId,
                               const business::SavedBillView &view) {
        auto *panels = qobject_cast<PanelNavigationProvider *>(panelNav);
        if (panels == nullptr) {
            return;
        }
        // Pushed first so that it lies under the bill view, and going back from the bill lands on
        // it. Without a bill id it is the one screen opened.
        panels->push(QStringLiteral("NewInvoiceDashboard"), resolvePosEntryScreen(businessId));
        if (!view.billId.isEmpty()) {
            panels->push(QStringLiteral("BillInvoiceScreen"),
                         ScreenRegistry::make(afterSaveKey(view), "BillSaveScreens"));
        }
    };
    provider.setBillSaveScreens(std::move(screens));
}

}  // namespace BillSaveScreens
