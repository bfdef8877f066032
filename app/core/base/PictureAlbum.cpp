/*
 * Copies a picture or video into the user's album folder under a name not yet taken. The save
 * methods pick the folder on the calling thread; saveInto then runs copyInto on the global thread
 * pool and posts the outcome to the application object's event loop. An empty path from copyInto
 * becomes false for the caller.
 */
#include "core/base/PictureAlbum.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QThreadPool>

#include <memory>

namespace {

QString albumFolder(QStandardPaths::StandardLocation location) {
    return QDir(QStandardPaths::writableLocation(location)).filePath(QStringLiteral("Tandiro"));
}

void saveInto(const QString &path, const QString &folder, QObject *context, Completion<bool> fn) {
    // Made, called and dropped on the UI thread only: the worker just hands it back.
    auto done = std::make_shared<Completion<bool>>(context, std::move(fn));
    QThreadPool::globalInstance()->start([path, folder, done = std::move(done)]() mutable {
        const bool saved = !PictureAlbum::copyInto(path, folder).isEmpty();
        // The move empties the worker's own pointer, so it does not keep the Completion alive
        // after handing it over.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [done = std::move(done), saved] { (*done)(saved); },
            Qt::QueuedConnection);
    });
}

}  // namespace

QString PictureAlbum::imageFolder() {
    return albumFolder(QStandardPaths::PicturesLocation);
}

QString PictureAlbum::videoFolder() {
    return albumFolder(QStandardPaths::MoviesLocation);
}

void PictureAlbum::saveImage(const QString &path, QObject *context, Completion<bool> done) {
    saveInto(path, imageFolder(), context, std::move(done));
}

void PictureAlbum::saveVideo(const QString &path, QObject *context, Completion<bool> done) {
    saveInto(path, videoFolder(), context, std::move(done));
}

QString PictureAlbum::copyInto(const QString &path, const QString &folder) {
    QFile source(path);
    // The folder is made last, so a missing or unreadable source does not leave a new one behind.
    if (!QFileInfo(path).isFile() || !source.open(QIODevice::ReadOnly) || !QDir().mkpath(folder)) {
        return {};
    }
    const QFileInfo info(path);
    // Inner dots stay in the base: "trip.1.jpg" splits into "trip.1" and ".jpg", and a clash gives
    // "trip.1 (1).jpg".
    const QString base = info.completeBaseName();
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    const QDir dir(folder);
    QString target = dir.filePath(info.fileName());
    for (int n = 1; QFileInfo::exists(target); ++n) {
        target = dir.filePath(QStringLiteral("%1 (%2)%3").arg(base).arg(n).arg(suffix));
    }
    // QSaveFile writes to a temporary file and puts it in place only in commit().
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly)) {
        return {};
    }
    while (!source.atEnd()) {
        // At most 1 MiB is held at a time, so a long video need not fit in memory.
        const QByteArray chunk = source.read(1 << 20);
        if (chunk.isEmpty() && source.error() != QFileDevice::NoError) {
            out.cancelWriting();
            return {};
        }
        if (out.write(chunk) != chunk.size()) {
            out.cancelWriting();
            return {};
        }
    }
    return out.commit() ? target : QString();
}
