#include "home/ChatLinkServices.h"

#include <QPointer>

#include "auth/ChatUserListProvider.h"
#include "core/container/ProviderContainer.h"
#include "home/scanner/BARScannerScreen.h"
#include "state/AddBusinesProvider.h"
#include "state/PermissionProvider.h"
#include "state/restaurant/RestaurantHooks.h"
#include "ui/NavigatorKey.h"
#include "ui/PanelNavigationProvider.h"

namespace {

// The rights steps after a permission_update of this device; done gets whether another
// business became current.
void chatLinkReloadRights(const QString &deviceId, Completion<bool> done) {
    ProviderContainer &container = appContainer();
    AddBusinesProvider *business = container.read(addBusinesProvider);
    PermissionProvider *rights = container.read(permissionProvider);
    const QPointer<QWidget> context = navigatorKey.currentContext();
    const QString before = business->selectedBusinessId();
    auto revalidate = [business, context, before, done] {
        business->revalidateSelectedBusinessAccess(
            context.data(), Completion<>([business, before, done] {
                done(business->selectedBusinessId() != before);
            }));
    };
    auto reload = [business, rights, deviceId, revalidate] {
        rights->getSinglepermission(deviceId, true, nullptr,
                                    Completion<bool>([business, revalidate](bool) {
                                        business->pospermission(Completion<>(revalidate));
                                    }));
    };
    if (business->businessList().isEmpty()) {
        business->MyBusineesList(context.data(), true, {},
                                 Completion<bool>([reload](bool) { reload(); }));
    } else {
        reload();
    }
}

}  // namespace

void installChatLinkServices() {
    ChatLinkHooks &hooks = appContainer().read(chatUserListProvider)->hooks();
    hooks.topPanelPageName = [] {
        const auto top = appContainer().read(panelNavProvider)->current();
        return top ? top->name : QString();
    };
    hooks.currentBusinessId = [] {
        return appContainer().read(addBusinesProvider)->selectedBusinessId();
    };
    hooks.navigatorReady = [] { return navigatorKey.currentContext() != nullptr; };
    hooks.openProductScan = [](const nlohmann::ordered_json &request) {
        BARScannerScreen::open(request);
    };
    hooks.reloadRights = chatLinkReloadRights;
    hooks.posUpdate = [](const nlohmann::ordered_json &payload) {
        appContainer().read(addBusinesProvider)->pos_update(payload);
    };
    hooks.restroTableList = [](const QString &businessId, Completion<> done) {
        appContainer().read(restaurantHooksProvider)->RestroTableList(businessId, nullptr, true);
        done();
    };
    hooks.kitchenDisplayList = [](const QString &businessId, Completion<> done) {
        appContainer().read(restaurantHooksProvider)->KitchenDisplayList(businessId, true);
        done();
    };
    hooks.settlementPendingList = [] {
        appContainer().read(restaurantHooksProvider)->SettlementPendingList();
    };
    hooks.removeTableGuest = [](const QString &orderId) {
        appContainer().read(restaurantHooksProvider)->remove_table_guest(orderId);
    };
    hooks.resetPermissionState = [] {
        appContainer().read(permissionProvider)->resetPermissionState();
    };
}
