#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QString>

namespace engine {

// Where a module of the app is loaded from: the file in `folder` (the executable's when
// empty), by its absolute path. Never a bare name: the system's loader would look for it
// in the current folder and along PATH, where anyone may put a library of that name.
// Empty when there is no folder to name.
inline QString modulePath(const QString &baseName, const QString &folder = {}) {
    QString base = folder;
    if (base.isEmpty() && QCoreApplication::instance() != nullptr) {
        base = QCoreApplication::applicationDirPath();
    }
    if (base.isEmpty() || !QDir::isAbsolutePath(base)) {
        return {};
    }
    return QDir(base).absoluteFilePath(baseName);
}

}  // namespace engine
