/*
 * Measures and deletes files below a set of category folders and words the resulting sizes.
 * categoriesUnder() builds the folder lists that measure() and clear() can take, and both go
 * through eachMediaFile(), so they agree on what counts as a file. clear() first has rootIsSafe()
 * accept the root, then checks each folder against it. Nothing is kept between calls.
 */
#include "storage/MediaStorage.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace {

// Regular files below folder, links neither followed nor listed.
template <class Visit>
void eachMediaFile(const QString &folder, Visit visit) {
    const QFileInfo top(folder);
    // The iterator leaves linked subfolders alone but would still open a start folder that is
    // itself a link, hence this test.
    if (top.isSymLink() || !top.isDir()) {
        return;
    }
    QDirIterator files(folder, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        files.next();
        const QFileInfo info = files.fileInfo();
        if (info.isSymLink() || !info.isFile()) {
            continue;
        }
        visit(info);
    }
}

// Resolves links and ".." parts so that paths can be compared as prefixes. A missing path gives an
// empty string, which the callers take as a refusal.
QString canonicalFolder(const QString &path) {
    const QFileInfo info(path);
    return info.exists() ? info.canonicalFilePath() : QString();
}

}  // namespace

QList<MediaStorage::Category> MediaStorage::categoriesUnder(const QString &root) {
    const auto under = [&root](std::initializer_list<const char *> suffixes) {
        QStringList folders;
        for (const char *suffix : suffixes) {
            folders << root + QLatin1String(suffix);
        }
        return folders;
    };
    // Subfolders are listed beside their parent although the walk is recursive, so the same file
    // can be met more than once.
    return {
        {QStringLiteral("Images"), QStringLiteral("image"), QColor(0xFF53C28Bu),
         under({"/Images", "/Images/Sent", "/Images/.Thumbnails"})},
        {QStringLiteral("Videos"), QStringLiteral("videocam"), QColor(0xFF3B7DD8u),
         under({"/Videos", "/Videos/Sent"})},
        {QStringLiteral("Audio"), QStringLiteral("audiotrack"), QColor(0xFFE9A44Bu),
         under({"/Audio", "/Audio/Sent"})},
        {QStringLiteral("Documents"), QStringLiteral("description"), QColor(0xFF9B59B6u),
         under({"/Documents", "/Documents/Sent"})},
    };
}

qint64 MediaStorage::measure(const QStringList &folders) {
    QSet<QString> counted;
    qint64 total = 0;
    for (const QString &folder : folders) {
        eachMediaFile(folder, [&](const QFileInfo &file) {
            const QString path = file.absoluteFilePath();
            // A 500-byte file in /Images/Sent is met under /Images and again under /Images/Sent,
            // but adds 500 once.
            if (!counted.contains(path)) {
                counted.insert(path);
                total += file.size();
            }
        });
    }
    return total;
}

bool MediaStorage::rootIsSafe(const QString &appFolder, const QString &root) {
    const QFileInfo rootInfo(root);
    // The link test needs the path as given, because the canonical form below has links already
    // resolved.
    if (root.isEmpty() || rootInfo.isSymLink() || !rootInfo.isDir()) {
        return false;
    }
    const QString app = canonicalFolder(appFolder);
    const QString media = canonicalFolder(root);
    if (app.isEmpty() || media.isEmpty() || app == QDir::rootPath()) {
        return false;
    }
    // The added slash makes this a strict containment test: for /data/app, the root
    // /data/app/media passes, while /data/app itself and /data/app2 fail.
    return media.startsWith(app + QLatin1Char('/'));
}

bool MediaStorage::clear(const QString &appFolder, const QString &root,
                         const QStringList &folders) {
    if (!rootIsSafe(appFolder, root)) {
        return false;
    }
    const QString media = canonicalFolder(root) + QLatin1Char('/');
    for (const QString &folder : folders) {
        // A category folder that resolves elsewhere (a link on the way) is left alone.
        const QString resolved = canonicalFolder(folder);
        // With the slash on both sides the root itself passes, but a sibling such as media2 beside
        // media does not.
        if (resolved.isEmpty() || !(resolved + QLatin1Char('/')).startsWith(media)) {
            continue;
        }
        eachMediaFile(folder,
                      [](const QFileInfo &file) { QFile::remove(file.absoluteFilePath()); });
    }
    return true;
}

// The unit is chosen before rounding: 1536 bytes give "1.5 KB", and 1048575, one short of a
// megabyte, gives "1024.0 KB". Negative sizes read as "0 B".
QString MediaStorage::formatSize(qint64 bytes) {
    if (bytes <= 0) {
        return QStringLiteral("0 B");
    }
    constexpr qint64 kb = 1024;
    constexpr qint64 mb = kb * 1024;
    constexpr qint64 gb = mb * 1024;
    if (bytes < kb) {
        return QString::number(bytes) + QStringLiteral(" B");
    }
    if (bytes < mb) {
        return QString::number(double(bytes) / kb, 'f', 1) + QStringLiteral(" KB");
    }
    if (bytes < gb) {
        return QString::number(double(bytes) / mb, 'f', 1) + QStringLiteral(" MB");
    }
    return QString::number(double(bytes) / gb, 'f', 2) + QStringLiteral(" GB");
}
