/*
 * Connects three places that lead to the payment accounts page with the dues module that builds
 * it.
 */
#include "boot/DuesWiring.h"

#include "billing/BillFooterSections.h"
#include "billview/view/BillInvoiceServices.h"
#include "dashboard/PosMoreScreen.h"
#include "dues/screens/DuesScreens.h"

void installDuesWiring() {
    billFooterSeams().openPaymentCollection = [](QWidget *context, std::function<void()> closed) {
        DuesScreens::openPaymentCollection(context, Completion<>(std::move(closed)));
    };
    // The installed services are copied, one member is changed and the whole is set again, which
    // keeps what earlier wiring put there.
    BillInvoiceServices services = BillInvoiceServices::installed();
    services.openPaymentCollection = [](QWidget *view, Completion<> done) {
        DuesScreens::openPaymentCollection(view, std::move(done));
    };
    BillInvoiceServices::set(std::move(services));
    posMoreScreens().screens[QStringLiteral("PaymentCollection")] =
        &DuesScreens::makePaymentCollection;
}
