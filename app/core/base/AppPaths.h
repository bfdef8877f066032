#pragma once

#include <QString>

// Where the packaged assets are. The entry point sets it from the engine; tests
// point it at the source tree.
class AppPaths {
public:
    static QString assetsDirectory();
    static void setAssetsDirectory(const QString &path);
    static QString asset(const QString &relativePath);
};
