#include "home/SessionReset.h"

#include "components/CustomAppBar.h"
#include "components/CustomBackButton.h"
#include "core/container/ProviderContainer.h"
#include "core/realtime/SocketManager.h"
#include "home/BottomBar.h"
#include "link/ChatUserListProvider.h"
#include "state/AddBusinesProvider.h"
#include "state/PermissionProvider.h"
#include "ui/PanelNavigationProvider.h"

void resetSession() {
    ProviderContainer &container = appContainer();
    container.read(addBusinesProvider)->resetBusinessList();
    container.read(permissionProvider)->resetPermissionState();
    BottomBar::forgetSession();
    // The next account may be signed in another way: the headers read "type" again.
    CustomAppBar::isLinkedDevice.reset();
    CustomBackButton::isLinkedDevice.reset();
    PanelNavigationProvider *panel = container.read(panelNavProvider);
    panel->reset();
    panel->setCurrentIndex(0);
    container.read(chatUserListProvider)->disconnectSocket();
    // The next sign-in hands the connection its own token.
    SocketManager::instance().setAuthToken(QString());
}
