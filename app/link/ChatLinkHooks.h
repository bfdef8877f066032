#pragma once

#include <QString>

#include <functional>

#include "core/async/Completion.h"
#include "models/rules/JsonInstances.h"

// What the realtime link reaches beyond its own layer: the business and restaurant
// state, the panel stack and the screens. Each member that is left empty does nothing
// (a query answers empty), so the link runs on its own in tests and before the screens
// are installed.
struct ChatLinkHooks {
    using Json = nlohmann::ordered_json;

    // The business state's dispatcher of a received change notice.
    std::function<void(const Json &payload)> posUpdate;
    // Restaurant reloads, silent (no loading state); done runs once they are over.
    std::function<void(const QString &businessId, Completion<> done)> restroTableList;
    std::function<void(const QString &businessId, Completion<> done)> kitchenDisplayList;
    // The first page of the bills pending settlement.
    std::function<void()> settlementPendingList;
    // Drops the guest of a settled order from its table.
    std::function<void(const QString &orderId)> removeTableGuest;

    // The name of the page on top of the panel stack; empty when none.
    std::function<QString()> topPanelPageName;
    // The current business's business_id as text; empty when none.
    std::function<QString()> currentBusinessId;
    // Whether the root navigator is there to open screens on; empty counts as there.
    std::function<bool()> navigatorReady;
    // Opens the remote barcode scanner for a phone-scan request.
    std::function<void(const Json &request)> openProductScan;
    // After this device's rights changed: the business list when empty, the rights, the
    // point-of-sale state and the current business's access. done gets whether the
    // current business changed (its tables and kitchen then reload).
    std::function<void(const QString &deviceId, Completion<bool> done)> reloadRights;
    // Forgets every right (a QR sign-in starts from none).
    std::function<void()> resetPermissionState;
};
