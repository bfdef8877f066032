/*
 * Lays out, edits, checks and saves a device's rights as one JSON array, m_editableRights, with an
 * entry per listed business and in it an element per catalogue module. cachePermissionData builds
 * the array from a rights reply; the toggle methods then find a module through editableModule,
 * change its switches and emit changed. permissionupsert runs the two checks, posts the whole
 * array and, once the save is accepted, refreshes the business state before it reports back. The
 * business list and the catalogue have to be there before the array is built, because rows for a
 * business or module outside them are dropped.
 */
#include <QHash>
#include <QLoggingCategory>
#include <QPointer>
#include <QTimer>

#include "core/base/Notices.h"
#include "core/container/ProviderContainer.h"
#include "core/gateway/Api.h"
#include "core/i18n/TranslateX.h"
#include "engine/LogCategory.h"
#include "state/AddBusinesProvider.h"
#include "state/PermissionProvider.h"
#include "state/RightsJson.h"

TANDIRO_LOGGING_CATEGORY(lcRightsEditor, "tandiro.rights.editor")

// The owner's editing of another device's rights: the list the switches work on, the
// checks before saving and the save.

namespace {

using Json = nlohmann::ordered_json;

// Gives ids one text form: a reply's 12 and "12" both become 12 and so match the std::to_string
// keys used for the lookups. Null becomes an empty text, which matches no integer id.
std::string idText(const Json &value) {
    if (value.is_string()) {
        return value.get<std::string>();
    }
    return value.is_null() ? std::string() : value.dump();
}

using rights_json::isTrue;

// A sub-module switch is on when its status (or allow, without a status) is true.
bool switchOn(const Json &value) {
    if (!value.is_object()) {
        return false;
    }
    // A status key decides alone, whatever its value. {status: false, allow: true} is therefore
    // off here, while eitherOn reads the same value as on.
    const auto status = value.find("status");
    if (status != value.end()) {
        return isTrue(*status);
    }
    return isTrue(value.value("allow", Json()));
}

// For the save's check: on when either flag is true.
bool eitherOn(const Json &value) {
    // value() throws on anything but an object, so the is_object test has to come first.
    return value.is_object() &&
           (isTrue(value.value("status", Json())) || isTrue(value.value("allow", Json())));
}

// Both flags get the same value because the readers weigh them differently: switchOn prefers
// status, flattenModulePermissions prefers allow, and eitherOn takes either one.
Json subSwitch(bool value) {
    return Json{{"status", value}, {"allow", value}};
}

QString messageOf(const ApiReply &reply) {
    if (!reply.isObject()) {
        return {};
    }
    const auto it = reply.json.find("message");
    return it != reply.json.end() && it->is_string()
               ? QString::fromStdString(it->get<std::string>())
               : QString();
}

}  // namespace

