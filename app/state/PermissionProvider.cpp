/*
 * Loads the module catalogue and the device rights from the preferences or the server and turns
 * replies into the state the rest of the class reads. A cached copy only fills a gap: once a
 * server reply has been applied, the m_rightsFromServer and m_catalogFromServer flags keep the
 * cache out until resetPermissionState clears them. The two server loads share m_lastLoadOk, which
 * drops to false when either starts and turns true when a reply is applied. getSinglepermission
 * sends the same kind of reply down one of two paths, the device's own flattened rights or the
 * editor's array.
 */
#include "state/PermissionProvider.h"

#include <QLoggingCategory>
#include <QTimer>

#include <algorithm>

#include "core/base/Notices.h"
#include "core/gateway/Api.h"
#include "core/gateway/ApiEndPoints.h"
#include "core/preferences/PrefUtils.h"
#include "engine/LogCategory.h"
#include "state/RightsJson.h"

TANDIRO_LOGGING_CATEGORY(lcRights, "tandiro.rights")

namespace {

using Json = nlohmann::ordered_json;

// The text form ids and flags are compared in: texts as they are, numbers in decimal.
QString textOf(const Json &value) {
    if (value.is_string()) {
        return QString::fromStdString(value.get<std::string>());
    }
    if (value.is_null()) {
        return {};
    }
    return QString::fromStdString(value.dump());
}

// Object keys in JSON are texts, so ids used as keys need parsing: "12" gives 12, while "" or
// "abc" gives nothing and lets the caller skip the key.
std::optional<qint64> integerKey(const std::string &key) {
    bool ok = false;
    const qint64 value = QString::fromStdString(key).toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

using rights_json::isTrue;

void showReplyMessage(const ApiReply &reply) {
    if (reply.isObject()) {
        const auto it = reply.json.find("message");
        if (it != reply.json.end() && it->is_string() && !it->get<std::string>().empty()) {
            showWarning(QString::fromStdString(it->get<std::string>()));
        }
    }
}

}  // namespace

// The cache is used only while no rights are held and no server reply has been applied.
// m_lastLoadOk is left alone, since no request is made.
void PermissionProvider::loadCachedDevicePermissionOnly(QObject *context, Completion<bool> fn) {
    const Completion<bool> done(context, std::move(fn));
    bool took = false;
    // A server reply, even an empty one, is newer than any cache.
    if (m_deviceRights.empty() && !m_rightsFromServer) {
        const Json cached = PrefUtils::get_permission();
        if (!cached.empty()) {
            m_deviceRights = cached;
            m_rightsLoaded = true;
            took = true;
            qCDebug(lcRights) << "device_permission loaded from cache (" << cached.size()
                              << " modules)";
            Q_EMIT changed();
        }
    }
    // done is put off to the event loop on both outcomes, so it does not run before this method
    // has returned.
    QTimer::singleShot(0, this, [done, took] { done(took); });
}

void PermissionProvider::ensureModuleCatalogLoaded(QObject *context, Completion<> done) {
    // The waiter is queued before the running check, so a caller arriving in the middle of a load
    // is answered by that load.
    if (done) {
        m_catalogWaiters.emplace_back(context, std::move(done));
    }
    if (m_catalogTaskRunning) {
        return;
    }
    // Set before the next two calls because both can emit changed. A listener that calls back in
    // here then joins this load instead of starting a second one.
    m_catalogTaskRunning = true;
    takeCachedCatalog();
    getModuleswithSubmodules(this, [this](bool ok) {
        // Stored before the waiters run, so they can already read the outcome through
        // moduleCatalogLoadOk.
        m_catalogLoadOk = ok;
        finishCatalogTask();
    });
}

void PermissionProvider::finishCatalogTask() {
    // The flag is cleared and the list emptied before any waiter is called. A waiter may ask for
    // the catalogue again; that starts a new load and adds to a fresh list, not to the one being
    // walked here.
    m_catalogTaskRunning = false;
    const auto waiters = std::move(m_catalogWaiters);
    m_catalogWaiters.clear();
    for (const auto &waiter : waiters) {
        waiter();
    }
}

std::optional<QList<ModulewithsubListDatum>> PermissionProvider::sortedModules(
    const ModulewithSubmoduleModel &reply) {
    QList<ModulewithsubListDatum> modules = reply.data;
    // One module without a sort_order rejects the whole list. The test must come before the sort,
    // whose comparison dereferences the value unchecked.
    for (const ModulewithsubListDatum &module : modules) {
        if (!module.sort_order) {
            return std::nullopt;
        }
    }
    // The stable sort keeps the reply's order among equals: A 2, B 1, C 1 becomes B, C, A.
    std::stable_sort(modules.begin(), modules.end(),
                     [](const ModulewithsubListDatum &a, const ModulewithsubListDatum &b) {
                         return *a.sort_order < *b.sort_order;
                     });
    return modules;
}

bool PermissionProvider::takeCachedCatalog() {
    const auto cached = PrefUtils::get_modules_catalog();
    // The cached copy must not replace a catalogue already held, nor a server reply that was
    // applied, even one with no modules.
    if (!cached || !m_moduleCatalog.isEmpty() || m_catalogFromServer) {
        return false;
    }
    auto reply = ModulewithSubmoduleModel::fromJson(*cached);
    if (!reply) {
        qCDebug(lcRights) << "Module catalog cache read error:" << reply.error().text();
        return false;
    }
    const auto modules = sortedModules(reply.value());
    // An empty cached list is not taken, whereas getModuleswithSubmodules does accept an empty
    // list from the server.
    if (!modules || modules->isEmpty()) {
        return false;
    }
    // modules is a separate sorted copy, so the model can be moved away first. The model keeps the
    // reply's own order; only m_moduleCatalog is sorted.
    m_moduleCatalogModel = std::move(reply).value();
    m_moduleCatalog = *modules;
    Q_EMIT changed();
    return true;
}

// A failed load leaves the catalogue as it was, so a copy taken from the cache stays in use. The
// state is replaced only after the reply has been both read and sorted.
void PermissionProvider::getModuleswithSubmodules(QObject *context, Completion<bool> fn) {
    const Completion<bool> done(context, std::move(fn));
    m_lastLoadOk = false;
    Q_EMIT changed();
    Api::request(
        QStringLiteral("ModuleswithSubmodules Api"), HttpMethod::get,
        ApiHandler(this,
                   [this, done](const ApiReply &reply) {
                       if (reply.isEmptyText()) {
                           Q_EMIT changed();
                           done(false);
                           return;
                       }
                       if (!reply.isTrue("status")) {
                           showReplyMessage(reply);
                           Q_EMIT changed();
                           done(false);
                           return;
                       }
                       auto model = ModulewithSubmoduleModel::fromJson(reply.json);
                       const auto modules = model ? sortedModules(model.value())
                                                  : std::optional<QList<ModulewithsubListDatum>>();
                       // Empty for two reasons, an unreadable reply or a missing sort_order; the
                       // log line tells them apart by whether model holds a value.
                       if (!modules) {
                           qCWarning(lcRights) << "APi ModuleswithSubmodules list lenth error"
                                               << (model ? QStringLiteral("sort_order missing")
                                                         : model.error().text());
                           Q_EMIT changed();
                           done(false);
                           return;
                       }
                       m_moduleCatalogModel = std::move(model).value();
                       m_moduleCatalog = *modules;
                       m_catalogFromServer = true;
                       m_lastLoadOk = true;
                       Q_EMIT changed();
                       // The reply is stored as received, so takeCachedCatalog can put it through
                       // the same reading and sorting at the next start.
                       PrefUtils::set_modules_catalog(QString::fromStdString(reply.json.dump()));
                       Q_EMIT changed();
                       done(true);
                   }),
        Json::object(), QStringLiteral("setting/modules-with-submodules/1"));
}

void PermissionProvider::getSinglepermission(const QString &deviceId, bool permission_check,
                                             QObject *context, Completion<bool> fn) {
    const Completion<bool> done(context, std::move(fn));
    m_lastLoadOk = false;
    Q_EMIT changed();
    Api::request(QStringLiteral("Singlepermission Api"), HttpMethod::get,
                 ApiHandler(this,
                            [this, permission_check, done](const ApiReply &reply) {
                                if (reply.isEmptyText()) {
                                    Q_EMIT changed();
                                    done(false);
                                    return;
                                }
                                if (!reply.isTrue("success")) {
                                    showReplyMessage(reply);
                                    Q_EMIT changed();
                                    done(false);
                                    return;
                                }
                                const auto found = reply.json.find("data");
                                const Json data = found == reply.json.end() ? Json() : *found;
                                // A reply without a permission array counts as no rows. The load
                                // still succeeds, with empty rights for the device or, in the
                                // editor, with every module switched off.
                                const Json rows = data.is_object() && data.contains("permission") &&
                                                          data["permission"].is_array()
                                                      ? data["permission"]
                                                      : Json::array();
                                if (permission_check) {
                                    // Only this device's own check gates this device; a
                                    // reply fetched to edit another one must not.
                                    m_posGate = readPosGate(data);
                                    // The gate is replaced in any case, but the rights only when
                                    // data is an object; otherwise the rights held before stay,
                                    // and so does the cached copy.
                                    if (data.is_object()) {
                                        m_deviceRights = flattenModulePermissions(rows);
                                        PrefUtils::set_permission(
                                            QString::fromStdString(m_deviceRights.dump()));
                                        m_rightsLoaded = true;
                                        m_rightsFromServer = true;
                                    }
                                } else {
                                    cachePermissionData(rows);
                                }
                                m_lastLoadOk = true;
                                Q_EMIT changed();
                                done(true);
                            }),
                 Json::object(), ApiEndPoints::Singlepermission(deviceId));
}

bool PermissionProvider::moduleStatusOn(const Json &status) {
    // Comparing the text form lets the number 1 and the text "1" pass the same test.
    const QString text = textOf(status);
    return isTrue(status) || text == QLatin1String("1") || text.toLower() == QLatin1String("true");
}

// A catalogue load under way is not touched: its running flag and its waiters stay, so those
// callers still get their answer.
void PermissionProvider::resetPermissionState() {
    m_deviceRights = Json::array();
    m_editableRights = Json::array();
    m_posGate.clear();
    m_moduleCatalog.clear();
    m_moduleCatalogModel.reset();
    m_rightsLoaded = false;
    m_lastLoadOk = false;
    // The next session starts without server replies.
    m_rightsFromServer = false;
    m_catalogFromServer = false;
    PrefUtils::set_permission(QString());
    PrefUtils::set_modules_catalog(QString());
    Q_EMIT changed();
}

// Turns text keys into integers and drops those that do not parse: {"3": {"12": true, "x": true}}
// gives business 3 with only sub-module 12. A business whose value is an empty object still gets
// an entry, with nothing in it.
PermissionProvider::PosGate PermissionProvider::readPosGate(const Json &data) {
    PosGate gate;
    if (!data.is_object()) {
        return gate;
    }
    const auto subModules = data.find("pos_sub_modules");
    if (subModules == data.end() || !subModules->is_object()) {
        return gate;
    }
    for (const auto &[businessKey, perBusiness] : subModules->items()) {
        const auto businessId = integerKey(businessKey);
        if (!businessId || !perBusiness.is_object()) {
            continue;
        }
        auto &entry = gate[*businessId];
        for (const auto &[subKey, allowed] : perBusiness.items()) {
            if (const auto subId = integerKey(subKey)) {
                entry[*subId] = isTrue(allowed);
            }
        }
    }
    return gate;
}

// Turns rows grouped by business into entries grouped by module. If business 1 has module 5 on
// with {"9": {"allow": true}} and business 2 has it off with no sub-modules, the result is one
// entry: module_id "5", allow true, business_permission {"1": {"9": true}, "2": {}}.
nlohmann::ordered_json PermissionProvider::flattenModulePermissions(const Json &rows) {
    Json entries = Json::array();
    if (!rows.is_array()) {
        return entries;
    }
    for (const Json &row : rows) {
        if (!row.is_object() || !row.contains("business_id") || row["business_id"].is_null()) {
            continue;
        }
        const std::string businessId = textOf(row["business_id"]).toStdString();
        // The text form catches both 0 and "0", so rows without a real business id do not enter
        // the map.
        if (businessId == "0") {
            continue;
        }
        const auto modules = row.find("module");
        if (modules == row.end() || !modules->is_array()) {
            continue;
        }
        for (const Json &module : *modules) {
            if (!module.is_object()) {
                continue;
            }
            const std::string moduleId =
                textOf(module.contains("module_id") ? module["module_id"] : Json()).toStdString();
            const Json status = module.contains("status") ? module["status"] : Json();
            const bool on = moduleStatusOn(status);

            Json subMap = Json::object();
            const auto permission = module.find("permission");
            if (permission != module.end() && permission->is_object()) {
                for (const auto &[subId, value] : permission->items()) {
                    bool allowed = false;
                    if (value.is_object()) {
                        // A null allow counts as absent.
                        const Json allow = value.value("allow", Json());
                        // allow outranks status: {allow: false, status: true} is not allowed, and
                        // status is asked only when allow is absent or null. A value that is not
                        // an object stays not allowed.
                        allowed = !allow.is_null() ? isTrue(allow)
                                                   : isTrue(value.value("status", Json()));
                    }
                    subMap[subId] = allowed;
                }
            }

            // A linear search in the array keeps the modules in first-seen order. Ids are stored
            // as texts, so a 5 in one row and a "5" in another meet in the same entry.
            auto entry = std::find_if(entries.begin(), entries.end(), [&](const Json &e) {
                return e["module_id"].get<std::string>() == moduleId;
            });
            if (entry == entries.end()) {
                entries.push_back(Json{{"module_id", moduleId},
                                       {"allow", false},
                                       {"business_permission", Json::object()}});
                // push_back may move the array's elements and leave the old iterator invalid, so
                // it is taken anew from the end. The lines below then treat a new entry and a
                // found one alike: allow is true once any business has the module on, and a
                // repeated business replaces its earlier sub-module map.
                entry = entries.end() - 1;
            }
            (*entry)["allow"] = (*entry)["allow"].get<bool>() || on;
            (*entry)["business_permission"][businessId] = std::move(subMap);
        }
    }
    return entries;
}
