/*
 * Reduces each GSTIN to its state prefix and compares the two prefixes, falling back on the saved
 * mode when either is missing.
 */
#include "billview/figures/TaxMode.h"

namespace taxmode {

QString stateCode(const QString &gstin) {
    const QString trimmed = gstin.trimmed();
    // The length is checked after trimming, so " 27 " gives 27 and "7" gives nothing.
    return trimmed.size() < 2 ? QString() : trimmed.left(2).toUpper();
}

bool isInterState(const QString &businessGstin, const QString &partyGstin,
                  const QString &savedGstType) {
    const QString business = stateCode(businessGstin);
    const QString party = stateCode(partyGstin);
    if (business.isEmpty() || party.isEmpty()) {
        return savedGstType.trimmed().toLower() == QStringLiteral("igst");
    }
    return business != party;
}

QString gstType(bool interState) {
    return interState ? QStringLiteral("igst") : QStringLiteral("cgst_sgst");
}

}  // namespace taxmode
