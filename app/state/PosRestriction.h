#pragma once

#include <QString>
#include <QStringList>

class AddBusinesProvider;
class PermissionProvider;
struct MybusinessDatum;

// Where a staff device's rights confine the point of sale: nowhere, the not-authorised
// page, only the restaurant floor or only the kitchen display. The home shell's root
// choice and the dashboard's panel root both read this one rule.
enum class PosRestriction { none, noauth, tables, kitchen };

namespace posrestriction {

// The business the point-of-sale screens show: the listed record with the current
// business's id, else the current record itself; null without a current business.
const MybusinessDatum *shownBusiness(const AddBusinesProvider &business);

// The rule itself; a pure function of the two states and the staff flag.
PosRestriction target(const PermissionProvider &rights, const AddBusinesProvider &business,
                      bool isStaff);

// The sub-module test of the point-of-sale screens: everything while the rights are not
// loaded, else the rights' answer for the shown business.
bool can(const PermissionProvider &rights, const AddBusinesProvider &business, bool isStaff,
         const QString &subModuleId);

// Whether a screen of the point of sale that needs one of subModuleIds (none: the module
// alone) may open: always on a device that is not staff; on a staff device only once its
// rights are loaded, allow the module and, for the shown business, one of the ids.
bool mayOpen(const PermissionProvider &rights, const AddBusinesProvider &business, bool isStaff,
             const QStringList &subModuleIds);

}  // namespace posrestriction
