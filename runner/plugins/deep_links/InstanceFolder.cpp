/*
 * Finds a folder that belongs to this account alone and derives a short tag from the account and
 * the application's paths. Outside Windows, choose tries the runtime folder first and then a
 * folder of its own under the cache, which it creates, tightens to mode 0700 if needed and checks
 * once more before returning it. Windows builds return the temporary folder. On failure choose
 * gives nullopt and leaves the reason in why.
 */
#include "runner/plugins/deep_links/InstanceFolder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#include <sys/types.h>

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#endif

namespace runner::instancefolder {

#ifndef Q_OS_WIN

namespace {

// Owned by this account and not a link; `mode` gets its permission bits.
bool ownedDirectory(const QString &path, mode_t *mode, QString *why) {
    struct stat info {};
    // lstat describes the entry itself; stat would follow a link, and the link test below could
    // never match.
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0) {
        *why = QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    if (S_ISLNK(info.st_mode)) {
        *why = QStringLiteral("%1 is a symbolic link").arg(path);
        return false;
    }
    if (!S_ISDIR(info.st_mode)) {
        *why = QStringLiteral("%1 is not a folder").arg(path);
        return false;
    }
    if (info.st_uid != ::geteuid()) {
        *why = QStringLiteral("%1 belongs to another account (uid %2)").arg(path).arg(info.st_uid);
        return false;
    }
    *mode = info.st_mode & 07777;
    return true;
}

}  // namespace

bool isPrivate(const QString &path, QString *why) {
    mode_t mode = 0;
    if (!ownedDirectory(path, &mode, why)) {
        return false;
    }
    // Any group or other bit refuses the folder: 0750 & 0077 leaves 0050, while 0700 leaves 0.
    if ((mode & 0077) != 0) {
        *why = QStringLiteral("%1 is open to other accounts (mode %2)")
                   .arg(path)
                   .arg(QString::number(mode, 8));
        return false;
    }
    return true;
}

std::optional<QString> choose(QString *why) {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    QString runtimeWhy;
    // The reason for refusing the runtime folder stays local, because the fallback may still
    // succeed; why is left for the fallback's own failure.
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime) && isPrivate(runtime, &runtimeWhy)) {
        return runtime;
    }
    // The fallback sits in the account's own cache, never under a name in the shared
    // temporary folder that any account could take first.
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (cache.isEmpty() || !QDir::isAbsolutePath(cache)) {
        *why = QStringLiteral("no cache folder");
        return std::nullopt;
    }
    // The result can be ignored: if the folder is still missing, lstat in ownedDirectory fails and
    // supplies the reason.
    QDir().mkpath(cache);
    mode_t mode = 0;
    if (!ownedDirectory(cache, &mode, why)) {
        return std::nullopt;
    }
    const QString folder = QDir(cache).filePath(QStringLiteral("tandiro-instance"));
    // EEXIST is the usual case after the first run. The existing entry could be a file or a link,
    // so ownedDirectory examines it next.
    if (::mkdir(QFile::encodeName(folder).constData(), 0700) != 0 && errno != EEXIST) {
        *why = QStringLiteral("%1: %2").arg(folder, QString::fromLocal8Bit(std::strerror(errno)));
        return std::nullopt;
    }
    if (!ownedDirectory(folder, &mode, why)) {
        return std::nullopt;
    }
    // Our own folder left open (an older build, a umask): closed again through a handle
    // that cannot follow a link put there meanwhile.
    if ((mode & 0077) != 0) {
        const int fd = ::open(QFile::encodeName(folder).constData(),
                              O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0) {
            (void)!::fchmod(fd, 0700);
            ::close(fd);
        }
    }
    // Reads the mode afresh, so a failed open or fchmod above ends in a refusal here.
    if (!isPrivate(folder, why)) {
        return std::nullopt;
    }
    return folder;
}

#else

bool isPrivate(const QString &, QString *) {
    return true;
}

std::optional<QString> choose(QString *) {
    return QDir::tempPath();
}

#endif

QString tag() {
    QByteArray seed;
#ifndef Q_OS_WIN
    seed += QByteArray::number(qulonglong(::geteuid())) + '\n';
#endif
    // Qt builds these paths from the organization and application names, so set both before
    // calling; otherwise the tag differs between launches.
    seed += QFile::encodeName(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)) +
            '\n' +
            QFile::encodeName(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation));
    // Sixteen hex digits keep 64 bits of the hash, a short name of fixed length whatever the paths
    // contain.
    return QString::fromLatin1(
        QCryptographicHash::hash(seed, QCryptographicHash::Sha256).toHex().left(16));
}

}  // namespace runner::instancefolder
