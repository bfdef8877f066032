/*
 * Joins the home screens to the parts that open them without knowing their classes.
 * registerHomeScreens() stores a builder for each screen key, and installHomeServices() hands
 * callbacks to the sign-in state, the realtime link, the business state and the header bars. The
 * callbacks mostly resolve a widget to act on, taking the navigator's current context where the
 * given one is not a widget, and then pass the request to a route or a screen.
 */
#include "home/HomeRoutes.h"

#include <QWidget>

#include "auth/AuthProvider.h"
#include "core/container/ProviderContainer.h"
#include "home/BottomBar.h"
#include "home/ChatLinkServices.h"
#include "home/ForceUpdateScreen.h"
#include "home/LoginScreen.h"
#include "home/MyRouter.h"
#include "home/NoAuthorized.h"
#include "home/QrScreen.h"
#include "home/SessionReset.h"
#include "home/devices/DeviceScreens.h"
#include "home/scanner/QRScannerScreen.h"
#include "link/ChatUserListProvider.h"
#include "state/AddBusinesProvider.h"
#include "ui/AppRoutes.h"
#include "ui/Dialogs.h"
#include "ui/HeaderServicesInstall.h"
#include "ui/Navigator.h"
#include "ui/NavigatorKey.h"
#include "ui/ScreenRegistry.h"

void registerHomeScreens() {
    ScreenRegistry::add<ScreenKey::LoginScreen>(
        [](const ScreenKey::LoginScreen &key) -> QWidget * { return new LoginScreen(key.flag); });
    ScreenRegistry::add<ScreenKey::BottomBar>(
        [](const ScreenKey::BottomBar &key) -> QWidget * { return new BottomBar(key.isNewLogin); });
    ScreenRegistry::add<ScreenKey::QrScreen>(
        [](const ScreenKey::QrScreen &) -> QWidget * { return new QrScreen(); });
    ScreenRegistry::setRefusedPage([]() -> QWidget * { return new NoAuthorized(); });
}

void installHomeServices() {
    ProviderContainer &container = appContainer();
    AuthProvider::Screens auth;
    auth.showLoading = [](QObject *context) -> std::function<void()> {
        const LoadingHandle handle = showLoading(qobject_cast<QWidget *>(context));
        // The handle is captured by value, so the returned function closes the very dialog opened
        // here, even if another has been shown since.
        return [handle] { hideLoading(handle); };
    };
    auth.openLoginScreen = [](QObject *) {
        AppRoutes::gotoLoginScreen(navigatorKey.currentContext());
    };
    auth.endSession = [] { resetSession(); };
    auth.openBottomBar = [](QObject *context, bool isNewLogin) {
        QWidget *screen = qobject_cast<QWidget *>(context);
        // The cast gives null both for a null context and for an object that is no widget; the
        // navigator's context then stands in.
        AppRoutes::gotoBottomBar(screen != nullptr ? screen : navigatorKey.currentContext(),
                                 isNewLogin);
    };
    auth.showForceUpdate = [](QObject *context) { ForceUpdateScreen::present(context); };
    container.read(authProvider)->setScreens(std::move(auth));
    MyRouter::install();

    container.read(chatUserListProvider)
        ->setSessionEndHandler([](ChatUserListProvider::SessionEnd how) {
            // The session is reset before the navigator is looked up, so its state is dropped even
            // when there is no navigator to show the sign-in screen.
            resetSession();
            Navigator *root = navigatorKey.currentState();
            if (root == nullptr) {
                return;
            }
            // A pushed sign-out replaces every screen; a refused session leaves them
            // under the sign-in screen.
            if (how == ChatUserListProvider::SessionEnd::forcedLogout) {
                // The predicate rejects every route name, so the pop finds no screen to stop at.
                // For any other kind of session end this step is skipped.
                root->popUntil([](const QString &) { return false; });
            }
            AppRoutes::gotoLoginScreen(root);
        });

    // The camera scan into a field (item code, serial numbers) of the business state.
    container.read(addBusinesProvider)
        ->setCodeScannerPage([](QObject *context, Completion<QVariant> done) {
            QWidget *screen = qobject_cast<QWidget *>(context);
            // A null result means no scanner page was opened that could answer. An invalid
            // QVariant is then delivered here, since the caller would otherwise wait for a reply
            // that does not come.
            if (QRScannerScreen::push(screen != nullptr ? screen : navigatorKey.currentContext(),
                                      done) == nullptr) {
                done(QVariant());
            }
        });
    installChatLinkServices();
    installDeviceScreens();

    // The first callback tells whether the business fetch ended with none found; the second opens
    // the exit sheet and needs no widget from its caller.
    installHeaderServices(
        [] {
            return appContainer().read(addBusinesProvider)->businessFetchState() ==
                   BusinessFetchState::empty;
        },
        [](QWidget *) { BottomBar::showExitSheet(); });
}
