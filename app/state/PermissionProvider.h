#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <map>
#include <optional>
#include <vector>
#include "models/rules/JsonInstances.h"

#include "core/async/Completion.h"
#include "core/container/ProviderContainer.h"
#include "models/ModulewithSubmoduleModel.h"
#include "models/MyBusinessModel.h"

// Staff and device rights: the module catalogue, the signed-in device's flattened
// rights, and the point-of-sale gate the server sends. The loads live in
// PermissionProvider.cpp, the queries the business state asks in PermissionQueries.cpp;
// the rights editor's operations in PermissionEditor.cpp.
class PermissionProvider final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PermissionProvider)
public:
    using Json = nlohmann::ordered_json;
    // business id -> (sub-module id -> allowed)
    using PosGate = std::map<qint64, std::map<qint64, bool>>;

    // What the rights save shows or starts beyond the state; the widgets layer fills it
    // in. Without it nothing is shown.
    struct Screens {
        // Opens the blocking loading dialog and returns what closes exactly that one.
        std::function<std::function<void()>(QObject *context)> showLoading;
        // The confirmation sheet with one OK button that closes it.
        std::function<void(QObject *context, const QString &title, const QString &message,
                           int maxHeight)>
            openConfirmation;
        // Starts reloading the linked devices; not awaited.
        std::function<void()> reloadLinkedDevices;
    };

    PermissionProvider() = default;
    void setScreens(Screens screens) { m_screens = std::move(screens); }

    // Takes the cached rights when none are loaded yet: true when it took them;
    // false when rights were loaded already or the cache is empty.
    void loadCachedDevicePermissionOnly(QObject *context, Completion<bool> done);

    // One shared load of the catalogue: the cached copy at once, and the server's in
    // parallel. Callers while it runs wait for the same load; once it ended, the next
    // call loads again. done runs when it has ended.
    void ensureModuleCatalogLoaded(QObject *context = nullptr, Completion<> done = {});
    bool moduleCatalogLoading() const { return m_catalogTaskRunning; }
    // Whether the server's catalogue came in at the last shared load that ended.
    bool moduleCatalogLoadOk() const { return m_catalogLoadOk; }

    // The catalogue from the server; true when its reply was applied.
    void getModuleswithSubmodules(QObject *context = nullptr, Completion<bool> done = {});

    // Rights of a device from the server. With permission_check (this device's own
    // rights) they are flattened, cached and marked loaded; without it they are the
    // editor's. True when the reply was applied.
    void getSinglepermission(const QString &deviceId, bool permission_check,
                             QObject *context = nullptr, Completion<bool> done = {});

    // Business rows of a rights reply as one entry per module, in first-seen order:
    // {module_id, allow, business_permission: {business id: {sub-module id: bool}}}.
    static Json flattenModulePermissions(const Json &rows);
    static PosGate readPosGate(const Json &data);
    // A module's status reads as on: true, 1, "1" or "true" in any case.
    static bool moduleStatusOn(const Json &status);

    // Empties rights, catalogue and gate, and the two preferences.
    void resetPermissionState();

    // --- Queries (PermissionQueries.cpp); ids are compared on their text forms.

    // Whether the device's point-of-sale rights allow any sub-module in the business.
    bool hasSubPermissionAny(qint64 businessId) const;
    // Not locked by the gate, listed (or not) in a non-empty catalogue, and fitting the
    // business's categories; the business is businessOverride, else the business state's
    // listed one with that business_id.
    bool isSubModuleAvailableForBusiness(qint64 businessId, const QString &moduleId,
                                         const QString &subModuleId,
                                         const MybusinessDatum *businessOverride = nullptr) const;
    // The point-of-sale sub-modules the device's loaded rights allow in the business,
    // in the rights' order, that are available there.
    QList<qint64> getEnabledSubModuleIds(qint64 businessId) const;
    // Available, and for a staff device allowed by the loaded rights.
    bool hasSubPermission(qint64 businessId, bool isStaff, const QString &moduleId,
                          const QString &subModuleId,
                          const MybusinessDatum *businessOverride = nullptr) const;
    // The catalogue's sub-modules of the module that the gate leaves open in the business
    // and that fit its categories.
    QList<ModulewithsubListDatum> getSubModulesOf(
        qint64 moduleId, qint64 businessId,
        const MybusinessDatum *businessOverride = nullptr) const;

    // --- Rights editor (PermissionEditor.cpp), on editableRights.

    // key "on" is the module's switch, any other key a sub-module id.
    void onToggleChanged(qint64 businessId, qint64 moduleId, bool value, const QString &key);
    void onSelectAllChanged(qint64 businessId, qint64 moduleId, bool value,
                            const QStringList &subModuleIds);
    bool hasAtLeastOneModuleEnabled() const;
    // The name of the first switched-on module none of whose shown sub-modules is on.
    std::optional<QString> findModuleMissingSubModuleSelection() const;
    // Saves editableRights for the device after the two checks; done gets lastLoadOk.
    void permissionupsert(QObject *context, qint64 deviceId, const QString &deviceName,
                          Completion<bool> done = {});
    // The editor opens on another device: what was read for the one before must not be
    // shown, nor saved, as this one's.
    void clearEditableRights();

    // Every operation runs done once, after its state was updated, unless context (when
    // given) has been destroyed by then.
    bool lastLoadOk() const { return m_lastLoadOk; }
    bool rightsLoaded() const { return m_rightsLoaded; }
    const Json &deviceRights() const { return m_deviceRights; }
    const Json &editableRights() const { return m_editableRights; }
    const PosGate &posGate() const { return m_posGate; }
    const std::optional<ModulewithSubmoduleModel> &moduleCatalogModel() const {
        return m_moduleCatalogModel;
    }
    // The modules in ascending sort_order.
    const QList<ModulewithsubListDatum> &moduleCatalog() const { return m_moduleCatalog; }

Q_SIGNALS:
    void changed();

private:
    bool takeCachedCatalog();
    // editableRights from a rights reply's business rows, one entry per listed business.
    void cachePermissionData(const Json &rows);
    // The module element of the entry for the business, or null.
    Json *editableModule(qint64 businessId, qint64 moduleId);
    // Whether a sub-module of the map that the gate leaves open is on.
    bool anyOpenSubModuleOn(qint64 businessId, const Json &permission) const;
    const MybusinessDatum *businessFor(qint64 businessId,
                                       const MybusinessDatum *businessOverride) const;
    bool isPosLocked(qint64 businessId, const QString &subModuleId) const;
    // The flattened entry of the module, or null.
    const Json *rightsEntry(const QString &moduleId) const;
    void finishCatalogTask();
    // The reply's modules in ascending sort_order; nothing when the reply cannot be read
    // or a module has no sort_order.
    static std::optional<QList<ModulewithsubListDatum>> sortedModules(
        const ModulewithSubmoduleModel &reply);

    Screens m_screens;
    bool m_lastLoadOk = false;
    bool m_rightsLoaded = false;
    // A server reply was applied: the caches may not replace it.
    bool m_rightsFromServer = false;
    bool m_catalogFromServer = false;
    Json m_deviceRights = Json::array();
    Json m_editableRights = Json::array();
    PosGate m_posGate;
    std::optional<ModulewithSubmoduleModel> m_moduleCatalogModel;
    QList<ModulewithsubListDatum> m_moduleCatalog;
    bool m_catalogTaskRunning = false;
    bool m_catalogLoadOk = false;
    std::vector<Completion<>> m_catalogWaiters;
};

inline const Provider<PermissionProvider> permissionProvider{"permissionProvider"};
