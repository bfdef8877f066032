/*
 * Keeps the policy origin as one string in the app container; setOrigin overwrites it in place, so
 * a later origin() returns the new value.
 */
#include "core/gateway/PolicySite.h"

#include "core/container/ProviderContainer.h"

namespace {

QString policySiteWithSlash(QString site) {
    site = site.trimmed();
    // Blank falls back before the slash check, so the build setting gets its "/" too.
    if (site.isEmpty()) {
        site = QStringLiteral(TANDIRO_POLICY_SITE_DEFAULT);
    }
    if (!site.endsWith(QLatin1Char('/'))) {
        site.append(QLatin1Char('/'));
    }
    return site;
}

const Provider<QString> policySiteOrigin{
    "policySite", [] { return new QString(policySiteWithSlash(QString())); }};

}  // namespace

QString PolicySite::origin() {
    return *appContainer().read(policySiteOrigin);
}

QString PolicySite::makerPage() {
    return QStringLiteral(TANDIRO_MAKER_SITE_DEFAULT);
}

void PolicySite::setOrigin(const QString &site) {
    *appContainer().read(policySiteOrigin) = policySiteWithSlash(site);
}
