/*
 * Fills the structure from the values set on QCoreApplication.
 */
#include "core/shell/PackageInfo.h"

#include <QCoreApplication>

PackageInfo PackageInfo::fromPlatform() {
    return {QCoreApplication::applicationName(), QCoreApplication::applicationVersion()};
}
