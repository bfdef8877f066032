/*
 * Supplies the functions the settings provider calls to show or close something on screen, passing
 * them over as one Screens value. Two of them open something and return a function that closes it
 * again; the other two close a page the user is on.
 */
#include "boot/CommonProviderScreens.h"

#include <QPointer>
#include <QWidget>

#include "state/CommonProvider.h"
#include "ui/Dialogs.h"
#include "ui/ModalOptions.h"
#include "ui/NavRoute.h"
#include "ui/Navigator.h"
#include "ui/NoInternetSheet.h"
#include "ui/PanelNavigationProvider.h"
#include "ui/Responsive.h"

namespace {

// Gives null when the context is null or not a widget.
QWidget *widgetOf(QObject *context) {
    return qobject_cast<QWidget *>(context);
}

std::function<void()> showLoadingOver(QObject *context) {
    const LoadingHandle handle = showLoading(widgetOf(context));
    return [handle] { hideLoading(handle); };
}

// The same request takes two roads through the panel navigation: pop() on a mobile layout, back()
// on wider ones.
void closeSettingsPage(QObject *context) {
    PanelNavigationProvider *panel = appContainer().read(panelNavProvider);
    if (Responsive::isMobile(widgetOf(context))) {
        panel->pop();
    } else {
        panel->back();
    }
}

// A form shown as a modal closes its own route. Otherwise the navigator pops, but only if it has a
// page to go back to, so the last page stays.
void closeSupportForm(QObject *context) {
    QWidget *widget = widgetOf(context);
    if (NavRoute *route = NavRoute::of(widget); route && route->isModal()) {
        route->close();
        return;
    }
    if (Navigator *navigator = Navigator::of(widget); navigator && navigator->canPop()) {
        navigator->pop();
    }
}

// Returns an empty function when there is no navigator or no route was made, so the result must be
// tested before it is called.
std::function<void()> openNoInternetSheet(QObject *context,
                                          CommonProvider::Screens::RetryHandler retry,
                                          Completion<> closed) {
    Navigator *navigator = Navigator::of(widgetOf(context));
    if (!navigator) {
        return {};
    }
    ModalOptions options;
    options.placement = ModalOptions::Placement::Bottom;
    // Black at alpha 138 of 255, about 54 percent opaque.
    options.barrierColor = QColor(0, 0, 0, 138);
    options.barrierDismissible = true;
    options.draggable = true;
    NavRoute *route = navigator->pushModal(
        QStringLiteral("noInternetSheet"), options,
        [retry = std::move(retry)](QWidget *parent) {
            return new NoInternetSheet(retry, false, parent);
        },
        Completion<QVariant>([closed = std::move(closed)](const QVariant &) { closed(); }));
    if (!route) {
        return {};
    }
    // The user can dismiss the sheet first, so the route is held weakly and closed only while it
    // still exists and is active.
    return [route = QPointer<NavRoute>(route)] {
        if (route && route->isActive()) {
            route->close();
        }
    };
}

}  // namespace

void CommonProviderScreens::install(CommonProvider &provider) {
    CommonProvider::Screens screens;
    screens.showLoading = showLoadingOver;
    screens.closeSettingsPage = closeSettingsPage;
    screens.closeSupportForm = closeSupportForm;
    screens.openNoInternetSheet = openNoInternetSheet;
    provider.setScreens(std::move(screens));
}