// Indexes the rows by the text of their business and module ids, then walks the business list and
// the catalogue and looks each pair up. A pair without a row still gets an element, switched off
// and with an empty permission map, so that the toggles have something to change. It emits
// nothing; getSinglepermission emits changed after the call.
void PermissionProvider::cachePermissionData(const Json &rows) {
    m_editableRights = Json::array();
    // The first row per business, and in it the first element per module.
    std::map<std::string, std::map<std::string, const Json *>> byBusiness;
    if (rows.is_array()) {
        for (const Json &row : rows) {
            if (!row.is_object() || !row.contains("business_id")) {
                continue;
            }
            // The business is claimed before its modules are looked at. If the first row for
            // business 1 has no module array and a second row has one, the second is still skipped
            // and business 1 shows its modules as off.
            const auto [slot, added] = byBusiness.try_emplace(idText(row["business_id"]));
            if (!added) {
                continue;
            }
            const auto modules = row.find("module");
            if (modules == row.end() || !modules->is_array()) {
                continue;
            }
            for (const Json &module : *modules) {
                if (module.is_object() && module.contains("module_id")) {
                    // The stored pointers refer into rows, which stays unchanged for the whole
                    // call, so no element is copied just for the index.
                    slot->second.try_emplace(idText(module["module_id"]), &module);
                }
            }
        }
    }
    for (const MybusinessDatum &business :
         appContainer().read(addBusinesProvider)->businessList()) {
        // Keyed by business_id, the key the rights rows carry.
        const qint64 businessId = business.business_id.value_or(0);
        const auto row = byBusiness.find(std::to_string(businessId));
        Json modules = Json::array();
        for (const ModulewithsubListDatum &catalogued : std::as_const(m_moduleCatalog)) {
            const qint64 moduleId = catalogued.id.value_or(0);
            Json permission = Json::object();
            bool on = false;
            if (row != byBusiness.end()) {
                const auto found = row->second.find(std::to_string(moduleId));
                if (found != row->second.end()) {
                    const Json &element = *found->second;
                    const auto given = element.find("permission");
                    if (given != element.end() && given->is_object()) {
                        // The map is taken over whole, so sub-module keys that the editor does not
                        // show survive and go back with the save.
                        permission = *given;
                    }
                    // The same reading as the signed-in device's flattening, so a saved
                    // module is not shown off and written back off.
                    on = moduleStatusOn(element.value("status", Json()));
                }
            }
            modules.push_back(
                Json{{"module_id", moduleId},
                     {"module_name", catalogued.name.value_or(QString()).toStdString()},
                     {"status", on},
                     {"icon", catalogued.icon.value_or(QString()).toStdString()},
                     {"permission", std::move(permission)}});
        }
        m_editableRights.push_back(
            Json{{"business_id", businessId},
                 {"bussiness_name", business.bussiness_name.value_or(QString()).toStdString()},
                 {"module", std::move(modules)}});
    }
    qCDebug(lcRightsEditor).noquote()
        << "✅ Final Permission Data:" << QString::fromStdString(m_editableRights.dump());
}

// The pointer leads into m_editableRights and holds only until that array is rebuilt or cleared,
// so callers use it at once and do not keep it. Ids are compared as JSON numbers, which is how
// cachePermissionData writes them; a text "3" would not equal 3.
nlohmann::ordered_json *PermissionProvider::editableModule(qint64 businessId, qint64 moduleId) {
    for (Json &entry : m_editableRights) {
        if (!entry.is_object() || entry.value("business_id", Json()) != Json(businessId)) {
            continue;
        }
        const auto modules = entry.find("module");
        if (modules == entry.end() || !modules->is_array()) {
            return nullptr;
        }
        for (Json &module : *modules) {
            if (module.is_object() && module.value("module_id", Json()) == Json(moduleId)) {
                return &module;
            }
        }
        return nullptr;
    }
    return nullptr;
}

bool PermissionProvider::anyOpenSubModuleOn(qint64 businessId, const Json &permission) const {
    for (const auto &[key, value] : permission.items()) {
        // Sub-modules locked by the gate are passed over: if 7 is on but locked and 8 is off, the
        // result is false. The key "on" names the module's own switch in onToggleChanged and is
        // not counted as a sub-module.
        if (key != "on" && !isPosLocked(businessId, QString::fromStdString(key)) &&
            switchOn(value)) {
            return true;
        }
    }
    return false;
}

// Works on a copy of the module's permission map and moves it back at the end, which also replaces
// a missing or malformed map with an object. An unknown business or module changes nothing and
// emits nothing.
void PermissionProvider::onToggleChanged(qint64 businessId, qint64 moduleId, bool value,
                                         const QString &key) {
    Json *module = editableModule(businessId, moduleId);
    if (module == nullptr) {
        return;
    }
    Json permission = module->contains("permission") && (*module)["permission"].is_object()
                          ? (*module)["permission"]
                          : Json::object();
    if (key == QLatin1String("on")) {
        (*module)["status"] = value;
        // Switching off also clears the sub-modules shown for this business; other keys in the map
        // keep their values. Switching on leaves the sub-modules as they are, so
        // findModuleMissingSubModuleSelection can still hold the save back until one is chosen.
        if (!value) {
            for (const ModulewithsubListDatum &sub : getSubModulesOf(moduleId, businessId)) {
                if (sub.id) {
                    permission[std::to_string(*sub.id)] = subSwitch(false);
                }
            }
        }
    } else {
        // The module's status follows its sub-modules. With 7 and 8 open and only 7 on, switching
        // 7 off turns the module off, and switching 8 on turns it on again.
        permission[key.toStdString()] = subSwitch(value);
        (*module)["status"] = anyOpenSubModuleOn(businessId, permission);
    }
    (*module)["permission"] = std::move(permission);
    Q_EMIT changed();
    qCDebug(lcRightsEditor).nospace()
        << "Toggle → Business=" << businessId << " | Module=" << moduleId << " | Key=" << key
        << " | Value=" << value;
}

