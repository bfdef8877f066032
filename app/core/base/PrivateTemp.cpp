/*
 * Hands out files and per-run folders inside one private folder. newFile asks folder() each time,
 * runFolder only when its stem has no usable folder yet; folder() checks its cached path and calls
 * makeFolder when that no longer passes. A failure at any step comes back as an empty string.
 * runFolder holds its own mutex while folder() takes another, so folder() must never call back
 * into it.
 */
#include "core/base/PrivateTemp.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <memory>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

constexpr QFileDevice::Permissions kOwnerOnly =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

// Ours alone: a real folder (no link), owned by this user, closed to the others.
bool isPrivateFolder(const QString &path) {
#ifdef Q_OS_UNIX
    struct stat info {};
    // lstat judges a symbolic link as itself, so a link to a folder fails S_ISDIR.
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISDIR(info.st_mode) ||
        info.st_uid != ::getuid()) {
        return false;
    }
    // Mode 0700 leaves 0 and passes; 0750 leaves 0050 and fails.
    return (info.st_mode & (S_IRWXG | S_IRWXO)) == 0;
#else
    // The user's own profile folders are closed to other accounts by their rights.
    const QFileInfo info(path);
    return info.isDir() && !info.isSymLink();
#endif
}

QString makeFolder() {
    QString base = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (base.isEmpty()) {
        base = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    }
    if (base.isEmpty()) {
        return {};
    }
    const QString path = QDir(base).filePath(QStringLiteral("tandiro-tmp"));
    if (!QFileInfo(path).isDir() && !QDir().mkpath(path)) {
        return {};
    }
    // mkpath may leave the folder open to others, so its rights are narrowed first; the check
    // below then decides, whatever this call returned.
    QFile::setPermissions(path, kOwnerOnly);
    return isPrivateFolder(path) ? QDir(path).absolutePath() : QString();
}

}  // namespace

namespace privatetemp {

QString folder() {
    static QMutex lock;
    static QString made;
    const QMutexLocker locked(&lock);
    // Checked again at every use: the folder may have gone (a cleaner, another run).
    if (made.isEmpty() || !isPrivateFolder(made)) {
        made = makeFolder();
    }
    return made;
}

QString newFile(const QString &stem, const QString &suffix) {
    const QString dir = folder();
    if (dir.isEmpty()) {
        return {};
    }
    QTemporaryFile file(QDir(dir).filePath(stem + QStringLiteral("_XXXXXXXXXX.") + suffix));
    file.setAutoRemove(false);
    if (!file.open()) {
        return {};
    }
    return file.fileName();
}

QString runFolder(const QString &stem) {
    static QMutex lock;
    // The shared pointer keeps each QTemporaryDir alive, as its destructor deletes the folder with
    // its contents.
    static QHash<QString, std::shared_ptr<QTemporaryDir>> made;
    const QMutexLocker locked(&lock);
    // A new stem gets a null entry here, handled below like a folder that has gone.
    auto &run = made[stem];
    if (!run || !run->isValid() || !QFileInfo(run->path()).isDir()) {
        const QString dir = folder();
        if (dir.isEmpty()) {
            return {};
        }
        run = std::make_shared<QTemporaryDir>(QDir(dir).filePath(stem + QStringLiteral("_XXXXXX")));
    }
    return run->isValid() ? run->path() : QString();
}

}  // namespace privatetemp
