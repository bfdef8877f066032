/*
 * Connects the realtime link to the rest of the application by filling its hook table with
 * callbacks. The hooks look up the provider they need in the app container when they run, so
 * nothing is read from those providers at installation beyond what is needed to store the
 * callbacks. The rights reload is the one long chain: business list if empty, device rights,
 * business rights, then a check that the selected business is still accessible. The restaurant
 * state gets two callbacks of its own for the user and device identity.
 */
#include "home/ChatLinkServices.h"

#include <QPointer>

#include "core/container/ProviderContainer.h"
#include "home/scanner/BARScannerScreen.h"
#include "link/ChatUserListProvider.h"
#include "state/AddBusinesProvider.h"
#include "state/PermissionProvider.h"
#include "state/restaurant/RestaurantProvider.h"
#include "ui/NavigatorKey.h"
#include "ui/PanelNavigationProvider.h"

namespace {

// The rights steps after a permission_update of this device; done gets whether another
// business became current.
void chatLinkReloadRights(const QString &deviceId, Completion<bool> done) {
    ProviderContainer &container = appContainer();
    AddBusinesProvider *business = container.read(addBusinesProvider);
    PermissionProvider *rights = container.read(permissionProvider);
    // The chain runs over several asynchronous replies, so the widget is held weakly; if it is
    // destroyed meanwhile, later steps pass a null context.
    const QPointer<QWidget> context = navigatorKey.currentContext();
    // Taken before any step runs, because the final answer compares against it: "A" before and "B"
    // after gives true, "A" and "A" gives false.
    const QString before = business->selectedBusinessId();
    // The steps are written last to first, since each lambda must exist before the one that calls
    // it can capture it.
    auto revalidate = [business, context, before, done] {
        business->revalidateSelectedBusinessAccess(
            context.data(), Completion<>([business, before, done] {
                done(business->selectedBusinessId() != before);
            }));
    };
    auto reload = [business, rights, deviceId, revalidate] {
        // The result flag is ignored, so the chain goes on after a failed load too and done is
        // still reached.
        rights->getSinglepermission(deviceId, true, nullptr,
                                    Completion<bool>([business, revalidate](bool) {
                                        business->pospermission(Completion<>(revalidate));
                                    }));
    };
    // An empty list is loaded first; a list already present is used as it stands.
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
        // With nothing open in the panel the name is an empty string.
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
        appContainer()
            .read(restaurantProvider)
            ->RestroTableList(businessId, nullptr, true, [done](bool) { done(); });
    };
    hooks.kitchenDisplayList = [](const QString &businessId, Completion<> done) {
        // The success flag is dropped: the caller learns that the reload ended, not whether it
        // worked.
        appContainer().read(restaurantProvider)->KitchenDisplayList(businessId, true, [done](bool) {
            done();
        });
    };
    hooks.settlementPendingList = [] {
        appContainer().read(restaurantProvider)->SettlementPendingList();
    };
    hooks.removeTableGuest = [](const QString &orderId) {
        appContainer().read(restaurantProvider)->remove_table_guest(orderId);
    };
    // The restaurant's notices name the user and the device as the realtime link knows them.
    RestaurantProvider::NoticeIdentity identity;
    identity.userId = [] { return appContainer().read(chatUserListProvider)->userId(); };
    identity.deviceId = [] {
        const std::optional<QString> id = appContainer().read(chatUserListProvider)->deviceId();
        // A device id that is not known yet becomes JSON null, which stays distinct from an empty
        // string.
        return id ? nlohmann::ordered_json(id->toStdString()) : nlohmann::ordered_json();
    };
    appContainer().read(restaurantProvider)->setNoticeIdentity(std::move(identity));
    hooks.resetPermissionState = [] {
        appContainer().read(permissionProvider)->resetPermissionState();
    };
}
