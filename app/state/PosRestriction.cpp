/*
 * Turns the staff rights and the shown business into one decision: whether the point of sale stays
 * open, closes or narrows to a single screen. target gathers candidate sub-modules from the
 * business state, asks hasSubPermission about each and decides by how many are allowed. can and
 * mayOpen put the same question for given ids, but differ for staff while the rights are not
 * loaded: can says yes, mayOpen says no. The functions keep no state, so an answer holds only for
 * what the two providers contain at the call.
 */
#include "state/PosRestriction.h"

#include <optional>

#include "state/AddBusinesProvider.h"
#include "state/PermissionProvider.h"

namespace {

// An entry whose module_id is the text "1" and whose allow is true; the number 1 is
// another module.
bool restrictionPosModuleAllowed(const PermissionProvider &rights) {
    for (const auto &entry : rights.deviceRights()) {
        if (!entry.is_object()) {
            continue;
        }
        const auto id = entry.find("module_id");
        const auto allow = entry.find("allow");
        if (id != entry.end() && id->is_string() && id->get<std::string>() == "1" &&
            allow != entry.end() && allow->is_boolean() && allow->get<bool>()) {
            return true;
        }
    }
    return false;
}

std::optional<qint64> restrictionWholeOf(const QString &text) {
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

// Rights rows are keyed by business_id, the key the rights reply carries.
qint64 restrictionRightsId(const MybusinessDatum *shown) {
    // 0 stands for a missing record as well as for a missing business_id.
    return shown != nullptr ? shown->business_id.value_or(0) : 0;
}

}  // namespace

namespace posrestriction {

const MybusinessDatum *shownBusiness(const AddBusinesProvider &business) {
    const std::optional<MybusinessDatum> &selected = business.selectedBusiness();
    if (!selected) {
        return nullptr;
    }
    for (const MybusinessDatum &listed : business.businessList()) {
        if (listed.id == selected->id) {
            return &listed;
        }
    }
    // The selected record still serves when the list does not hold it. The pointer is borrowed, so
    // read it before the business state changes.
    return &*selected;
}

PosRestriction target(const PermissionProvider &rights, const AddBusinesProvider &business,
                      bool isStaff) {
    // Devices that are not staff are never confined, and before the rights are loaded there is
    // nothing to judge by.
    if (!isStaff || !rights.rightsLoaded()) {
        return PosRestriction::none;
    }
    if (!restrictionPosModuleAllowed(rights)) {
        return PosRestriction::noauth;
    }
    const MybusinessDatum *shown = shownBusiness(business);
    if (shown == nullptr || shown->status != 1) {
        return PosRestriction::none;
    }
    std::optional<qint64> tablesId;
    std::optional<qint64> kitchenId;
    // 10 is always a candidate, so the list is never empty even without quick actions.
    QList<qint64> candidates{10};
    const auto addCandidate = [&candidates](const QString &text) {
        if (const auto id = restrictionWholeOf(text); id && !candidates.contains(*id)) {
            candidates.append(*id);
        }
    };
    for (const QuickActionItem &action : business.quickActions()) {
        if (!action.subModuleId) {
            continue;
        }
        // tablesId and kitchenId are set from the quick actions only. If 5 comes from
        // moreSubModuleIds alone and is the one id allowed, the result is none, not tables.
        if (*action.subModuleId == QLatin1String("5")) {
            tablesId = 5;
        } else if (*action.subModuleId == QLatin1String("6")) {
            kitchenId = 6;
        }
        addCandidate(*action.subModuleId);
    }
    for (const QString &id : business.moreSubModuleIds()) {
        addCandidate(id);
    }
    const qint64 businessId = restrictionRightsId(shown);
    // Holds the last id that passed, so it means something only when allowedCount is 1. With 5 and
    // 10 both allowed the count is 2 and nothing is confined.
    std::optional<qint64> allowed;
    int allowedCount = 0;
    for (const qint64 candidate : std::as_const(candidates)) {
        if (rights.hasSubPermission(businessId, isStaff, QStringLiteral("1"),
                                    QString::number(candidate), shown)) {
            allowed = candidate;
            ++allowedCount;
        }
    }
    if (allowedCount == 0) {
        // Nothing here; another business with something allowed is the business switch's
        // (the dashboard), none at all is the no-rights page, which keeps a sign-out.
        for (const MybusinessDatum &listed : business.businessList()) {
            for (const qint64 candidate : std::as_const(candidates)) {
                // Each listed business is passed as its own override, so its categories are tested
                // and not those of the shown one.
                if (rights.hasSubPermission(restrictionRightsId(&listed), isStaff,
                                            QStringLiteral("1"), QString::number(candidate),
                                            &listed)) {
                    return PosRestriction::none;
                }
            }
        }
        return PosRestriction::noauth;
    }
    if (allowedCount != 1) {
        return PosRestriction::none;
    }
    // allowed has a value here, so an unset tablesId or kitchenId cannot equal it.
    if (allowed == tablesId) {
        return PosRestriction::tables;
    }
    if (allowed == kitchenId) {
        return PosRestriction::kitchen;
    }
    return PosRestriction::none;
}

bool can(const PermissionProvider &rights, const AddBusinesProvider &business, bool isStaff,
         const QString &subModuleId) {
    if (!rights.rightsLoaded()) {
        return true;
    }
    const MybusinessDatum *shown = shownBusiness(business);
    // Without a shown business the id is 0 and the override null, which leaves the lookup to
    // businessFor.
    return rights.hasSubPermission(restrictionRightsId(shown), isStaff, QStringLiteral("1"),
                                   subModuleId, shown);
}

bool mayOpen(const PermissionProvider &rights, const AddBusinesProvider &business, bool isStaff,
             const QStringList &subModuleIds) {
    if (!isStaff) {
        return true;
    }
    // Until the rights are known a staff device opens nothing of the point of sale.
    if (!rights.rightsLoaded() || !restrictionPosModuleAllowed(rights)) {
        return false;
    }
    // With no ids asked for, the module's own allow, tested above, is enough.
    if (subModuleIds.isEmpty()) {
        return true;
    }
    const MybusinessDatum *shown = shownBusiness(business);
    for (const QString &id : subModuleIds) {
        if (rights.hasSubPermission(restrictionRightsId(shown), isStaff, QStringLiteral("1"), id,
                                    shown)) {
            return true;
        }
    }
    return false;
}

}  // namespace posrestriction
