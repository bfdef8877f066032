/*
 * Gives the state providers the functions through which they reach the screen, and opens two
 * screens on request from the command line. installDeviceScreens() hands the home, permission and
 * customer providers functions for loading dialogs, refusal sheets, reloading and sharing, which
 * then run when a provider calls them. openDeviceScreensFromCommandLine() opens nothing itself: it
 * hangs each opening on a boot stage that has to complete first.
 */
#include "home/devices/DeviceScreens.h"

#include <QPointer>

#include <QWidget>
#include <memory>

#include "components/MyButton.h"
#include "core/async/OneShotSignal.h"
#include "core/container/AppGlobals.h"
#include "core/container/ProviderContainer.h"
#include "core/i18n/TranslateX.h"
#include "home/devices/LinkedDevices.h"
#include "home/storage/ManageStorageScreen.h"
#include "linkeddevices/HomeProvider.h"
#include "state/AddCustomerProvider.h"
#include "state/PermissionProvider.h"
#include "ui/AdaptiveSheet.h"
#include "ui/ChildbottomsheetConfirmation.h"
#include "ui/Dialogs.h"
#include "ui/NavRoute.h"
#include "ui/Navigator.h"
#include "ui/NavigatorKey.h"
#include "ui/ShareSheetDialog.h"

namespace {

// Returns the function that ends this one loading: the handle is copied into it, so the caller
// needs to keep nothing else. A context that is null or not a widget falls back to the
// navigator's.
std::function<void()> deviceLoadingOver(QObject *context) {
    QWidget *screen = qobject_cast<QWidget *>(context);
    const LoadingHandle handle =
        showLoading(screen != nullptr ? screen : navigatorKey.currentContext());
    return [handle] { hideLoading(handle); };
}

void openRightsRefusal(QObject *context, const QString &title, const QString &message,
                       int maxHeight) {
    QWidget *screen = qobject_cast<QWidget *>(context);
    Util::showAdaptiveSheet(
        screen != nullptr ? screen : navigatorKey.currentContext(),
        [title, message, maxHeight](QWidget *parent) -> QWidget * {
            // The button has to exist before the sheet it closes, so its click finds the sheet
            // through this shared holder, filled once the sheet is made. The click keeps the
            // holder alive after this builder returns, and the QPointer inside turns null when the
            // sheet is deleted.
            auto holder = std::make_shared<QPointer<QWidget>>();
            auto *ok = new MyButton(appPrimaryColor, TranslateX::tr(QStringLiteral("ok")),
                                    QStringLiteral("#FFFFFF"),
                                    {.onclick =
                                         [holder] {
                                             if (NavRoute *route = NavRoute::of(holder->data())) {
                                                 route->close();
                                             }
                                         },
                                     .height = 44});
            ok->followAccent();
            ok->setObjectName(QStringLiteral("RefusalOk"));
            auto *sheet =
                new ChildbottomsheetConfirmation(title, message, 0, maxHeight, ok, nullptr, parent);
            sheet->setObjectName(QStringLiteral("RightsRefusal"));
            *holder = sheet;
            return sheet;
        });
}

}  // namespace

void installDeviceScreens() {
    ProviderContainer &container = appContainer();
    container.read(homeProvider)->setScreens({.showLoading = deviceLoadingOver});

    PermissionProvider::Screens rights;
    rights.showLoading = deviceLoadingOver;
    rights.openConfirmation = openRightsRefusal;
    rights.reloadLinkedDevices = [] { appContainer().read(homeProvider)->getlinkeddevice(); };
    container.read(permissionProvider)->setScreens(std::move(rights));

    // Starts from the desktop set and replaces just the two functions that need widgets; its other
    // members stay as desktop() made them.
    ContactShareServices share = ContactShareServices::desktop();
    share.renderCard = [](QObject *card) {
        auto *widget = qobject_cast<QWidget *>(card);
        // Without a visible card the result is a null QImage, which a caller can tell by isNull().
        if (widget == nullptr || !widget->isVisible()) {
            return QImage();
        }
        // Pixel ratio 1: the card's own size in pixels.
        QImage picture(widget->size(), QImage::Format_ARGB32_Premultiplied);
        // A new QImage has undefined pixels; unless they are cleared first, whatever the card
        // leaves unpainted would show as noise.
        picture.fill(Qt::transparent);
        widget->render(&picture);
        return picture;
    };
    // The second text is ignored. True means that a share dialog was opened, not that anything was
    // shared.
    share.share = [](const QString &file, const QString &, const QString &text) {
        return ShareSheetDialog::openForFile(navigatorKey.currentContext(), {file, text}) !=
               nullptr;
    };
    container.read(addCustomerProvider)->setServices(std::move(share));
}

void openDeviceScreensFromCommandLine(const QStringList &arguments) {
    const bool devices = arguments.contains(QStringLiteral("--linked-devices"));
    const bool storage = arguments.contains(QStringLiteral("--manage-storage"));
    if (devices) {
        // On the panels, so after the shell's first boot, which clears them.
        homeShellBooted().whenComplete(nullptr, [] { LinkedDevices::open(); });
    }
    if (storage) {
        bootNavigationComplete().whenComplete(nullptr, [] {
            // The navigator is looked up when the boot stage completes, not when the command line
            // is read; without one the request is dropped.
            if (Navigator *root = navigatorKey.currentState()) {
                root->pushNamed(ManageStorageScreen::routeName());
            }
        });
    }
}
