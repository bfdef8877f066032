#include "billview/settle/SettleScreens.h"

#include <QWidget>

#include "core/container/ProviderContainer.h"
#include "state/restaurant/RestaurantProvider.h"
#include "ui/Dialogs.h"
#include "ui/NavRouter.h"
#include "ui/NavigatorKey.h"
#include "ui/PlaceholderPage.h"

SettleScreens &settleScreens() {
    static SettleScreens screens;
    return screens;
}

QWidget *makeSettleBillView(const SettleBillViewRequest &request) {
    if (const auto &make = settleScreens().billInvoiceScreen) {
        return make(request);
    }
    return new PlaceholderPage(QStringLiteral("BillInvoiceScreen"));
}

QWidget *makePayRecovery(const PayRecoveryRequest &request) {
    if (const auto &make = settleScreens().payRecovery) {
        return make(request);
    }
    return new PlaceholderPage(QStringLiteral("PayRecovery"));
}

void installSettleScreens() {
    RestaurantProvider::Screens screens;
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
        QWidget *widget = qobject_cast<QWidget *>(context);
        NavRouter::push(false, QStringLiteral("BillInvoiceScreen"), makeSettleBillView(request),
                        widget != nullptr ? widget : navigatorKey.currentContext());
    };
    appContainer().read(restaurantProvider)->setScreens(std::move(screens));
}