void PermissionProvider::onSelectAllChanged(qint64 businessId, qint64 moduleId, bool value,
                                            const QStringList &subModuleIds) {
    Json *module = editableModule(businessId, moduleId);
    if (module == nullptr) {
        return;
    }
    Json permission = module->contains("permission") && (*module)["permission"].is_object()
                          ? (*module)["permission"]
                          : Json::object();
    // Only the ids the caller passes are written. With an empty list the map stays as it was, but
    // the status is still derived from it afresh, so a module without an open sub-module switched
    // on goes off.
    for (const QString &id : subModuleIds) {
        permission[id.toStdString()] = subSwitch(value);
    }
    (*module)["status"] = anyOpenSubModuleOn(businessId, permission);
    (*module)["permission"] = std::move(permission);
    Q_EMIT changed();
    qCDebug(lcRightsEditor).nospace()
        << "SelectAll → Business=" << businessId << " | Module=" << moduleId << " | Value=" << value
        << " | Count=" << subModuleIds.size();
}

bool PermissionProvider::hasAtLeastOneModuleEnabled() const {
    for (const Json &entry : m_editableRights) {
        const auto modules = entry.find("module");
        if (modules == entry.end() || !modules->is_array()) {
            continue;
        }
        for (const Json &module : *modules) {
            if (module.is_object() && isTrue(module.value("status", Json()))) {
                return true;
            }
        }
    }
    return false;
}

std::optional<QString> PermissionProvider::findModuleMissingSubModuleSelection() const {
    // Without a catalogue it is unknown which modules have sub-modules, so nothing is reported
    // missing and the save may go on.
    if (m_moduleCatalog.isEmpty()) {
        return std::nullopt;
    }
    // The pointers refer to the elements of m_moduleCatalog, which this const method does not
    // alter while the hash lives.
    QHash<qint64, const ModulewithsubListDatum *> catalogued;
    for (const ModulewithsubListDatum &module : m_moduleCatalog) {
        if (module.id) {
            catalogued.insert(*module.id, &module);
        }
    }
    for (const Json &entry : m_editableRights) {
        const auto modules = entry.find("module");
        if (!entry.is_object() || modules == entry.end() || !modules->is_array()) {
            continue;
        }
        const Json businessValue = entry.value("business_id", Json());
        const qint64 businessId =
            businessValue.is_number_integer() ? businessValue.get<qint64>() : 0;
        for (const Json &module : *modules) {
            if (!module.is_object() || !isTrue(module.value("status", Json()))) {
                continue;
            }
            const Json idValue = module.value("module_id", Json());
            const qint64 moduleId = idValue.is_number_integer() ? idValue.get<qint64>() : 0;
            const auto known = catalogued.constFind(moduleId);
            if (known == catalogued.constEnd() || (*known)->sub_modules.isEmpty()) {
                continue;
            }
            const QList<ModulewithsubListDatum> shown = getSubModulesOf(moduleId, businessId);
            // A module whose sub-modules are all hidden for this business needs no choice;
            // reporting it would block the save with nothing on screen to switch on.
            if (shown.isEmpty()) {
                continue;
            }
            const Json permission = module.value("permission", Json::object());
            const bool anyOn = std::any_of(shown.begin(), shown.end(), [&](const auto &sub) {
                if (!sub.id || !permission.is_object()) {
                    return false;
                }
                const auto it = permission.find(std::to_string(*sub.id));
                // Either flag is enough, so a value read from the server as {status: false, allow:
                // true} passes the check although switchOn would call it off.
                return it != permission.end() && eitherOn(*it);
            });
            // The search ends at the first gap, in the order of the business list and then of the
            // catalogue, so the user is told of one module at a time.
            if (!anyOn) {
                const Json name = module.value("module_name", Json());
                return name.is_string() && !name.get<std::string>().empty()
                           ? QString::fromStdString(name.get<std::string>())
                           : QStringLiteral("Module");
            }
        }
    }
    return std::nullopt;
}

