/*
 * Answers whether a sub-module may be used by combining three sources: the device rights JSON, the
 * per-business lock map m_posGate and the module catalogue with its category rules.
 * isSubModuleAvailableForBusiness asks the lock and then the catalogue, and hasSubPermission puts
 * the staff rights on top of that answer. The two list queries walk the catalogue or the rights
 * and put each entry through the same lock and category tests. Nothing here changes the state; the
 * raw rights are reached through rightsEntry for the module and businessMap for the business.
 */
#include <QSet>

#include <algorithm>

#include "core/container/ProviderContainer.h"
#include "state/AddBusinesProvider.h"
#include "state/PermissionProvider.h"
#include "state/RightsJson.h"

// The questions the business state and the screens ask of the rights.

namespace {

using Json = nlohmann::ordered_json;

// The whole text must be a number: "42" gives 42, while "42a" gives nothing.
std::optional<qint64> integerOf(const QString &text) {
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

using rights_json::isTrue;

// The sub-module's map of a rights entry under the business, or null.
const Json *businessMap(const Json *entry, qint64 businessId) {
    // A null entry is accepted so that the result of rightsEntry can be passed on unchecked.
    if (entry == nullptr || !entry->contains("business_permission")) {
        return nullptr;
    }
    const Json &perBusiness = (*entry)["business_permission"];
    // JSON object keys are text, so business 7 is looked up as "7".
    const std::string key = std::to_string(businessId);
    if (!perBusiness.is_object() || !perBusiness.contains(key) || !perBusiness[key].is_object()) {
        return nullptr;
    }
    return &perBusiness[key];
}

// A sub-module without sub-category ids fits every business; otherwise one of its ids
// must be among the business's sub-category mappings (type 2).
bool fitsCategories(const ModulewithsubListDatum &subModule, const MybusinessDatum &business) {
    const QList<qint64> wanted = subModule.subCategoryIdList();
    if (wanted.isEmpty()) {
        return true;
    }
    QSet<qint64> mapped;
    for (const CategoryMapping &mapping : business.category_mappings) {
        if (mapping.type == 2 && mapping.category_id) {
            mapped.insert(*mapping.category_id);
        }
    }
    // One shared id is enough: wanted 3 and 8 against mapped 8 and 9 fits through 8.
    for (const qint64 id : wanted) {
        if (mapped.contains(id)) {
            return true;
        }
    }
    return false;
}

}  // namespace

// The first entry with this text as its module_id wins; a numeric module_id is passed over. The
// pointer leads into m_deviceRights, so it must not be kept across a change of the rights.
const nlohmann::ordered_json *PermissionProvider::rightsEntry(const QString &moduleId) const {
    const std::string wanted = moduleId.toStdString();
    for (const Json &entry : m_deviceRights) {
        if (entry.is_object() && entry.contains("module_id") && entry["module_id"].is_string() &&
            entry["module_id"].get<std::string>() == wanted) {
            return &entry;
        }
    }
    return nullptr;
}

bool PermissionProvider::isPosLocked(qint64 businessId, const QString &subModuleId) const {
    const auto subId = integerOf(subModuleId);
    if (!subId) {
        return false;
    }
    const auto business = m_posGate.find(businessId);
    if (business == m_posGate.end()) {
        return false;
    }
    const auto sub = business->second.find(*subId);
    // Only a stored false locks; a business or sub-module the map does not name counts as not
    // locked.
    return sub != business->second.end() && !sub->second;
}

// Reads the raw switches of module "1" alone. Neither the lock nor the catalogue is asked, so a
// true here does not promise that hasSubPermission agrees.
bool PermissionProvider::hasSubPermissionAny(qint64 businessId) const {
    const Json *map = businessMap(rightsEntry(QStringLiteral("1")), businessId);
    if (map == nullptr) {
        return false;
    }
    for (const auto &[key, value] : map->items()) {
        if (isTrue(value)) {
            return true;
        }
    }
    return false;
}

bool PermissionProvider::isSubModuleAvailableForBusiness(
    qint64 businessId, const QString &moduleId, const QString &subModuleId,
    const MybusinessDatum *businessOverride) const {
    if (isPosLocked(businessId, subModuleId)) {
        return false;
    }
    // An empty catalogue makes everything unavailable, whereas a filled one that lacks the
    // sub-module lets it through below.
    if (m_moduleCatalog.isEmpty()) {
        return false;
    }
    const ModulewithsubListDatum *subModule = nullptr;
    for (const ModulewithsubListDatum &module : m_moduleCatalog) {
        if (module.id && QString::number(*module.id) == moduleId) {
            for (const ModulewithsubListDatum &sub : module.sub_modules) {
                if (sub.id && QString::number(*sub.id) == subModuleId) {
                    subModule = &sub;
                    break;
                }
            }
            break;
        }
    }
    if (subModule == nullptr) {
        return true;
    }
    const MybusinessDatum *business = businessFor(businessId, businessOverride);
    // Without a business record there are no mappings to test, so the category rule is skipped.
    return business == nullptr || fitsCategories(*subModule, *business);
}

const MybusinessDatum *PermissionProvider::businessFor(
    qint64 businessId, const MybusinessDatum *businessOverride) const {
    // An override is taken as it is; its business_id is not compared with businessId.
    if (businessOverride != nullptr) {
        return businessOverride;
    }
    // Looked up by business_id, the key the rights carry, as the business state does.
    for (const MybusinessDatum &listed : appContainer().read(addBusinesProvider)->businessList()) {
        if (listed.business_id == businessId) {
            return &listed;
        }
    }
    return nullptr;
}

bool PermissionProvider::hasSubPermission(qint64 businessId, bool isStaff, const QString &moduleId,
                                          const QString &subModuleId,
                                          const MybusinessDatum *businessOverride) const {
    // Lock and categories bind owners and staff alike, so they are tested before the staff flag.
    if (!isSubModuleAvailableForBusiness(businessId, moduleId, subModuleId, businessOverride)) {
        return false;
    }
    if (!isStaff) {
        return true;
    }
    if (!m_rightsLoaded || m_deviceRights.empty()) {
        return false;
    }
    const Json *entry = rightsEntry(moduleId);
    if (entry == nullptr) {
        return false;
    }
    const Json *map = businessMap(entry, businessId);
    if (map == nullptr) {
        return false;
    }
    const auto it = map->find(subModuleId.toStdString());
    // A missing switch counts as off, like one that is not a boolean true.
    return it != map->end() && isTrue(*it);
}

QList<ModulewithsubListDatum> PermissionProvider::getSubModulesOf(
    qint64 moduleId, qint64 businessId, const MybusinessDatum *businessOverride) const {
    QList<ModulewithsubListDatum> subModules;
    const auto module =
        std::find_if(m_moduleCatalog.begin(), m_moduleCatalog.end(),
                     [moduleId](const ModulewithsubListDatum &m) { return m.id == moduleId; });
    if (module == m_moduleCatalog.end()) {
        return subModules;
    }
    const MybusinessDatum *business = businessFor(businessId, businessOverride);
    for (const ModulewithsubListDatum &sub : module->sub_modules) {
        // A sub-module without an id gives an empty text, which isPosLocked treats as not locked,
        // so only the categories can drop it.
        const QString subId = sub.id ? QString::number(*sub.id) : QString();
        if (isPosLocked(businessId, subId)) {
            continue;
        }
        if (business != nullptr && !fitsCategories(sub, *business)) {
            continue;
        }
        subModules.push_back(sub);
    }
    return subModules;
}

QList<qint64> PermissionProvider::getEnabledSubModuleIds(qint64 businessId) const {
    QList<qint64> ids;
    if (!m_rightsLoaded || m_deviceRights.empty()) {
        return ids;
    }
    const Json *map = businessMap(rightsEntry(QStringLiteral("1")), businessId);
    if (map == nullptr) {
        return ids;
    }
    for (const auto &[key, value] : map->items()) {
        if (!isTrue(value)) {
            continue;
        }
        // A key that is not a number becomes 0 and is dropped together with a real 0.
        const qint64 id = integerOf(QString::fromStdString(key)).value_or(0);
        // No override is passed, so the categories tested are those of the listed business with
        // this id.
        if (id != 0 &&
            isSubModuleAvailableForBusiness(businessId, QStringLiteral("1"), QString::number(id))) {
            ids.push_back(id);
        }
    }
    return ids;
}
