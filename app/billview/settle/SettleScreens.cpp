/*
 * Links the settlement code to screens, dialogs and bill printing kept elsewhere. Two factory
 * functions turn a request into a widget through ScreenRegistry. The start-up function adds the
 * SettleAmount screen and fills a set of callbacks for the restaurant state, which pass a plain
 * QObject as context; the callbacks that open a bill build their view with makeSettleBillView.
 */
#include "billview/settle/SettleScreens.h"

#include <QWidget>

#include "billview/settle/SettleAmount.h"
#include "core/container/ProviderContainer.h"
#include "printerscreens/CounterBillPrint.h"
#include "state/restaurant/RestaurantProvider.h"
#include "ui/Dialogs.h"
#include "ui/NavRouter.h"
#include "ui/NavigatorKey.h"
#include "ui/ScreenRegistry.h"

QWidget *makeSettleBillView(const SettleBillViewRequest &request) {
    return ScreenRegistry::make(request, "settlement");
}

QWidget *makePayRecovery(const PayRecoveryRequest &request) {
    return ScreenRegistry::make(request, "bill card Pay");
}

void registerSettleScreens() {
    ScreenRegistry::add<ScreenKey::SettleAmount>(
        [](const ScreenKey::SettleAmount &) -> QWidget * { return new SettleAmount(); });

    RestaurantProvider::Screens screens;
    // The handle is captured by value, so the returned function can still close this very dialog
    // after the callback itself has ended.
    screens.showLoading = [](QObject *context) -> std::function<void()> {
        const LoadingHandle handle = showLoading(qobject_cast<QWidget *>(context));
        return [handle] { hideLoading(handle); };
    };
    screens.openSettledBill = [](QObject *context, const QString &orderId,
                                 const QString &receivedAmount) {
        SettleBillViewRequest request;
        request.billId = orderId;
        request.isNewBill = true;
        request.autoPrint = true;
        request.receivedAmount = receivedAmount;
        // The cast gives null for a null context or one that is not a widget; the navigator's
        // current context then takes its place.
        QWidget *widget = qobject_cast<QWidget *>(context);
        NavRouter::push(false, QStringLiteral("BillInvoiceScreen"), makeSettleBillView(request),
                        widget != nullptr ? widget : navigatorKey.currentContext());
    };
    // Unlike openSettledBill, this sets isEdit to false and names Cash as the payment mode.
    screens.openFinalizedBill = [](QObject *context, const QString &orderId,
                                   const QString &amount) {
        SettleBillViewRequest request;
        request.billId = orderId;
        request.isNewBill = true;
        request.autoPrint = true;
        request.isEdit = false;
        request.paymentModeName = QStringLiteral("Cash");
        request.receivedAmount = amount;
        QWidget *widget = qobject_cast<QWidget *>(context);
        NavRouter::push(false, QStringLiteral("BillInvoiceScreen"), makeSettleBillView(request),
                        widget != nullptr ? widget : navigatorKey.currentContext());
    };
    screens.printCounterBill = [](QObject *context, const QString &businessId,
                                  const QString &orderId) {
        QWidget *widget = qobject_cast<QWidget *>(context);
        CounterBillPrint::printRequestedBill(
            businessId, widget != nullptr ? widget : navigatorKey.currentContext(), orderId);
    };
    // Handed over only after the four callbacks are filled in; screens is moved from here and must
    // not be used afterwards.
    appContainer().read(restaurantProvider)->setScreens(std::move(screens));
}