// Until new rights are read, the toggles find no module and permissionupsert refuses, as no module
// counts as enabled.
void PermissionProvider::clearEditableRights() {
    m_editableRights = Json::array();
    Q_EMIT changed();
}

// Either refuses at once or posts the array and follows a chain of callbacks: the reply, the
// point-of-sale rights, the business list if it is empty, the access check, the notice, and then
// done. The loading dialog stays open until that chain ends.
void PermissionProvider::permissionupsert(QObject *context, qint64 deviceId,
                                          const QString &deviceName, Completion<bool> fn) {
    const Completion<bool> done(context, std::move(fn));
    const auto refuse = [this, context, done](const QString &title, const QString &message,
                                              int maxHeight) {
        if (m_screens.openConfirmation) {
            m_screens.openConfirmation(context, title, message, maxHeight);
        }
        // The zero timer lets done run only after permissionupsert has returned, so a caller meets
        // a refusal asynchronously, just like a server reply.
        QTimer::singleShot(0, this, [done] { done(false); });
    };
    if (!hasAtLeastOneModuleEnabled()) {
        refuse(TranslateX::tr(QStringLiteral("no_module_select")),
               TranslateX::tr(QStringLiteral("no_module_select_subtitle")), 200);
        return;
    }
    if (const auto missing = findModuleMissingSubModuleSelection()) {
        refuse(TranslateX::tr(QStringLiteral("no_submodule_select")),
               TranslateX::tr(QStringLiteral("no_submodule_select_subtitle"),
                              {{QStringLiteral("module"), *missing}}),
               220);
        return;
    }
    m_lastLoadOk = false;
    std::function<void()> close = m_screens.showLoading ? m_screens.showLoading(context) : nullptr;
    // showLoading may be unset or may return an empty function. Calling an empty std::function
    // throws, so a no-op stands in and finish can call close without a test.
    if (!close) {
        close = [] {};
    }
    Q_EMIT changed();
    // The body holds its own copy of the rights, so later toggles do not change what is being
    // sent.
    const Json body{{"device_id", deviceId},
                    {"name", deviceName.toStdString()},
                    {"permission", m_editableRights}};
    // The screen can be destroyed while the request runs. The QPointer then turns null, and the
    // later steps receive null instead of a dangling pointer.
    const QPointer<QObject> screen(context);
    Api::request(
        QStringLiteral("permissionupsert Api"), HttpMethod::post,
        ApiHandler(
            this,
            [this, screen, close, done](const ApiReply &reply) {
                // Every way out of the reply handler has to end here, directly or through the
                // later callbacks; otherwise the dialog would stay open and done would not run.
                const auto finish = [this, close, done] {
                    close();
                    Q_EMIT changed();
                    done(m_lastLoadOk);
                };
                if (reply.isEmptyText()) {
                    finish();
                    return;
                }
                if (!reply.isTrue("success")) {
                    const QString message = messageOf(reply);
                    if (!message.isEmpty()) {
                        presentNotice({Notice::Kind::Toast, message, QString(), nullptr});
                    }
                    finish();
                    return;
                }
                m_lastLoadOk = true;
                if (m_screens.reloadLinkedDevices) {
                    m_screens.reloadLinkedDevices();
                }
                // Taken out of the reply now and captured by value, because the notice is shown
                // only after further requests.
                const QString message = messageOf(reply);
                AddBusinesProvider *business = appContainer().read(addBusinesProvider);
                const auto revalidated = [this, screen, message, finish] {
                    presentNotice({Notice::Kind::SnackBar, message, QString(), screen.data()});
                    Q_EMIT changed();
                    finish();
                };
                const auto revalidate = [business, screen, revalidated] {
                    business->revalidateSelectedBusinessAccess(screen.data(),
                                                               Completion<>(revalidated));
                };
                // The point-of-sale rights come first and the access check last. An empty business
                // list is loaded in between, and the check follows whether or not that load
                // succeeded.
                business->pospermission(Completion<>([business, screen, revalidate] {
                    if (business->businessList().isEmpty()) {
                        business->MyBusineesList(
                            screen.data(), false, {},
                            Completion<bool>([revalidate](bool) { revalidate(); }));
                        return;
                    }
                    revalidate();
                }));
            }),
        body, QStringLiteral("permission/upsert"));
}
