#pragma once

#include <QString>

// The application's name and version as the platform reports them.
struct PackageInfo {
    QString appName;
    QString version;

    bool operator==(const PackageInfo &) const = default;

    // From QCoreApplication's name and version.
    static PackageInfo fromPlatform();
};
