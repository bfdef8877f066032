/*
 * Builds the set of callbacks through which the business state opens dialogs and pages, and hands
 * it to the provider in one piece. The callbacks take plain QObject contexts and turn them into
 * widgets themselves.
 */
#include "boot/BusinessProviderScreens.h"

#include <QWidget>

#include "billing/tables/BillSaveScreens.h"
#include "state/AddBusinesProvider.h"
#include "ui/Dialogs.h"
#include "ui/NavRouter.h"
#include "ui/NavigatorKey.h"
#include "ui/ScreenRegistry.h"

namespace BusinessProviderScreens {

void install(AddBusinesProvider &provider) {
    business::Screens screens;
    screens.showLoading = [](QObject *context) -> std::function<void()> {
        const LoadingHandle handle = showLoading(qobject_cast<QWidget *>(context));
        // The returned function keeps its own copy of the handle, so it closes exactly the dialog
        // opened by this call.
        return [handle] { hideLoading(handle); };
    };
    screens.openIntro = [](QObject *context, Completion<> done) {
        QWidget *widget = qobject_cast<QWidget *>(context);
        // A context that is null or no widget falls back to the root navigator's screen.
        if (widget == nullptr) {
            widget = navigatorKey.currentContext();
        }
        NavRouter::pushAdaptive(widget,
                                ScreenRegistry::make(ScreenKey::InvoiceIntroScreen{false},
                                                     "BusinessProviderScreens::openIntro"),
                                std::move(done));
    };
    screens.rootContext = []() -> QObject * { return navigatorKey.currentContext(); };
    provider.setScreens(std::move(screens));
    BillSaveScreens::install(provider);
}

}  // namespace BusinessProviderScreens
