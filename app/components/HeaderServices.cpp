/*
 * Keeps one set of callbacks for the whole program and answers navigation questions through it. A
 * callback that was not filled in counts as a "no", so callers need no checks of their own.
 */
#include "components/HeaderServices.h"

#include "components/CustomBackButton.h"

HeaderServices &HeaderServices::current() {
    static HeaderServices services;
    return services;
}

// Replaces the whole set: a callback left empty in the new one is lost, not kept from before.
void HeaderServices::install(HeaderServices services) {
    current() = std::move(services);
}

bool HeaderServices::introLocked(bool linkedDevice) {
    if (linkedDevice) {
        return false;
    }
    const HeaderServices &services = current();
    if (!services.businessListEmpty || !services.businessListEmpty()) {
        return false;
    }
    return services.topPanelPageName &&
           services.topPanelPageName() == QLatin1String("InvoiceIntroScreen");
}

bool HeaderServices::stepBackOnPanels() {
    const HeaderServices &services = current();
    if (!services.canGoBack || !services.canGoBack() ||
        introLocked(CustomBackButton::isLinkedDevice.value_or(false)) || !services.back) {
        return false;
    }
    // True means that the step was handed on; what back() itself answers is not looked at.
    services.back();
    return true;
}

bool HeaderServices::inWindowPageOf(const QWidget *context) {
    const HeaderServices &services = current();
    return services.inWindowPage && services.inWindowPage(context);
}

bool HeaderServices::leaveWindowPageOf(const QWidget *context) {
    const HeaderServices &services = current();
    return services.leaveWindowPage && services.leaveWindowPage(context);
}
