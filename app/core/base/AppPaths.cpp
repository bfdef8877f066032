/*
 * Keeps the assets root as one string in the app container and resolves asset names against it.
 */
#include "core/base/AppPaths.h"

#include <QDir>

#include "core/container/ProviderContainer.h"

namespace {
const Provider<QString> assetsFolder{"assetsFolder"};

QString &assetsRoot() {
    return *appContainer().read(assetsFolder);
}
}  // namespace

QString AppPaths::assetsDirectory() {
    return assetsRoot();
}

void AppPaths::setAssetsDirectory(const QString &path) {
    assetsRoot() = path;
}

QString AppPaths::asset(const QString &relativePath) {
    QString path = relativePath;
    // The root already stands for this prefix: with root "/opt/x", "assets/a.png" gives
    // "/opt/x/a.png".
    if (path.startsWith(QLatin1String("assets/"))) {
        path = path.mid(7);
    }
    return QDir(assetsRoot()).filePath(path);
}
