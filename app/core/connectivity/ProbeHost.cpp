/*
 * Picks the probe host; an environment value of blanks only counts as unset.
 */
#include "core/connectivity/ProbeHost.h"

QString ProbeHost::name() {
    const QString fromEnv = qEnvironmentVariable("TANDIRO_PROBE_HOST").trimmed();
    if (!fromEnv.isEmpty()) {
        return fromEnv;
    }
    return QStringLiteral(TANDIRO_PROBE_HOST_DEFAULT);
}
