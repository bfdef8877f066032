/*
 * Reads the font list in the assets' fonts folder line by line and returns a path for each
 * accepted name; a missing or unreadable list gives an empty result.
 */
#include "engine/FirstFrameFaces.h"

#include <QDir>
#include <QFile>

namespace engine {

QStringList firstFrameFaces(const QString &assetsDirectory) {
    const QDir fonts(QDir(assetsDirectory).filePath(QStringLiteral("fonts")));
    QFile list(fonts.filePath(QStringLiteral("first-frame-faces.txt")));
    // An empty directory is refused because QDir would take it as the current folder.
    if (assetsDirectory.isEmpty() || !list.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return {};
    }
    QStringList files;
    for (const QByteArray &raw : list.readAll().split('\n')) {
        const QString name = QString::fromUtf8(raw).trimmed();
        if (name.isEmpty() || name.startsWith(QLatin1Char('#'))) {
            continue;
        }
        // A name, never a path: the list cannot point outside the folder.
        if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
            name == QLatin1String("..") || name == QLatin1String(".")) {
            continue;
        }
        // Existence is not checked here, so a listed file may be absent.
        files.append(fonts.filePath(name));
    }
    return files;
}

}  // namespace engine
